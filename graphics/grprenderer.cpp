/*
 * Runs a list of scenes as one frame: a clear, then each scene's own render, and on request the
 * same again after the swap to read the picture into a PNG file or Base64 text. Scenes are added
 * before Init, which initialises those listed at that moment. A screenshot is a request left in
 * the members by one call and used up by a later one. A listed scene belongs to the renderer, and
 * Notify strikes one that is deleted elsewhere.
 */
#include "graphics/grprenderer.h"

#include <new> // std::nothrow

#include <GL/glew.h> // the clear bits

#include "foundation/grpstring.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "graphics/grpgl.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpprofiler.h"
#include "graphics/grprendertarget.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "graphics/grpshaderlibrary.h"
#include "platform/grpfactory.h"
#include "platform/pathmanager.h"

GRPRENDERER::GRPRENDERER(GRPSCREEN* screen, GRPCONTEXT* context) : screen(screen), context(context)
{
  GRPSHADERLIBRARY::GetInstance();
}

// The scenes go before the material library because their passes go with them: GRPRENDERTARGETPASS
// takes its texture and material out of that library while it is being destroyed.
GRPRENDERER::~GRPRENDERER()
{
  GRPFACTORY::ForgetRenderer(this);
  GRPPASSMANAGER::DelInstance();
  scenes.DeleteContents();
  GRPMATERIALLIBRARY::DelInstance();
  GRPSHADERLIBRARY::DeleteInstance();
  GRPPROFILER::Release();
}

GRPSCENE* GRPRENDERER::CreateScene()
{
  return new (std::nothrow) GRPSCENE(screen);
}

void GRPRENDERER::AddScene(GRPSCENE* scene)
{
  if (!scene)
    return;
  scenes.Add(scene);
  scene->SetRenderer(this);
}

bool GRPRENDERER::Init()
{
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  for (uint32_t i = 0; i < scenes.size; i++)
    if (scenes.data[i] && !scenes.data[i]->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA | GRPSCENE_INIT_VIEWPORT))
      return false;
  // A colour or mask set before Init is overwritten here; set them afterwards to keep them.
  clearColor = GRPCOLOR(0.1f, 0.1f, 0.1f, 0.1f);
  ApplyClearColor();
  // 0x4000 (colour) plus 0x100 (depth). The stencil bit 0x400 of the initial 0x4500 is dropped, so
  // Clear leaves the stencil alone unless SetClearMask brings it back.
  clearMask = 0x4100;
  return true;
}

void GRPRENDERER::Clear()
{
  // A pass that clears leaves its own colour in GL; a scene leaves the
  // writes off until one of its passes runs, and glClear keeps to them.
  ApplyClearColor();
  if (clearMask & GL_COLOR_BUFFER_BIT)
    GRPGL::SetColorMask(true, true, true, true, true);
  if (clearMask & GL_DEPTH_BUFFER_BIT)
    GRPGL::SetDepthMask(true);
  if (clearMask & GL_STENCIL_BUFFER_BIT)
    GRPGL::SetStencilMask(0xFF);
  // A scissor a pass left on does not limit the clear.
  GRPGL::ResetScissor();
  GRPGL::Clear(clearMask);
}

void GRPRENDERER::Render()
{
  // A refused throwing new ends the frame there: one line.
  KNOMEMORY::Run([&] {
    for (uint32_t i = 0; i < scenes.size; i++)
      if (scenes.data[i])
        scenes.data[i]->Render();
  }, [] { KLOGSINK::Log("GRPRENDERER::Render", 4, "no memory to draw the frame; it lacks what was not drawn"); });
}

void GRPRENDERER::RefreshScenes()
{
  for (uint32_t i = 0; i < scenes.size; i++)
    if (scenes.data[i])
      scenes.data[i]->Refresh();
}

// The scenes stay listed but lose their passes, objects, cameras and viewports, so Render draws
// nothing until they are set up again.
void GRPRENDERER::ClearScenes()
{
  for (uint32_t i = 0; i < scenes.size; i++)
    if (scenes.data[i])
      scenes.data[i]->DeleteAll();
}

void GRPRENDERER::SetClearColor(const GRPCOLOR& color)
{
  background = color;
  clearColor = color;
  ApplyClearColor();
}

void GRPRENDERER::ApplyClearColor()
{
  GRPGL::SetClearColor(clearColor.GetRed(), clearColor.GetGreen(), clearColor.GetBlue(), clearColor.GetAlpha());
}

GRPSCENE* GRPRENDERER::GetScene(uint32_t index)
{
  return index < scenes.size && scenes.data ? scenes.data[index] : nullptr;
}

void GRPRENDERER::RequestScreenshot(int32_t mode, const char* name)
{
  screenshotRequested = true;
  screenshotMode = mode;
  // Without a name the last one given stays.
  if (name)
    screenshotName = name;
}

void GRPRENDERER::CaptureScreenshot()
{
  if (!screenshotRequested || !screen)
    return;
  // Taken back before any work, so one request costs one attempt even when a later step fails.
  screenshotRequested = false;
  GRPRENDERTARGET target(screen->GetWidth(), screen->GetHeight());
  // The back buffer holds nothing defined after the swap: draw the frame
  // again from a clear one.
  Clear();
  Render();
  target.ReadPixels();
  if (screenshotMode == SCREENSHOT_FILE)
  {
    const char16_t* base = PATHMANAGER::GetInstance()->GetBasePath();
    if (!base)
    {
      KLOGSINK::Log("GRPRENDERER::CaptureScreenshot", 4, "No resource folder for \"%s\"",
                    screenshotName.c_str());
      return;
    }
    GRPSTRING path(base);
    path.Add(u"/");
    path.Add(screenshotName.c_str());
    target.SaveToPNG(path.Get());
  }
  else if (screenshotMode == SCREENSHOT_BASE64)
    target.EncodePNGBase64(screenshotText);
}

bool GRPRENDERER::Notify(int event, GRPSUBJECT* subject)
{
  if (event != GRPSUBJECT_EVENT_DELETED || !subject || subject->GetSubjectType() != GRPSCENE_SUBJECT_TYPE)
    return true;
  for (uint32_t i = 0; i < scenes.size; i++)
  {
    if (static_cast<GRPSUBJECT*>(scenes.data[i]) == subject)
    {
      subject->RemoveObserver(this);
      scenes.DeleteIndex(i);
      // Removing an entry changes the list, so the walk ends here.
      break;
    }
  }
  return true;
}
