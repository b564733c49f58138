/*
 * Turns a path into a loaded image. The extension picks the class, LoadFile fills the object, then
 * the texture detail is applied and the path becomes its name. Creating and naming run through
 * GRPIMAGEMEMORY::Run, so a refused allocation there ends as a null result and one log line.
 */
#include "images/grpimagemanager.h"

#include <memory>

#include "foundation/klogsink.h"
#include "images/grpimagebmp.h"
#include "images/grpimagedds.h"
#include "images/grpimagegif.h"
#include "images/grpimagehdr.h"
#include "images/grpimagejpg.h"
#include "images/grpimagepng.h"
#include "images/grpimagepsd.h"
#include "images/grpimagetga.h"
#include "images/grpimagetif.h"

GRPIMAGEMANAGER* GRPIMAGEMANAGER::instance = nullptr;

GRPIMAGEMANAGER* GRPIMAGEMANAGER::GetInstance()
{
  if (!instance)
    instance = new GRPIMAGEMANAGER();
  return instance;
}

void GRPIMAGEMANAGER::DelInstance()
{
  // Deleting null does nothing, and the reset lets a later GetInstance build a new manager.
  delete instance;
  instance = nullptr;
}

GRPIMAGE* GRPIMAGEMANAGER::CreateImageForName(const char16_t* path)
{
  GRPIMAGE* image = nullptr;
  std::string failure;
  // When new throws, the assignment never happens, so image is still null at the return.
  if (!GRPIMAGEMEMORY::Run([&] { return (image = NewImageForName(path)) != nullptr; }, failure))
    KLOGSINK::Log("GRPIMAGEMANAGER::CreateImageForName", 4, "%ls: %s", path ? path : u"", failure.c_str());
  return image;
}

GRPIMAGE* GRPIMAGEMANAGER::NewImageForName(const char16_t* path)
{
  // Everything from the last '.' on, in lower case; no '.' gives "".
  GRPSTRING extension;
  GRPSTRING full(path ? path : u"");
  // "a.b.PNG" gives ".png"; "dir.x/file" gives ".x/file", which matches no class below.
  int dot = full.FindCharacterFromEnd(u'.');
  if (dot >= 0)
    full.Copy((uint32_t)dot, extension);
  extension.ToLowerCase();

  if (extension == u".tga" || extension == u".targa")
    return new GRPIMAGETGA();
  if (extension == u".png")
    return new GRPIMAGEPNG();
  if (extension == u".jpg" || extension == u".jpeg")
    return new GRPIMAGEJPG();
  if (extension == u".gif")
    return new GRPIMAGEGIF();
  if (extension == u".bmp")
    return new GRPIMAGEBMP();
  if (extension == u".psd")
    return new GRPIMAGEPSD();
  if (extension == u".dds")
    return new GRPIMAGEDDS();
  if (extension == u".hdr")
    return new GRPIMAGEHDR();
  if (extension == u".tif" || extension == u".tiff")
    return new GRPIMAGETIF();
  // An unknown extension is no failure here: the base class gets to try the data.
  return new GRPIMAGE();
}

GRPIMAGE* GRPIMAGEMANAGER::CreateImage(const char16_t* path)
{
  bool refused = false;
  return CreateImage(path, refused);
}

GRPIMAGE* GRPIMAGEMANAGER::CreateImage(const char16_t* path, bool& refused)
{
  refused = false;
  if (!path)
    return nullptr;
  std::unique_ptr<GRPIMAGE> image(CreateImageForName(path));
  // NewImageForName has a class for every path, so null here can only mean refused memory.
  refused = !image;
  if (!image || !image->LoadFile(path))
  {
    // The short circuit keeps a null image from being asked.
    refused = refused || image->IsRefused();
    return nullptr;
  }
  image->ApplyTextureDetail();
  std::string failure;
  bool named = GRPIMAGEMEMORY::Run(
      [&] {
        // Copying the path may need memory; on refusal the loaded image is freed by its
        // unique_ptr.
        image->GetName().Set(path);
        return true;
      },
      failure);
  if (!named)
  {
    refused = true;
    KLOGSINK::Log("GRPIMAGEMANAGER::CreateImage", 4, "%ls: %s", path, failure.c_str());
    return nullptr;
  }
  return image.release();
}
