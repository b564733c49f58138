#ifndef MOPRA_GRAPHICS_GRPTEXTURE_H
#define MOPRA_GRAPHICS_GRPTEXTURE_H

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "foundation/kvector.h"
#include "graphics/grpanimatable.h"

class GRPIMAGE;
class GRPMATERIAL;

const int GRPTEXTURE_SUBJECT_TYPE = 52;

// Name that stands for no GL texture.
const uint32_t GRPTEXTURE_NONAME = 0xFFFFFFFF;

// Texture of the classic scene graph: pixel frames kept in memory (one per
// animation frame, or six cube faces) and uploaded lazily on the first bind,
// one GL texture per frame (one cube map). A small frame animator chooses the
// frame a bind uses.
//
// Ownership: a texture belongs to the material library, which deletes it at
// shutdown; materials, render targets, cameras, lights and passes only
// borrow it (see GRPMATERIALLIBRARY). A texture that goes empties the
// material layers that list it, and its end is event 2 to its observers.
//
// Every frame buffer holds at least width x height x bytes per pixel bytes,
// so an upload never reads past a frame.
class GRPTEXTURE : public GRPANIMATABLE, public GRPSUBJECT
{
public:
  GRPTEXTURE();
  GRPTEXTURE(const GRPTEXTURE&) = delete;
  GRPTEXTURE& operator=(const GRPTEXTURE&) = delete;
  ~GRPTEXTURE() override;

  //--- pixels
  // One frame of size bytes (0: bytes per pixel x width x height), copied
  // from pixels or zero-filled.
  bool Create(const void* pixels, uint64_t size, int32_t width, int32_t height, int32_t bytesPerPixel,
              int32_t bitsPerPixel, unsigned layerType);
  bool CreateFromImage(GRPIMAGE* image, unsigned layerType);
  bool LoadFromBase64(const std::string& text);
  // Empty cube map for rendering into.
  bool CreateCube(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t bitsPerByte, unsigned layerType);
  bool CreateCubeFromImage(GRPIMAGE* image, unsigned layerType);
  // Faces +X, -X, +Y, -Y, +Z, -Z from the "graphics" folder.
  bool LoadCubeFromGraphicsFolder(const char* const names[6], unsigned layerType);
  bool LoadCubeFromFiles(const char16_t* const paths[6]);
  void FreeFrames();
  // Pixels of frame (or cube face) index, null when there is none.
  uint8_t* GetFramePixels(int32_t index) const;
  int32_t GetFrameCount() const { return frameCount; }
  uint64_t GetFrameSize() const { return frameSize; }
  // True when the last making of frames failed for want of memory alone.
  bool IsRefused() const { return refused; }

  //--- GL side (main thread, context current)
  virtual bool Bind(unsigned unit);
  // Uploads through unit 0 (UploadOn: through the given unit).
  bool Upload();
  bool UploadOn(unsigned unit);
  bool UploadCube(unsigned unit = 0);
  bool Upload2D(unsigned unit = 0);
  bool UploadCubeFace(int face, const uint8_t* pixels);
  uint32_t GetGLTexture();
  KVECTOR<unsigned int>* GetGLTextures();
  void DeleteGLTextures();
  bool IsUploaded() const { return uploaded; }
  void SetUploaded(bool value) { uploaded = value; }

  //--- frame animation
  virtual float GetFrame() const { return requestedTime; }
  virtual void SetFrame(float time);
  virtual void SetLoop(bool value) { loop = value; }
  virtual bool ConsumeFinished();
  float GetCurrentFrame() const { return currentFrame; }
  bool IsFinished() const { return finished; }

  //--- accessors
  float GetWidth() const { return width; }
  float GetHeight() const { return height; }
  void SetWidth(float value) { width = value; }
  void SetHeight(float value) { height = value; }
  int32_t GetBytesPerPixel() const { return bytesPerPixel; }
  int32_t GetBitsPerPixel() const { return bitsPerPixel; }
  unsigned GetLayerType() const { return layerType; }
  void SetLayerType(unsigned value) { layerType = value; }
  bool GetLinearFilter() const { return linearFilter; }
  void SetLinearFilter(bool value) { linearFilter = value; }
  bool IsCube() const { return cube; }
  void SetCube(bool value) { cube = value; }
  bool GetSpareFlag() const { return spareFlag; }
  void SetSpareFlag(bool value) { spareFlag = value; }
  GRPSTRING* GetFileName() { return &fileName; }
  void SetFileName(const char16_t* value) { fileName.Set(value); }
  GRPSTRING* GetSecondText() { return &secondText; }
  void SetFormat(int32_t value) { format = value; }
  int32_t GetFormat() const { return format; }
  bool HasFloatPixels() const { return floatPixels; }

  // Takes every channel and changes nothing.
  bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                        double base) override;

protected:
  // For textures that run their own frame animation (sprite sheets).
  void SetRequestedTime(float value) { requestedTime = value; }
  void SetCurrentFrame(float value) { currentFrame = value; }
  void SetFinished(bool value) { finished = value; }
  bool IsLooping() const { return loop; }
  void Renamed() override;

private:
  // The materials that may list this texture in a layer, each with the
  // place of its record of this texture (GRPMATERIAL::LISTED), so that
  // joining and leaving take no search. Guarded by a flag of its own
  // (materials are filled on the loader thread too).
  friend class GRPMATERIAL;
  struct USER
  {
    GRPMATERIAL* material;
    uint32_t back;
  };
  std::vector<USER> users;
  std::atomic_flag usersBusy = ATOMIC_FLAG_INIT;

  // count frames of frameBytes each, zero-filled; false (no frames) when the
  // size is absurd or memory runs out.
  bool AllocateFrames(int32_t count, uint64_t frameBytes);
  // The frame size a width, height and pixel size need; 0 when too large.
  static uint64_t PixelBytes(int64_t w, int64_t h, int64_t bytes);
  bool CopyFaceFromImage(int face, GRPIMAGE* image);
  void TakeSizeFrom(GRPIMAGE* image);
  void ReleaseGLTextures();
  uint32_t CurrentName() const;

  bool linearFilter = true;
  bool uploaded = false;
  uint8_t** frames = nullptr;
  float width = 0.0f;
  float height = 0.0f;
  uint64_t frameSize = 0;
  int32_t bytesPerPixel = 0;
  int32_t bitsPerPixel = 0;
  int32_t format = 0;
  GRPSTRING fileName;
  GRPSTRING secondText;
  float requestedTime = 0.0f;
  bool finished = false;
  unsigned layerType = 0;
  KVECTOR<unsigned int> names;
  bool cube = false;
  bool spareFlag = false;
  bool loop = true;
  float currentFrame = 0.0f;
  int32_t frameCount = 0;
  bool refused = false;
  bool floatPixels = false;
};

#endif
