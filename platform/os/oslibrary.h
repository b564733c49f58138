#ifndef MOPRA_PLATFORM_OS_OSLIBRARY_H
#define MOPRA_PLATFORM_OS_OSLIBRARY_H

// A shared library opened when the program first needs it, rather than
// when it starts, and the addresses of its functions.
class OSLIBRARY
{
public:
  // The library by its file name ("libavcodec.so.59"), with the libraries it
  // needs; it stays loaded for the rest of the process. Null when it cannot
  // be loaded.
  static void* Open(const char* name);
  // The address of the library's function of that name, or null.
  static void* Find(void* library, const char* name);
};

#endif
