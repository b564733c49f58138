#include "platform/os/oslibrary.h"

#include <dlfcn.h> // dlopen, dlsym

void* OSLIBRARY::Open(const char* name)
{
  // Functions are bound when first called, as for the libraries the program
  // starts with; the names stay out of the process-wide scope.
  return name ? dlopen(name, RTLD_LAZY | RTLD_LOCAL) : nullptr;
}

void* OSLIBRARY::Find(void* library, const char* name)
{
  return library && name ? dlsym(library, name) : nullptr;
}
