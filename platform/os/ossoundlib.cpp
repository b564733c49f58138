#include "platform/os/ossoundlib.h"

#include <dlfcn.h> // dlopen, dlsym

namespace
{
// snd_lib_error_handler_t of alsa/error.h.
typedef void (*ERRORHANDLER)(const char* file, int line, const char* function, int error, const char* format, ...);
typedef int (*SETHANDLER)(ERRORHANDLER handler);

void Quiet(const char*, int, const char*, int, const char*, ...) {}
} // namespace

bool OSSOUNDLIB::QuietErrors()
{
  // Never closed: OpenAL's own dlopen later gets this same library, with the
  // handler set here.
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!library)
    return false;
  auto set = (SETHANDLER)dlsym(library, "snd_lib_error_set_handler");
  return set && set(Quiet) == 0;
}
