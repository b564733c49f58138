#ifndef MOPRA_PLATFORM_OS_OSSOUNDLIB_H
#define MOPRA_PLATFORM_OS_OSSOUNDLIB_H

// The system's sound library (ALSA), which OpenAL's back end loads when it
// looks for a device. Without a sound card it writes its own lines to
// standard error ("ALSA lib ...") before OpenAL reports anything.
class OSSOUNDLIB
{
public:
  // Loads the library, when the system has it, and keeps it loaded with its
  // error lines switched off. False when there is no such library.
  static bool QuietErrors();
};

#endif
