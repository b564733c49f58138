/*
 * Keeps a text in 16 bytes whose last byte tells how the rest is read: 0 to 15 for characters in
 * place, HEAP for an owned copy, RANGE for a stretch of a shared KJSONSOURCE. Reading and freeing
 * an in-place text stays inline in the header; the Far methods here serve the other two forms.
 * Make writes over the bytes without freeing them, so it runs on a new or freed text. Each range
 * holds its source once, given back by FreeFar or, through a batch, by DisposeFar.
 */
#include "foundation/kjsontext.h"

#include <ostream>

namespace
{
const uint64_t ADDRESS_BITS = 48;
const uint64_t ADDRESS_MASK = ((uint64_t)1 << ADDRESS_BITS) - 1;
// A heap text's size shares its last byte with the mode.
const uint64_t SIZE_MASK = ((uint64_t)1 << 56) - 1;
} // namespace

// Goes through memcpy because a field may lie unaligned, as the 32-bit offset at byte 6 does.
template <typename T>
T KJSONTEXT::Field(size_t at) const
{
  T value;
  memcpy(&value, bytes + at, sizeof(T));
  return value;
}

template <typename T>
void KJSONTEXT::SetField(size_t at, T value)
{
  memcpy(bytes + at, &value, sizeof(T));
}

KJSONTEXT::KJSONTEXT(const KJSONTEXT& other)
{
  if (other.Mode() == RANGE)
  {
    // The copied bytes name the same source, so the new range needs a hold of its own; the other
    // forms get their own characters.
    memcpy(bytes, other.bytes, sizeof(bytes));
    other.Source()->Retain();
  }
  else
    Make(other.View());
}

KJSONTEXT& KJSONTEXT::AssignCopy(const KJSONTEXT& other)
{
  if (this != &other)
  {
    // The copy is complete before this text changes, so a refused allocation leaves it as it was;
    // the old contents go with the copy.
    KJSONTEXT copy(other);
    Swap(copy);
  }
  return *this;
}

KJSONTEXT& KJSONTEXT::Assign(std::string_view text)
{
  // The text may lie inside this one.
  KJSONTEXT copy(text);
  Swap(copy);
  return *this;
}

void KJSONTEXT::Swap(KJSONTEXT& other) noexcept
{
  unsigned char held[16];
  memcpy(held, bytes, sizeof(bytes));
  memcpy(bytes, other.bytes, sizeof(bytes));
  memcpy(other.bytes, held, sizeof(bytes));
}

void KJSONTEXT::Make(std::string_view text)
{
  if (text.size() <= LOCAL)
  {
    if (!text.empty())
      memcpy(bytes, text.data(), text.size());
    // At 15 characters the closing zero and the mode are the same byte, 0.
    SetLocalSize(text.size());
    return;
  }
  char* copy = new char[text.size() + 1];
  memcpy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  SetField<char*>(0, copy);
  SetField<uint64_t>(8, (uint64_t)text.size());
  // Set after the size, whose top byte it replaces: 20 characters leave 20 in the lower bytes and
  // 0x80 in byte 15, which FarSize masks off.
  bytes[15] = HEAP;
}

void KJSONTEXT::FreeFar()
{
  if (Mode() == HEAP)
    delete[] Field<char*>(0);
  else if (Mode() == RANGE)
    Source()->Release();
}

void KJSONTEXT::DisposeFar(KJSONSOURCE::BATCH& batch)
{
  if (Mode() == RANGE)
    batch.Add(Source());
  else
    FreeFar();
  SetLocalSize(0);
}

void KJSONTEXT::MakeRange(KJSONSOURCE* source, size_t offset, size_t size)
{
  Free();
  uint64_t address = (uint64_t)(uintptr_t)source;
  if ((address & ~ADDRESS_MASK) || offset + size > UINT32_MAX)
  {
    Make(std::string_view(source->text).substr(offset, size));
    return;
  }
  source->RetainOwned();
  // Fills bytes 0 to 7, of which the offset then takes 6 and 7, so the address has to go first.
  SetField<uint64_t>(0, address);
  SetField<uint32_t>(6, (uint32_t)offset);
  SetField<uint32_t>(10, (uint32_t)size);
  bytes[15] = RANGE;
}

KJSONSOURCE* KJSONTEXT::Source() const
{
  return (KJSONSOURCE*)(uintptr_t)(Field<uint64_t>(0) & ADDRESS_MASK);
}

const char* KJSONTEXT::FarData() const
{
  if (Mode() == HEAP)
    return Field<const char*>(0);
  return Source()->text.data() + Field<uint32_t>(6);
}

size_t KJSONTEXT::FarSize() const
{
  if (Mode() == HEAP)
    return (size_t)(Field<uint64_t>(8) & SIZE_MASK);
  return Field<uint32_t>(10);
}

bool operator==(const KJSONTEXT& a, const KJSONTEXT& b) { return a.View() == b.View(); }
bool operator==(const KJSONTEXT& a, std::string_view b) { return a.View() == b; }
bool operator==(std::string_view a, const KJSONTEXT& b) { return a == b.View(); }
bool operator!=(const KJSONTEXT& a, const KJSONTEXT& b) { return a.View() != b.View(); }
bool operator!=(const KJSONTEXT& a, std::string_view b) { return a.View() != b; }
bool operator!=(std::string_view a, const KJSONTEXT& b) { return a != b.View(); }
bool operator<(const KJSONTEXT& a, const KJSONTEXT& b) { return a.View() < b.View(); }

std::string operator+(const std::string& a, const KJSONTEXT& b)
{
  std::string out;
  out.reserve(a.size() + b.size());
  return out.append(a).append(b.View());
}
std::string operator+(const KJSONTEXT& a, const std::string& b) { return std::string(a.View()) + b; }
std::string operator+(const char* a, const KJSONTEXT& b) { return std::string(a) + b; }
std::string operator+(const KJSONTEXT& a, const char* b) { return std::string(a.View()).append(b); }
std::string operator+(const KJSONTEXT& a, const KJSONTEXT& b) { return std::string(a.View()) + b; }

std::ostream& operator<<(std::ostream& out, const KJSONTEXT& text) { return out << text.View(); }
