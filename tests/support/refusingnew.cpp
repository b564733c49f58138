// Operator new and new[], throwing and nothrow, for programs that test
// refused memory (tests/support/refusal.h).
#include <new>

#include "tests/support/nextsymbol.h"
#include "tests/support/refusal.h"

// The bounds of the program's own code (the linker's symbols).
extern "C" char __executable_start;
extern "C" char etext;

namespace
{
// Only the program's own requests are counted and refused: a GL driver's
// shader compiler or the C++ library asking on the same thread goes on as
// it would.
bool RefusesFrom(const void* caller, int kind)
{
  return caller >= &__executable_start && caller < &etext && REFUSAL::Refuses(kind);
}
} // namespace

void* operator new(std::size_t size)
{
  static auto next = NextSymbol<void* (*)(std::size_t)>("_Znwm");
  if (RefusesFrom(__builtin_return_address(0), REFUSAL::THROWING_NEW))
    throw std::bad_alloc();
  return next(size);
}

void* operator new[](std::size_t size)
{
  static auto next = NextSymbol<void* (*)(std::size_t)>("_Znam");
  if (RefusesFrom(__builtin_return_address(0), REFUSAL::THROWING_NEW))
    throw std::bad_alloc();
  return next(size);
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept
{
  static auto next = NextSymbol<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnwmRKSt9nothrow_t");
  return RefusesFrom(__builtin_return_address(0), REFUSAL::NOTHROW_NEW) ? nullptr : next(size, tag);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
  static auto next = NextSymbol<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnamRKSt9nothrow_t");
  return RefusesFrom(__builtin_return_address(0), REFUSAL::NOTHROW_NEW) ? nullptr : next(size, tag);
}
