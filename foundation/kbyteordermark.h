#ifndef MOPRA_FOUNDATION_KBYTEORDERMARK_H
#define MOPRA_FOUNDATION_KBYTEORDERMARK_H

#include <cstddef>
#include <string>

// The byte-order marks editors write before a text: UTF-8's (EF BB BF) and
// UTF-16's in either byte order (FF FE little end first, FE FF big).
class KBYTEORDERMARK
{
public:
  // The bytes of the UTF-8 mark the text starts with: 3, or 0 without one.
  static size_t Length(const void* bytes, size_t count);
  // The text in UTF-8 without its mark: UTF-16 after its mark decoded (an
  // odd last byte left out), other text as it is.
  static std::string ToUTF8(const std::string& text);
};

#endif
