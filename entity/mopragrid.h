#ifndef MOPRA_ENTITY_MOPRAGRID_H
#define MOPRA_ENTITY_MOPRAGRID_H

#include <cstdint>
#include <string>

namespace MOPRA
{
class OBJECT;

// A scene's floor: the plane y = 0 drawn by a full-screen quad, either as
// grey lines (program "grid") or as a picture repeated every 100 units
// (program "infiniteplane"). Hidden until shown. Owns its object.
class GRID
{
public:
  GRID() = default;
  GRID(const GRID&) = delete;
  GRID& operator=(const GRID&) = delete;
  ~GRID();

  // The screen-plane object "grid" drawn with "grid", when there is none.
  void Create();
  void SetVisible(bool on) { visible = on; }
  bool IsVisible() const { return visible; }
  // The textured plane with the picture, for good.
  void SetTexture(const std::string& imageName);
  // Blended (alpha), "grid_config" = (size, size / 10, 0), the current
  // camera's uniforms; the blending state is put back.
  void Draw();
  // Deletes the object (Create makes a new one).
  void DeleteObject();

  OBJECT* GetObject() const { return object; }
  int32_t GetSize() const { return size; }
  void SetSize(int32_t value) { size = value; }

private:
  bool visible = false;
  int32_t size = 10;
  OBJECT* object = nullptr;
};
} // namespace MOPRA

#endif
