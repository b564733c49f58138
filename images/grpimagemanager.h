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

  // A new image owned by the caller, or null when the file cannot be decoded.
  GRPIMAGE* CreateImage(const char16_t* path);
  // The empty image of the class the path's extension names.
  static GRPIMAGE* CreateImageForName(const char16_t* path);

private:
  static GRPIMAGEMANAGER* instance;
};

#endif
