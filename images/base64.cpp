/*
 * Converts between bytes and Base64 text. Both decoders size their buffer with DecodedRoom and
 * share DecodeInto, which looks digits up in a table built at compile time and stops at the first
 * character outside the alphabet, be it '=', a line break or a stray byte. The encoder writes four
 * characters for three bytes and pads the last group with '='.
 */
#include "images/base64.h"

namespace
{
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t NOT_A_DIGIT = -1;

// Digit values indexed by unsigned byte, so that bytes above 127 cannot index
// before the table.
struct DIGITS
{
  int8_t value[256];
};

constexpr DIGITS MakeDigits()
{
  DIGITS d{};
  for (int i = 0; i < 256; i++)
    d.value[i] = NOT_A_DIGIT;
  for (int i = 0; i < 64; i++)
    d.value[(unsigned char)ALPHABET[i]] = (int8_t)i;
  return d;
}

constexpr DIGITS digits = MakeDigits();

// Decodes into out, which has room for ((length + 3) / 4) * 3 bytes.
size_t DecodeInto(const char* text, size_t length, uint8_t* out)
{
  size_t written = 0;
  uint32_t group = 0;
  int count = 0;
  for (size_t i = 0; i < length; i++)
  {
    int8_t d = digits.value[(unsigned char)text[i]];
    if (d == NOT_A_DIGIT)
      break;
    // Four digits of six bits make three bytes: "TWFu" collects 0x4D616E and gives 4D 61 6E.
    group = (group << 6) | (uint32_t)d;
    if (++count == 4)
    {
      out[written++] = (uint8_t)(group >> 16);
      out[written++] = (uint8_t)(group >> 8);
      out[written++] = (uint8_t)group;
      group = 0;
      count = 0;
    }
  }
  // Missing characters of an unfinished group count as 0.
  if (count > 1)
  {
    // "TWE" holds 18 bits; shifted by 6 they line up as a full group and give 4D 61. A single
    // leftover digit has too few bits for a byte and is dropped.
    group <<= 6 * (4 - count);
    out[written++] = (uint8_t)(group >> 16);
    if (count == 3)
      out[written++] = (uint8_t)(group >> 8);
  }
  return written;
}

size_t DecodedRoom(size_t length)
{
  // One group more than the whole ones: 7 characters get 6 bytes and need 5.
  return (length / 4 + 1) * 3;
}
} // namespace

std::vector<uint8_t> Base64Decode(const std::string& text)
{
  std::vector<uint8_t> bytes(DecodedRoom(text.size()));
  bytes.resize(DecodeInto(text.data(), text.size(), bytes.data()));
  return bytes;
}

uint8_t* Base64Decode(const char* text, size_t length, size_t& byteCount)
{
  byteCount = 0;
  if (!text)
    return nullptr;
  // The caller owns the array and frees it with delete[], even when byteCount is 0.
  uint8_t* bytes = new uint8_t[DecodedRoom(length)];
  byteCount = DecodeInto(text, length, bytes);
  return bytes;
}

std::string Base64Encode(const uint8_t* data, size_t length)
{
  std::string text;
  Base64Encode(text, data, length);
  return text;
}

void Base64Encode(std::string& text, const uint8_t* data, size_t length)
{
  text.clear();
  if (!data)
    return;
  text.reserve((length + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= length; i += 3)
  {
    uint32_t group = (uint32_t)data[i] << 16 | (uint32_t)data[i + 1] << 8 | data[i + 2];
    text += ALPHABET[(group >> 18) & 63];
    text += ALPHABET[(group >> 12) & 63];
    text += ALPHABET[(group >> 6) & 63];
    text += ALPHABET[group & 63];
  }
  size_t rest = length - i;
  if (rest)
  {
    // One byte left gives two digits and "==" (4D becomes "TQ=="), two give three digits and "=".
    uint32_t group = (uint32_t)data[i] << 16 | (rest == 2 ? (uint32_t)data[i + 1] << 8 : 0);
    text += ALPHABET[(group >> 18) & 63];
    text += ALPHABET[(group >> 12) & 63];
    text += rest == 2 ? ALPHABET[(group >> 6) & 63] : '=';
    text += '=';
  }
}
