#ifndef MOPRA_TESTS_SUPPORT_NEXTSYMBOL_H
#define MOPRA_TESTS_SUPPORT_NEXTSYMBOL_H

#include <cstdlib> // abort

#include <dlfcn.h> // dlsym

// The definition a replaced function (an operator new form) hands on to:
// the next one after this program's, the sanitizer's or the C++ library's.
template <typename FUNCTION>
FUNCTION NextSymbol(const char* name)
{
  FUNCTION next = (FUNCTION)dlsym(RTLD_NEXT, name);
  if (!next)
    abort();
  return next;
}

#endif
