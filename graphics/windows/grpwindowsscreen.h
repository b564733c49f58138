#ifndef MOPRA_GRAPHICS_WINDOWS_GRPWINDOWSSCREEN_H
#define MOPRA_GRAPHICS_WINDOWS_GRPWINDOWSSCREEN_H

#include "foundation/grpstring.h"
#include "graphics/grpscreen.h"
#include "platform/os/oswindow.h"

// The game window. Its class name "MopraScreen" is the window's X11 class.
// The first window lives only while the GL context is made; the final one,
// made again with the chosen surface format, ends the program when closed.
class GRPWINDOWSSCREEN : public GRPSCREEN
{
public:
  GRPWINDOWSSCREEN();
  ~GRPWINDOWSSCREEN() override;

  void SetPosition(int32_t x, int32_t y) override;
  bool Create() override;
  bool Update() override;
  bool Destroy() override;
  bool Resize(int32_t width, int32_t height) override;
  bool ShowCursor(bool show) override;
  bool Show(bool show) override;
  void SetTitle(const GRPSTRING& text) override;

  // Makes the final window with the chosen surface format.
  bool RecreateWindow();
  // Checks that the display offers the legacy format (colour depth, depth 16).
  bool ChooseValidPixelFormat();
  void SetPixelFormatIndex(int index) { pixelFormatIndex = index; }
  int GetPixelFormatIndex() const { return pixelFormatIndex; }
  OSWINDOW* GetOSWindow() { return &window; }
  const GRPSTRING& GetClassName() const { return className; }

private:
  // Which window procedure the next window gets.
  enum PROCEDURE
  {
    PROCEDURE_FIRST,
    PROCEDURE_FINAL
  };

  void InitWindowClass();
  bool CreateWIN32Window();
  void ReleaseWindow();

  GRPSTRING className;
  PROCEDURE procedure = PROCEDURE_FINAL;
  OSWINDOW window;
  OSWINDOW::PIXELFORMAT descriptor;
  int pixelFormatIndex = 0;
};

#endif
