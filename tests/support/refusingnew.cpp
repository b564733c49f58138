// The nothrow forms of operator new for programs that test refused memory
// (tests/support/refusal.h).
#include <new>

#include "tests/support/nextsymbol.h"
#include "tests/support/refusal.h"

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept
{
  static auto next = NextSymbol<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnwmRKSt9nothrow_t");
  return REFUSAL::Refuses() ? nullptr : next(size, tag);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
  static auto next = NextSymbol<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnamRKSt9nothrow_t");
  return REFUSAL::Refuses() ? nullptr : next(size, tag);
}
