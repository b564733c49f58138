#ifndef MOPRA_GRAPHICS_GRPCONTEXT_H
#define MOPRA_GRAPHICS_GRPCONTEXT_H

#include <cstdint>

class GRPSCREEN;

// The OpenGL context: abstract base of the platform's context class.
class GRPCONTEXT
{
public:
  GRPCONTEXT() = default;
  virtual ~GRPCONTEXT() = default;
  GRPCONTEXT(const GRPCONTEXT&) = delete;
  GRPCONTEXT& operator=(const GRPCONTEXT&) = delete;

  // The argument is not used.
  virtual bool Create(int32_t unused = 0) { return true; }
  virtual bool Destroy() { return true; }
  // True when no context is current on the calling thread.
  virtual bool IsLost() { return false; }
  // Called every frame after the screen was presented.
  virtual bool Update() { return true; }

  void SetScreen(GRPSCREEN* value) { screen = value; }
  GRPSCREEN* GetScreen() const { return screen; }
  // Samples per pixel; 0 = no multisampling.
  void SetMultisampling(int32_t value) { multisampling = value; }
  int32_t GetMultisampling() const { return multisampling; }
  void SetFlag(bool value) { flag = value; }
  bool GetFlag() const { return flag; }

protected:
  GRPSCREEN* screen = nullptr;
  bool flag = true;
  int32_t multisampling = 0;
};

#endif
