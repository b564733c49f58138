#ifndef MOPRA_IMAGES_GRPIMAGEMANAGER_H
#define MOPRA_IMAGES_GRPIMAGEMANAGER_H

#include "images/grpimage.h"

// The image factory: chooses the GRPIMAGE class by the file name's extension,
// loads the file, applies the texture detail and names the image after the
// path. One instance per process.
class GRPIMAGEMANAGER
{
public:
  static GRPIMAGEMANAGER* GetInstance();
  static void DelInstance();

  // A new image owned by the caller, or null when the file cannot be decoded
  // or memory is refused (one line).
  GRPIMAGE* CreateImage(const char16_t* path);
  // The same; refused tells, when it gives none, whether memory was refused
  // (else the file could not be read or decoded).
  GRPIMAGE* CreateImage(const char16_t* path, bool& refused);
  // The empty image of the class the path's extension names; null, and one
  // line, when memory is refused.
  static GRPIMAGE* CreateImageForName(const char16_t* path);

private:
  static GRPIMAGE* NewImageForName(const char16_t* path);

  static GRPIMAGEMANAGER* instance;
};

#endif
