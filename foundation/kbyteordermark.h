#ifndef MOPRA_FOUNDATION_KBYTEORDERMARK_H
#define MOPRA_FOUNDATION_KBYTEORDERMARK_H

#include <cstddef>

// The UTF-8 byte-order mark (EF BB BF) some editors write before a text.
class KBYTEORDERMARK
{
public:
  // The bytes of the mark the text starts with: 3, or 0 without one.
  static size_t Length(const void* bytes, size_t count);
};

#endif
