#ifndef MOPRA_ENTITY_MOPRATEXTURE_H
#define MOPRA_ENTITY_MOPRATEXTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/kvector.h"

namespace MOPRA
{
class IMAGE;

const int32_t TEXTURE_KIND_2D = 0;
const int32_t TEXTURE_KIND_CUBEMAP = 1;

// A texture of the entity layer: a decoded image turned into GL textures on
// first use, one per frame (or one cube map). It owns neither its image nor
// its GL textures.
class TEXTURE
{
public:
  // One GL texture of the texture.
  struct FRAME
  {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int32_t channels = 0;
    int32_t bitsPerPixel = 0;
    void* pixels = nullptr; // inside the image; not owned
    uint32_t glTexture = 0;
  };

  TEXTURE() = default;
  TEXTURE(const TEXTURE&) = delete;
  TEXTURE& operator=(const TEXTURE&) = delete;
  virtual ~TEXTURE() = default;

  // Fills the texture from a name: "sprite(file,columns,rows,marginx,
  // marginy,spacingx,spacingy)", "rgba(r,g,b,a)" or a file below the
  // graphics root. True when the texture got an image.
  bool LoadFromName(const std::string& text, int32_t kind);
  bool SetImage(IMAGE* source, int32_t kind);
  // Frames (kind 0) or the six cube faces (kind 1, -X, +X, +Y, -Y, +Z, -Z)
  // from files below the graphics root; files of another size are skipped.
  bool LoadFromFiles(const std::vector<std::string>& files, int32_t kind);
  // A picture given as Base64 lines, cached under graphics root + name.
  bool LoadFromFile(const std::string& text, const std::vector<std::string>& lines, int32_t kind);
  // The GL texture of the current frame, uploading first; 0 when none.
  virtual uint32_t GetGLTexture();
  // Each upload binds what it makes on the unit given.
  bool Upload(uint32_t unit = 0);
  bool UploadFrames(uint32_t unit = 0);
  // Needs six frames of one size; otherwise no GL texture and one log line.
  bool UploadCube(uint32_t unit = 0);
  bool Bind(uint32_t unit);
  void SetFrame(int32_t frame) { frameValue = (float)frame; }

  std::string name;
  std::string folder;
  bool flag = true;
  float frameValue = 0.0f;
  float factor = 1.0f;
  int32_t frameCount = 0;
  KVECTOR<FRAME> frames;
  IMAGE* image = nullptr;
  bool uploaded = false;
  uint32_t target = 0;
  int32_t kind = TEXTURE_KIND_2D;

private:
  // Appends the record of image frame index with GL texture id.
  FRAME AddRecord(uint32_t index, uint32_t id);
};
} // namespace MOPRA

#endif
