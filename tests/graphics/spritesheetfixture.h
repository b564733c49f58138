#ifndef MOPRA_TESTS_GRAPHICS_SPRITESHEETFIXTURE_H
#define MOPRA_TESTS_GRAPHICS_SPRITESHEETFIXTURE_H

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "foundation/grpstring.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grptexture.h"
#include "graphics/mopraspritesheet.h"

// Colour of cell i of the test sheets (row by row from the top left).
inline void SheetCellColor(int i, uint8_t rgb[3])
{
  static const uint8_t colors[8][3] = {{255, 0, 0}, {0, 255, 0},   {0, 0, 255},   {255, 255, 0},
                                       {0, 255, 255}, {255, 0, 255}, {255, 255, 255}, {255, 128, 0}};
  for (int k = 0; k < 3; k++)
    rgb[k] = colors[i % 8][k];
}

// A PNG of columns x rows cells of cell x cell pixels, each its own colour,
// in the current folder; the material library reads from there while the
// fixture lives. Sheets made are taken out of the registry and deleted, with
// the textures and materials their images put into the library.
class SHEETFOLDER
{
public:
  SHEETFOLDER()
  {
    GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
    textures = Listed(library->GetTextures());
    materials = Listed(library->GetMaterials());
    previous.Set(library->GetPath()->Get());
    std::string folder = std::filesystem::current_path().string() + "/";
    GRPSTRING path(folder.c_str());
    library->SetPath(path.Get());
  }
  ~SHEETFOLDER()
  {
    for (MOPRA::SPRITE::SHEET* sheet : made)
    {
      auto* registry = MOPRA::SPRITE::SHEET::GetRegistry();
      for (auto at = registry->begin(); at != registry->end();)
        at = at->second == sheet ? registry->erase(at) : std::next(at);
      delete sheet;
    }
    GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
    for (GRPTEXTURE* texture : Listed(library->GetTextures()))
      if (std::find(textures.begin(), textures.end(), texture) == textures.end())
      {
        library->RemoveTexture(texture);
        delete texture;
      }
    for (GRPMATERIAL* material : Listed(library->GetMaterials()))
      if (std::find(materials.begin(), materials.end(), material) == materials.end())
      {
        library->RemoveMaterial(material);
        delete material;
      }
    library->SetPath(previous.Get());
  }

  static bool WriteImage(const std::string& name, int columns, int rows, int cell)
  {
    int w = columns * cell, h = rows * cell;
    std::vector<uint8_t> pixels((size_t)w * (size_t)h * 4);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
      {
        uint8_t* p = &pixels[((size_t)y * (size_t)w + (size_t)x) * 4];
        SheetCellColor((y / cell) * columns + x / cell, p);
        p[3] = 255;
      }
    stbi_flip_vertically_on_write(0);
    return stbi_write_png(name.c_str(), w, h, 4, pixels.data(), w * 4) != 0;
  }

  MOPRA::SPRITE::SHEET* Keep(MOPRA::SPRITE::SHEET* sheet)
  {
    if (sheet)
      made.push_back(sheet);
    return sheet;
  }

private:
  template <typename T>
  static std::vector<T*> Listed(GRPMATERIALLIBRARYLIST<T>* list)
  {
    return std::vector<T*>(list->objects.data, list->objects.data + list->objects.size);
  }

  std::vector<GRPTEXTURE*> textures;
  std::vector<GRPMATERIAL*> materials;
  GRPSTRING previous;
  std::vector<MOPRA::SPRITE::SHEET*> made;
};

#endif
