/*
 * Runs the same texts through both Base64 decoders, the one returning a vector and the one
 * returning a new array with its length, so that they must agree, then checks the encoders against
 * known text and a round trip.
 */
#include <gtest/gtest.h>

#include "images/base64.h"

namespace
{
std::string Decoded(const std::string& text)
{
  std::vector<uint8_t> bytes = Base64Decode(text);
  return std::string(bytes.begin(), bytes.end());
}

std::string DecodedBuffer(const std::string& text)
{
  size_t count = 0;
  uint8_t* bytes = Base64Decode(text.data(), text.size(), count);
  std::string result(bytes, bytes + count);
  // The caller owns the array, so it is freed here once its bytes are copied.
  delete[] bytes;
  return result;
}
} // namespace

TEST(BASE64, BothDecodersReadPaddedText)
{
  const std::pair<const char*, const char*> cases[] = {
      {"QUJD", "ABC"}, {"QUI=", "AB"}, {"QQ==", "A"}, {"", ""}, {"=QUJD", ""}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(Decoded(c.first), c.second) << c.first;
    EXPECT_EQ(DecodedBuffer(c.first), c.second) << c.first;
  }
}

TEST(BASE64, DecodingStopsAtPaddingAndAtCharactersOutsideTheAlphabet)
{
  const std::pair<const char*, const char*> cases[] = {
      {"QUJDRA", "ABCD"},      // unfinished group: k - 1 bytes
      {"QUJD\nRA==", "ABC"},   // a line break ends the text
      {"QUJD RA==", "ABC"},
      {"QUJD\xC3\xA9RA", "ABC"}, // bytes above 127 end it too, never index before the table
      {"QUJD\x80", "ABC"},
      {"Q", ""},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(Decoded(c.first), c.second) << c.first;
    EXPECT_EQ(DecodedBuffer(c.first), c.second) << c.first;
  }
}

TEST(BASE64, EncodingPadsTheLastGroup)
{
  // The input is a std::string because a const char* would end at the zero byte and encode as
  // empty.
  const std::pair<std::string, const char*> cases[] = {
      {"abc", "YWJj"}, {"ab", "YWI="}, {std::string(1, '\0'), "AA=="}, {"", ""}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(Base64Encode((const uint8_t*)c.first.data(), c.first.size()), c.second);
    // The old text must be replaced, not appended to, even when the result is empty.
    std::string out = "old";
    Base64Encode(out, (const uint8_t*)c.first.data(), c.first.size());
    EXPECT_EQ(out, c.second);
  }
}

TEST(BASE64, EveryByteSurvivesARoundTrip)
{
  std::vector<uint8_t> bytes;
  // Steps of 7 meet all 256 values in 256 bytes; three such runs put each value at each place of a
  // 3-byte group, and byte 769 leaves a group of one to pad.
  for (int i = 0; i < 256 * 3 + 1; i++)
    bytes.push_back((uint8_t)(i * 7));
  EXPECT_EQ(Base64Decode(Base64Encode(bytes.data(), bytes.size())), bytes);
}
