/*
 * Keeps one running 64-bit hash across all calls, so the result depends on the order of feeding.
 */
#ifndef MOPRA_TESTS_IMPORT_FNVHASH_H
#define MOPRA_TESTS_IMPORT_FNVHASH_H

#include <cstddef>
#include <cstdint>
#include <string>

// FNV-1a over everything fed to it.
class FNVHASH
{
public:
  void Bytes(const void* data, size_t size)
  {
    const unsigned char* at = (const unsigned char*)data;
    for (size_t i = 0; i < size; i++)
      value = (value ^ at[i]) * 0x100000001b3ULL;
  }
  template <class T>
  void Value(T item)
  {
    Bytes(&item, sizeof item);
  }
  void Text(const std::string& text)
  {
    // The length goes in first, so "ab" then "c" differs from "a" then "bc".
    Value((uint64_t)text.size());
    Bytes(text.data(), text.size());
  }
  uint64_t Get() const { return value; }

private:
  uint64_t value = 0xcbf29ce484222325ULL;
};

#endif
