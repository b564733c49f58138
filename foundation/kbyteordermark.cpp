/*
 * Strips a leading byte-order mark and yields UTF-8. ToUTF8 looks for a UTF-16 mark first and
 * joins the byte pairs after it into units for KFORMATTER; other text only loses the bytes Length
 * counts.
 */
#include "foundation/kbyteordermark.h"

#include <vector>

#include "foundation/kformatter.h"

size_t KBYTEORDERMARK::Length(const void* bytes, size_t count)
{
  const unsigned char* text = (const unsigned char*)bytes;
  return text && count >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF ? 3 : 0;
}

std::string KBYTEORDERMARK::ToUTF8(const std::string& text)
{
  const unsigned char* bytes = (const unsigned char*)text.data();
  bool little = text.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  bool big = text.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (!little && !big)
    return text.substr(Length(bytes, text.size()));
  // The size is at least 2 here, so the subtraction cannot wrap; 7 bytes give (7 - 2) / 2 = 2
  // units.
  std::vector<char16_t> units((text.size() - 2) / 2);
  for (size_t i = 0; i < units.size(); i++)
  {
    unsigned first = bytes[2 + 2 * i], second = bytes[3 + 2 * i];
    units[i] = (char16_t)(little ? first | second << 8 : first << 8 | second);
  }
  return KFORMATTER::ToUTF8(units.data(), units.size());
}
