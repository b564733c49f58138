#ifndef MOPRA_GRAPHICS_GRPRENDERER_H
#define MOPRA_GRAPHICS_GRPRENDERER_H

#include <cstdint>
#include <string>

#include "foundation/grpcolor.h"
#include "foundation/grpobserver.h"
#include "foundation/kvector.h"

class GRPCONTEXT;
class GRPSCENE;
class GRPSCREEN;

// The top of the classic drawing pipeline: clears the frame and has each of
// its scenes (owned, drawn in list order) render itself; takes screenshots.
//
// A frame, as the application drives it: Clear, Render, the buffer swap,
// then CaptureScreenshot (which does nothing unless one was requested).
// Making a renderer makes the object builder and the shader library;
// deleting it releases the rendering singletons.
class GRPRENDERER : public GRPOBSERVER
{
public:
  // Modes of RequestScreenshot.
  enum
  {
    SCREENSHOT_BASE64 = 0, // the PNG as Base64 text (GetScreenshotText)
    SCREENSHOT_FILE = 1    // a PNG file in the resource folder
  };

  GRPRENDERER(GRPSCREEN* screen, GRPCONTEXT* context);
  ~GRPRENDERER() override;

  GRPSCENE* CreateScene();
  void AddScene(GRPSCENE* scene);
  // Registers the built-in programs and initialises every scene (main
  // pass, viewport, default camera); false at the first scene that fails.
  bool Init();
  // Clears to the renderer's own colour, whatever the passes cleared to,
  // with the writes of the buffers it clears on: a scene that ran no pass
  // leaves them off.
  void Clear();
  void Render();
  void RefreshScenes();
  void ClearScenes();

  void SetClearColor(const GRPCOLOR& color);
  GRPCOLOR GetClearColor() const { return background; }
  void SetClearMask(uint32_t mask) { clearMask = mask; }
  uint32_t GetClearMask() const { return clearMask; }
  void SetScreen(GRPSCREEN* value) { screen = value; }
  GRPSCREEN* GetScreen() const { return screen; }
  GRPCONTEXT* GetContext() const { return context; }
  GRPSCENE* GetScene(uint32_t index);
  KVECTOR<GRPSCENE*>* GetScenes() { return &scenes; }

  // The next CaptureScreenshot takes the picture: mode 1 writes the file
  // (name, "snapshot.png" by default) into the resource folder, mode 0
  // keeps the PNG as Base64 text, other modes only read the pixels.
  void RequestScreenshot(int32_t mode, const char* name = nullptr);
  // After the frame was presented: draws the scenes again and reads them.
  void CaptureScreenshot();
  bool IsScreenshotRequested() const { return screenshotRequested; }
  const std::string& GetScreenshotName() const { return screenshotName; }
  const std::string& GetScreenshotText() const { return screenshotText; }

  using GRPOBSERVER::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

private:
  void ApplyClearColor();

  bool screenshotRequested = false;
  std::string screenshotName = "snapshot.png";
  int32_t screenshotMode = SCREENSHOT_FILE;
  std::string screenshotText;
  uint32_t clearMask = 0x4500; // colour, depth and stencil
  GRPSCREEN* screen = nullptr;
  GRPCONTEXT* context = nullptr;
  GRPCOLOR background;
  // What Clear clears to: Init's 0.1 grey until a colour is given.
  GRPCOLOR clearColor{0.1f, 0.1f, 0.1f, 0.1f};
  KVECTOR<GRPSCENE*> scenes;
};

#endif
