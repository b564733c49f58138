#ifndef MOPRA_GRAPHICS_MOPRASPRITESHEET_H
#define MOPRA_GRAPHICS_MOPRASPRITESHEET_H

#include <cstdint>
#include <map>
#include <string>

#include "foundation/grpmatrix.h"
#include "foundation/grpobserver.h"
#include "graphics/grptexture.h"
#include "graphics/moprasprite.h"

class GRPMATERIAL;
class GRPMESH;
class GRPSHADERPROGRAM;

namespace MOPRA
{
// One image cut into a grid of equal frames that play on a quad. The sheet
// uploads nothing itself: binding it binds its image texture, and its
// frame update turns the animation time into a texture matrix that selects
// the current cell. Image texture and material belong to the material
// library. The registry (image name to sheet) holds the sheets Create made
// until the material library goes: the library's end deletes them with the
// pictures they draw. A sheet deleted earlier leaves the registry, and its
// sprites (which watch it, as a texture) draw nothing. The sheet watches its
// image texture and material: one its user deletes is dropped.
class SPRITE::SHEET : public GRPTEXTURE, public GRPOBSERVER
{
public:
  // What to make: image file (in the material library's folder), grid and
  // the frames that play.
  struct DESCRIPTION
  {
    std::string image;
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t frames = 1;
  };

  // A sheet for the description, registered under its image name; null
  // (one log line, no registry entry) when the grid or frame count is
  // below 1 or the image cannot be loaded.
  static SHEET* Create(DESCRIPTION description);
  static std::map<std::string, SHEET*>* GetRegistry();
  // Deletes every registered sheet and empties the registry (the material
  // library's end).
  static void DeleteRegistered();

  SHEET() = default;
  ~SHEET() override;

  bool LoadImage(const char16_t* file);
  void EnsureImage(const char* file);
  // Columns and rows at least 1; the frame count becomes their product.
  void SetGrid(int32_t columns, int32_t rows);
  void UpdateFrame(float time);
  SPRITE* CreateSprite(float width, float height);
  static GRPMESH* CreateQuadMesh(float width, float height);

  bool Bind(unsigned unit) override;
  bool Notify(int event, GRPSUBJECT* subject) override;
  using GRPTEXTURE::Notify;
  void SetFrame(float time) override { UpdateFrame(time); }

  // At most columns x rows: a larger count is cut to the grid (one log line).
  void SetFrameCount(int32_t value);
  int32_t GetSheetFrameCount() const { return frameCount; }
  int32_t GetColumns() const { return columns; }
  int32_t GetRows() const { return rows; }
  int32_t GetFrameWidth() const { return frameWidth; }
  int32_t GetFrameHeight() const { return frameHeight; }
  void SetMirrorX(bool value) { mirrorX = value; }
  void SetMirrorY(bool value) { mirrorY = value; }
  GRPSHADERPROGRAM* GetProgram() const { return program; }
  GRPMATERIAL* GetMaterial() const { return material; }
  GRPTEXTURE* GetImageTexture() const { return imageTexture; }
  GRPMATRIX* GetTextureMatrix() { return &textureMatrix; }

private:
  template <class T>
  T* Watched(T* made);

  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t frameCount = 0;
  bool mirrorX = false;
  bool mirrorY = false;
  float columnStep = 0.0f;
  float rowStep = 0.0f;
  GRPSHADERPROGRAM* program = nullptr;
  GRPMATERIAL* material = nullptr;
  GRPTEXTURE* imageTexture = nullptr;
  GRPMATRIX textureMatrix = GRPMATRIX(0);
  // The registry's name of this sheet, when Create filed it.
  std::string registeredAs;
  bool registered = false;
};
} // namespace MOPRA

#endif
