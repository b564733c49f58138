/*
 * Puts 8-bit pictures into GL textures. Create makes a name, stores the size and uploads; later
 * Upload calls refill the latest name at the stored size, so SetSize comes before data of another
 * size. Names last until the destructor.
 */
#include "media/grptextureext.h"

#include <GL/glew.h>

#include "graphics/grpgl.h"

GRPTEXTUREEXT::~GRPTEXTUREEXT()
{
  for (uint32_t i = 0; i < names.size; i++)
    GRPGL::DeleteTexture(names[i]);
  names.size = 0;
}

bool GRPTEXTUREEXT::GenerateName()
{
  uint32_t name = GRPGL::GenTexture();
  if (!name)
    return false;
  names.Add(name);
  return true;
}

void GRPTEXTUREEXT::SetSize(int32_t w, int32_t h)
{
  pixelWidth = w;
  pixelHeight = h;
  SetWidth((float)w);
  SetHeight((float)h);
}

bool GRPTEXTUREEXT::Create(const uint8_t* data, int32_t w, int32_t h, int32_t settingValue, int32_t kindValue)
{
  if (!GenerateName())
    return false;
  SetSize(w, h);
  SetSetting(settingValue);
  SetKind(kindValue);
  Upload(data);
  return true;
}

void GRPTEXTUREEXT::Upload(const uint8_t* data)
{
  if (!names.size && !GenerateName())
    return;
  SetUploaded(true);
  GRPGL::BindTexture(0, GL_TEXTURE_2D, GetGLName());
  // Rows come without padding: at GL's default alignment of 4, a picture 3 pixels wide would be
  // read 4 bytes a row.
  GRPGL::SetUnpackAlignment(1);
  GRPGL::SetTextureFilter(kind != 2);
  GRPGL::UploadTexture(GL_TEXTURE_2D, pixelWidth, pixelHeight, 8, data);
  GRPGL::SetTextureFilter(true);
  // A picture's edge rows are not blended with the opposite edge.
  GRPGL::SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  GRPGL::SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool GRPTEXTUREEXT::Bind(unsigned unit)
{
  // Without a name the unit keeps its earlier binding, and the result is still true.
  if (names.size)
    GRPGL::BindTexture(unit, GL_TEXTURE_2D, GetGLName());
  return true;
}
