#ifndef MOPRA_GRAPHICS_GRPSCREEN_H
#define MOPRA_GRAPHICS_GRPSCREEN_H

#include <cstdint>

#include "foundation/grpstring.h"
#include "foundation/kvector.h"
#include "platform/grpscreenarea.h"

class GRPVIEWPORT;

// The output window as the graphics core sees it: position, size, colour
// depth, flags, the native handle and the viewports that draw into it.
// The platform's screen class makes the native window.
class GRPSCREEN : public GRPSCREENAREA
{
public:
  GRPSCREEN() = default;
  ~GRPSCREEN() override = default;

  virtual void SetPosition(int32_t x, int32_t y);
  void GetPosition(int32_t* x, int32_t* y) override;
  virtual bool Create() = 0;
  // Presents the frame (buffer swap).
  virtual bool Update() = 0;
  virtual bool Destroy() = 0;
  virtual bool Resize(int32_t width, int32_t height) { return true; }
  virtual bool ShowCursor(bool show) = 0;
  // Returns whether the window was visible before.
  virtual bool Show(bool show) = 0;
  // The title the window shows; the platform's screen hands it on.
  virtual void SetTitle(const GRPSTRING& text) { title = text; }
  const GRPSTRING& GetTitle() const { return title; }

  // What a layer above the graphics follows the screen's size with: told
  // the new size by every SetSize.
  typedef void (*SIZEFOLLOWER)(int32_t width, int32_t height);
  // Listed once however often it is added; process-wide, as makers are.
  static void AddSizeFollower(SIZEFOLLOWER follower);
  static void RemoveSizeFollower(SIZEFOLLOWER follower);

  // Stores the size and tells every listed viewport, then every follower.
  bool SetSize(int32_t width, int32_t height);
  bool UpdateViewports(int32_t width, int32_t height);
  void AddViewport(GRPVIEWPORT* viewport);
  GRPVIEWPORT* GetViewport(uint32_t index);
  KVECTOR<GRPVIEWPORT*>* GetViewports() { return &viewports; }
  bool CopyViewport(uint32_t index, GRPVIEWPORT* target);
  float ComputeAspect();

  void SetWidth(int32_t value) { width = value; }
  void SetHeight(int32_t value) { height = value; }
  int32_t GetWidth() const override { return width; }
  int32_t GetHeight() const override { return height; }
  int32_t GetBitsPerPixel() const { return bitsPerPixel; }
  void SetBitsPerPixel(int32_t value) { bitsPerPixel = value; }
  int32_t GetDesktopWidth() const { return desktopWidth; }
  int32_t GetDesktopHeight() const { return desktopHeight; }
  void* GetHandle() const override { return handle; }
  bool IsFullScreen() const { return fullScreen; }
  void SetFullScreen(bool value) { fullScreen = value; }
  bool IsCreated() const { return created; }
  bool IsVisible() const { return visible; }
  float GetDPI() const { return dpi; }
  void SetDPI(float value) { dpi = value; }
  float GetAspect() const { return aspect; }

  // The main window's handle record, for owners of system dialogs.
  static void** GetMainWindow();

protected:
  int32_t x = 0, y = 0;
  int32_t width = 640, height = 400;
  int32_t bitsPerPixel = 32;
  int32_t desktopWidth = 0, desktopHeight = 0;
  bool visible = true;
  bool created = false;
  bool fullScreen = false;
  void* handle = nullptr;
  float dpi = 0.0f;
  float aspect = 0.0f;
  KVECTOR<GRPVIEWPORT*> viewports;
  GRPSTRING title;

  static void** mainWindow;

private:
  static KVECTOR<SIZEFOLLOWER>& Followers();
};

#endif
