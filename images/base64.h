#ifndef MOPRA_IMAGES_BASE64_H
#define MOPRA_IMAGES_BASE64_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Standard Base64 (A-Z a-z 0-9 + /, '=' padding), no line breaks.
//
// Decoding stops at the end of the text, at the first '=' and at the first
// character outside the alphabet; an unfinished group of k characters gives
// k - 1 bytes.
std::vector<uint8_t> Base64Decode(const std::string& text);
// Returns a new[] array the caller deletes with delete[] (null for no bytes).
uint8_t* Base64Decode(const char* text, size_t length, size_t& byteCount);

std::string Base64Encode(const uint8_t* data, size_t length);
void Base64Encode(std::string& text, const uint8_t* data, size_t length);

#endif
