#include "media/ffmpeg/ffmpeglibrary.h"

#include "foundation/klogsink.h"
#include "platform/os/oslibrary.h"

namespace
{
FFMPEGLIBRARY table;

// The library file names of the major versions the headers describe.
#define FFMPEGLIBRARY_NAME(library, major) "lib" library ".so." AV_STRINGIFY(major)
const char* const LIBRARIES[] = {
    FFMPEGLIBRARY_NAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    FFMPEGLIBRARY_NAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    FFMPEGLIBRARY_NAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    FFMPEGLIBRARY_NAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    FFMPEGLIBRARY_NAME("swscale", LIBSWSCALE_VERSION_MAJOR),
};
#undef FFMPEGLIBRARY_NAME
const int LIBRARY_COUNT = sizeof(LIBRARIES) / sizeof(LIBRARIES[0]);

void* handles[LIBRARY_COUNT] = {};

// The function of that name in the first library that has it.
void* FindFunction(const char* name)
{
  for (void* handle : handles)
    if (void* found = OSLIBRARY::Find(handle, name))
      return found;
  return nullptr;
}
} // namespace

bool FFMPEGLIBRARY::Fill()
{
  for (int i = 0; i < LIBRARY_COUNT; i++)
  {
    handles[i] = OSLIBRARY::Open(LIBRARIES[i]);
    if (!handles[i])
    {
      KLOGSINK::Log("FFMPEGLIBRARY::Load", 4, "%s cannot be loaded: no sound or video is read", LIBRARIES[i]);
      return false;
    }
  }
  // Filled in a copy: the table is whole or empty.
  FFMPEGLIBRARY found;
  bool whole = true;
#define FFMPEGLIBRARY_FIND(name)                                                                                   \
  found.name = (decltype(found.name))FindFunction(#name);                                                          \
  if (!found.name && whole)                                                                                        \
  {                                                                                                                \
    KLOGSINK::Log("FFMPEGLIBRARY::Load", 4, "FFmpeg has no %s: no sound or video is read", #name);                \
    whole = false;                                                                                                 \
  }
  FFMPEGLIBRARY_FUNCTIONS(FFMPEGLIBRARY_FIND)
#undef FFMPEGLIBRARY_FIND
  if (whole)
    *this = found;
  return whole;
}

bool FFMPEGLIBRARY::Load()
{
  // Made once, whichever thread asks first; the others wait for it.
  static const bool loaded = table.Fill();
  return loaded;
}

const FFMPEGLIBRARY& FFMPEGLIBRARY::Calls()
{
  return table;
}
