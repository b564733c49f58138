#ifndef MOPRA_FOUNDATION_KJSONTEXT_H
#define MOPRA_FOUNDATION_KJSONTEXT_H

#include <cstddef>
#include <cstdint>
#include <cstring> // memcpy
#include <iosfwd>
#include <string>
#include <string_view>

#include "foundation/kjsonsource.h"

// An 8-bit text of 16 bytes, read like a std::string: up to 15 characters
// are kept in place, longer ones on the heap or, for a reader, as a range of
// a shared source. The bytes are the same whichever way they are kept.
class KJSONTEXT
{
public:
  KJSONTEXT() { SetLocalSize(0); }
  explicit KJSONTEXT(std::string_view text) { Make(text); }
  KJSONTEXT(const KJSONTEXT& other);
  KJSONTEXT(KJSONTEXT&& other) noexcept
  {
    memcpy(bytes, other.bytes, sizeof(bytes));
    other.SetLocalSize(0);
  }
  KJSONTEXT& operator=(const KJSONTEXT& other)
  {
    if (other.Mode() > LOCAL || Mode() > LOCAL)
      return AssignCopy(other);
    memcpy(bytes, other.bytes, sizeof(bytes));
    return *this;
  }
  KJSONTEXT& operator=(KJSONTEXT&& other) noexcept
  {
    if (this != &other)
    {
      Free();
      memcpy(bytes, other.bytes, sizeof(bytes));
      other.SetLocalSize(0);
    }
    return *this;
  }
  KJSONTEXT& operator=(std::string_view text)
  {
    // A short text into a text kept in place: the text may lie in this one.
    if (text.size() <= LOCAL && Mode() <= LOCAL)
    {
      if (!text.empty())
        memmove(bytes, text.data(), text.size());
      SetLocalSize(text.size());
      return *this;
    }
    return Assign(text);
  }
  ~KJSONTEXT() { Free(); }

  // This text becomes a range of the source, kept with it (a copy where a
  // range cannot be kept). For the reader that made the source only.
  void SetRange(KJSONSOURCE* source, size_t offset, size_t size)
  {
    if (size > LOCAL)
      return MakeRange(source, offset, size);
    Free();
    memcpy(bytes, source->text.data() + offset, size);
    SetLocalSize(size);
  }

  const char* data() const { return Mode() <= LOCAL ? (const char*)bytes : FarData(); }
  size_t size() const { return Mode() <= LOCAL ? LOCAL - Mode() : FarSize(); }
  size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  char operator[](size_t at) const { return data()[at]; }
  std::string_view View() const { return std::string_view(data(), size()); }
  operator std::string() const { return std::string(data(), size()); }
  std::string substr(size_t from, size_t count = std::string::npos) const
  {
    return std::string(View().substr(from, count));
  }
  int compare(std::string_view text) const { return View().compare(text); }
  void Swap(KJSONTEXT& other) noexcept;
  // Empties the text; a source it held is released through the batch.
  void Dispose(KJSONSOURCE::BATCH& batch)
  {
    if (Mode() > LOCAL)
      DisposeFar(batch);
  }

private:
  static const size_t LOCAL = 15;
  static const unsigned char HEAP = 0x80;
  static const unsigned char RANGE = 0x81;
  // In place: the characters, then a zero, and in the last byte 15 - size.
  // On the heap: the address, then the size. As a range: 48 bits of the
  // source's address, offset and size.
  alignas(8) unsigned char bytes[16];

  unsigned char Mode() const { return bytes[15]; }
  void SetLocalSize(size_t size)
  {
    bytes[size] = 0;
    bytes[15] = (unsigned char)(LOCAL - size);
  }
  void Make(std::string_view text);
  void MakeRange(KJSONSOURCE* source, size_t offset, size_t size);
  KJSONTEXT& Assign(std::string_view text);
  KJSONTEXT& AssignCopy(const KJSONTEXT& other);
  void Free()
  {
    if (Mode() > LOCAL)
      FreeFar();
  }
  void FreeFar();
  void DisposeFar(KJSONSOURCE::BATCH& batch);
  const char* FarData() const;
  size_t FarSize() const;
  KJSONSOURCE* Source() const;
  template <typename T>
  T Field(size_t at) const;
  template <typename T>
  void SetField(size_t at, T value);
};

bool operator==(const KJSONTEXT& a, const KJSONTEXT& b);
bool operator==(const KJSONTEXT& a, std::string_view b);
bool operator==(std::string_view a, const KJSONTEXT& b);
bool operator!=(const KJSONTEXT& a, const KJSONTEXT& b);
bool operator!=(const KJSONTEXT& a, std::string_view b);
bool operator!=(std::string_view a, const KJSONTEXT& b);
// Bytes compared as unsigned, then the shorter first.
bool operator<(const KJSONTEXT& a, const KJSONTEXT& b);
std::string operator+(const std::string& a, const KJSONTEXT& b);
std::string operator+(const KJSONTEXT& a, const std::string& b);
std::string operator+(const char* a, const KJSONTEXT& b);
std::string operator+(const KJSONTEXT& a, const char* b);
std::string operator+(const KJSONTEXT& a, const KJSONTEXT& b);
std::ostream& operator<<(std::ostream& out, const KJSONTEXT& text);

#endif
