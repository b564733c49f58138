// Loads one picture through the image factory and writes every buffer's
// pixels to /dev/null. Run under valgrind memcheck, it shows a decoder that
// hands out bytes the file never defined (the write reads every byte).
// A refused file is not an error: the program answers 0 either way.
#include <cstdio>

#include "foundation/grpstring.h"
#include "images/grpimage.h"
#include "images/grpimagemanager.h"

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    fprintf(stderr, "usage: %s picture\n", argv[0]);
    return 2;
  }
  GRPSTRING path;
  path.ConvertFromUTF8(argv[1]);
  GRPIMAGE* image = GRPIMAGEMANAGER::GetInstance()->CreateImage(path.Get());
  FILE* sink = fopen("/dev/null", "wb");
  for (int i = 0; image && sink && i < image->GetBufferCount(); i++)
    if (const uint8_t* pixels = image->GetFrame(i))
      fwrite(pixels, 1, image->GetFrameBytes(), sink);
  if (sink)
    fclose(sink);
  delete image;
  GRPIMAGEMANAGER::DelInstance();
  return 0;
}
