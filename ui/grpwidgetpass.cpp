/*
 * Runs the user interface over two lists: pages owns the page objects in the order they were
 * added, and stack points to those on show, the last on top. Showing a page pushes it at once and
 * queues a command, while a switch waits in the queue until DrawPages runs. DrawPages works
 * through the queue, fills an empty stack with the first page, passes on the top page's events,
 * draws from bottom to top, updates the pointer and last handles a requested close. Init,
 * DrawDrawables, AddPage and ShowPage turn a refused allocation into a log line and a failure
 * result.
 */
#include "ui/grpwidgetpass.h"

#include <memory>
#include <new> // nothrow

#include "geometry/grpfontmanager.h"
#include "geometry/grpobjectbuilder.h"
#include "graphics/grpcamera.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "graphics/grpviewport.h"
#include "platform/inpmanager.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "platform/kmutex.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetpartbuilder.h"

namespace
{
const uint32_t GL_DEPTH_BUFFER_BIT_VALUE = 0x100;
const uint32_t GL_LEQUAL_VALUE = 0x203;
} // namespace

GRPWIDGETPASS::GRPWIDGETPASS() : GRPWIDGETPASS(u"UI")
{
}

GRPWIDGETPASS::GRPWIDGETPASS(const char16_t* name) : GRPPASS(name)
{
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
  for (int i = 0; i < 6; i++)
    programs[i] = GRPWIDGETPARTBUILDER::GetProgram(i);
  SetStateFlags(GRPPASS_STATE_DEPTHTEST | GRPPASS_STATE_DEPTHFUNC | GRPPASS_STATE_COLORWRITE | GRPPASS_STATE_CULLING |
                GRPPASS_STATE_BLENDING);
  SetDepthTest(true);
  // Less-or-equal lets a widget drawn later at the same depth cover the earlier one; with a strict
  // less it would be rejected.
  SetDepthFunc(GL_LEQUAL_VALUE);
  SetCulling(false, 0x0405);
  SetBlending(false, 5);
  // Only depth is cleared, so the colours already drawn stay visible behind the pages.
  SetClearMask(GL_DEPTH_BUFFER_BIT_VALUE);
}

GRPWIDGETPASS::~GRPWIDGETPASS()
{
  // The stack holds bare pointers to pages deleted below, so it is emptied first.
  stack.clear();
  for (auto& entry : pages)
    Disown(entry.second);
  pages.clear();
  delete mutex;
}

// Also runs on a page whose Adopt was cut short, so the page may not yet have this pass set or be
// observed by it.
void GRPWIDGETPASS::Disown(GRPWIDGETPAGE* page)
{
  page->RemoveObserver(this);
  page->SetPass(nullptr);
  delete page;
}

GRPPASS* GRPWIDGETPASS::Make()
{
  return new (std::nothrow) GRPWIDGETPASS();
}

//----------------------------------------------------------------------------
// Pages
//----------------------------------------------------------------------------
int GRPWIDGETPASS::NextId() const
{
  // Starting at -1 gives the first page id 0. Gaps are not reused: ids 0 and 3 lead to 4.
  int largest = -1;
  for (const auto& entry : pages)
    if (entry.first > largest)
      largest = entry.first;
  return largest + 1;
}

// Does not check whether the id is taken. With a duplicate, FindPage, and so the switch and close
// commands, reach the page added first.
void GRPWIDGETPASS::Adopt(int id, GRPWIDGETPAGE* page)
{
  // Listed last, where nothing can be refused.
  pages.reserve(pages.size() + 1);
  page->SetId(id);
  page->SetPass(this);
  page->AddObserver(this);
  INPDEVICE* mouse = INPMANAGER::GetInstance()->GetDevice(2);
  if (mouse)
    page->AddPointerDevice(mouse);
  pages.emplace_back(id, page);
}

GRPWIDGETPAGE* GRPWIDGETPASS::AddPage(int id, const char16_t* file)
{
  // A refused throwing new leaves no page: one line.
  return KNOMEMORY::Logged([&] { return AddNewPage(id, file ? file : u""); }, nullptr, "GRPWIDGETPASS::AddPage", 4,
                           "\"%ls\": no memory for the page", file ? file : u"");
}

GRPWIDGETPAGE* GRPWIDGETPASS::AddNewPage(int id, const char16_t* file)
{
  std::unique_ptr<GRPWIDGETPAGE> page(new (std::nothrow) GRPWIDGETPAGEHTML(file));
  if (!page)
    throw std::bad_alloc();
  page->SetName(file);
  Adopt(id, page.get());
  // From here the pages list owns the page, so the smart pointer has to let go and a later failure
  // must be undone by hand.
  GRPWIDGETPAGE* adopted = page.release();
  try
  {
    if (stack.empty())
      Show(adopted);
  }
  catch (const std::bad_alloc&)
  {
    // Adopt has just appended the page, so the last entry is the right one. Show changes neither
    // stack nor queue when it throws, which leaves only this entry to take back.
    pages.pop_back();
    Disown(adopted);
    throw;
  }
  return adopted;
}

GRPWIDGETPAGE* GRPWIDGETPASS::AddPage(const char16_t* file)
{
  return AddPage(NextId(), file);
}

GRPWIDGETPAGE* GRPWIDGETPASS::AddPage(const char* file8)
{
  GRPSTRING wide;
  wide.SetFromNarrow(file8 ? file8 : "");
  return AddPage(NextId(), wide.Get());
}

// Takes ownership even when it fails: a page that cannot be added is deleted, so after a null
// result the caller must not touch it again.
GRPWIDGETPAGE* GRPWIDGETPASS::AddPage(GRPWIDGETPAGE* page)
{
  if (!page)
    return nullptr;
  try
  {
    Adopt(NextId(), page);
  }
  catch (const std::bad_alloc&)
  {
    KLOGSINK::Log("GRPWIDGETPASS::AddPage", 4, "\"%ls\": no memory to add the page",
                  page->GetName()->Get() ? page->GetName()->Get() : u"");
    Disown(page);
    return nullptr;
  }
  return page;
}

GRPWIDGETPAGE* GRPWIDGETPASS::FindPage(int id)
{
  for (auto& entry : pages)
    if (entry.first == id)
      return entry.second;
  return nullptr;
}

// Stores the id, not the page; RunCommands looks it up when the command runs.
void GRPWIDGETPASS::Queue(int code, int pageId)
{
  KMUTEXLOCK hold(mutex);
  commands.push_back({code, pageId});
}

bool GRPWIDGETPASS::ShowPage(int id)
{
  GRPWIDGETPAGE* page = FindPage(id);
  if (!page)
    return false;
  return ShowPage(page);
}

bool GRPWIDGETPASS::ShowPage(GRPWIDGETPAGE* page)
{
  if (!page)
    return false;
  return KNOMEMORY::Logged([&] { Show(page); return true; }, false, "GRPWIDGETPASS::ShowPage", 4,
                           "\"%ls\": no memory to show the page",
                           page->GetName()->Get() ? page->GetName()->Get() : u"");
}

// The page is on top of the stack as soon as this returns, so GetCurrentPage already gives it;
// resetting and opening it are left to the queued command.
void GRPWIDGETPASS::Show(GRPWIDGETPAGE* page)
{
  KMUTEXLOCK hold(mutex);
  // Both or neither (a refused throwing new).
  stack.reserve(stack.size() + 1);
  commands.push_back({GRPWIDGETPASS_COMMAND_SHOW, page->GetId()});
  stack.push_back(page);
}

bool GRPWIDGETPASS::ShowPageByName(const char16_t* name)
{
  GRPSTRING wanted(name ? name : u"");
  // The name doubles as the file: AddNewPage names a page after its file, so a second call with
  // the same name finds the page here instead of adding another.
  for (auto& entry : pages)
    if (*entry.second->GetName() == wanted)
      return ShowPage(entry.first);
  GRPWIDGETPAGE* page = AddPage(wanted.Get());
  if (!page || page->Load() != GRPWIDGETPAGE_LOAD_DONE)
  {
    NotifyObservers(32, nullptr);
    return true;
  }
  // A page shown by AddPage (the stack was empty) is already on top.
  if (stack.empty() || stack.back() != page)
    ShowPage(page->GetId());
  return true;
}

void GRPWIDGETPASS::SwitchToPage(int id)
{
  if (FindPage(id))
    Queue(GRPWIDGETPASS_COMMAND_SWITCH, id);
}

bool GRPWIDGETPASS::SetPage(GRPWIDGETPAGE* page)
{
  // Replaces the stack at once, without the queue. After a null page it stays empty until the next
  // frame or GetCurrentPage puts the first page back.
  stack.clear();
  if (!page)
    return false;
  stack.push_back(page);
  page->Open();
  return false;
}

// Takes the page added first, not the one with the smallest id: after adding 5 and then 1, page 5
// is pushed. It neither opens the page nor resets its states; callers that need this do it
// themselves.
void GRPWIDGETPASS::PushFirstWhenEmpty()
{
  if (stack.empty() && !pages.empty())
    stack.push_back(pages.front().second);
}

bool GRPWIDGETPASS::RefreshPage()
{
  if (!stack.empty())
    stack.back()->ResetStates();
  PushFirstWhenEmpty();
  if (!stack.empty())
    stack.back()->Open();
  return true;
}

bool GRPWIDGETPASS::GoBack()
{
  // The page only leaves the stack and stays in pages, so it can be shown again. Going back from
  // the first page when it is alone pushes it again, with its states reset.
  if (!stack.empty())
    stack.pop_back();
  PushFirstWhenEmpty();
  if (!stack.empty())
    stack.back()->ResetStates();
  return true;
}

GRPWIDGETPAGE* GRPWIDGETPASS::GetCurrentPage()
{
  // Never a null entry: an empty map leaves the stack empty.
  PushFirstWhenEmpty();
  return stack.empty() ? nullptr : stack.back();
}

GRPWIDGETPAGE* GRPWIDGETPASS::GetPreviousPage()
{
  return stack.size() < 2 ? nullptr : stack[stack.size() - 2];
}

int GRPWIDGETPASS::GetCurrentPageId()
{
  return stack.empty() ? -1 : stack.back()->GetId();
}

std::vector<GRPWIDGETPASS::COMMAND> GRPWIDGETPASS::GetQueuedCommands()
{
  // The copy is made under the lock, so the caller can read it while other threads go on queuing.
  KMUTEXLOCK hold(mutex);
  return commands;
}

//----------------------------------------------------------------------------
// Screen and scale
//----------------------------------------------------------------------------
GRPSHADERPROGRAM* GRPWIDGETPASS::GetProgram(int index)
{
  auto found = programs.find(index);
  // A program stored as null counts as missing, so one that could not be had in the constructor is
  // asked for again.
  if (found != programs.end() && found->second)
    return found->second;
  GRPSHADERPROGRAM* program = GRPWIDGETPARTBUILDER::GetProgram(index);
  programs[index] = program;
  return program;
}

void GRPWIDGETPASS::SetScale(float value)
{
  // The screen's size is read afresh, as it may have changed since Start; without a scene or
  // screen the last known size is used.
  if (scene && scene->GetScreen())
  {
    screen = scene->GetScreen();
    screenWidth = (float)screen->GetWidth();
    screenHeight = (float)screen->GetHeight();
  }
  scale = value;
  if (viewport)
  {
    viewport->SetWindowSize(screenWidth, screenHeight);
    viewport->UpdatePixelProjection(scale);
  }
}

//----------------------------------------------------------------------------
// Pass steps
//----------------------------------------------------------------------------
bool GRPWIDGETPASS::Init()
{
  // A refused throwing new: no pages drawn, one line (as a camera refused).
  return KNOMEMORY::Logged([&] { return Start(); }, false, "GRPWIDGETPASS::Init", 4,
                           "no memory to start the pass; its pages are not drawn");
}

bool GRPWIDGETPASS::Start()
{
  if (!camera)
    CreateCamera(0);
  if (!viewport)
    CreateViewport(GRPVIEWPORT::PROJECTION_PIXEL);
  // Without a scene a missing camera or viewport is no error; the code below tests each before
  // using it.
  if (scene && (!camera || !viewport))
  {
    KLOGSINK::Log("GRPWIDGETPASS::Init", 4, "no memory for the pass's camera or viewport; its pages are not drawn");
    return false;
  }
  screen = scene ? scene->GetScreen() : nullptr;
  if (screen)
  {
    screenWidth = (float)screen->GetWidth();
    screenHeight = (float)screen->GetHeight();
  }
  if (viewport)
  {
    viewport->SetWindowSize(screenWidth, screenHeight);
    viewport->UpdatePixelProjection(scale);
  }
  if (camera)
    camera->SetPosition(0, 0, 1);
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  if (GRPFONTMANAGER* fonts = builder ? builder->GetFontManagerCreate() : nullptr)
    fonts->LoadFontsFolder();
  for (auto& entry : pages)
  {
    // The first page that fails to load ends the start: later pages are not loaded and the loaded
    // event is not sent.
    if (entry.second->Load() != GRPWIDGETPAGE_LOAD_DONE)
    {
      NotifyObservers(32, nullptr);
      return false;
    }
  }
  NotifyObservers(GRPWIDGETPAGE_EVENT_LOADED, this);
  return true;
}

void GRPWIDGETPASS::Begin()
{
  // The viewport is fitted and given to the camera before the base class begins, so the base step
  // already finds both in place.
  if (viewport && screen)
    viewport->FitToScreen(screen);
  if (camera && viewport)
    camera->SetViewport(viewport);
  GRPPASS::Begin();
}

void GRPWIDGETPASS::RunCommands()
{
  // Held until the queue is cleared, so a command queued by another thread waits and cannot be
  // wiped unrun. Page calls made below therefore run under the pass mutex.
  KMUTEXLOCK hold(mutex);
  for (const COMMAND& command : commands)
  {
    GRPWIDGETPAGE* page = FindPage(command.pageId);
    switch (command.code)
    {
    case GRPWIDGETPASS_COMMAND_SHOW:
      // Show has already pushed the page, so this works on the top of the stack and not on the
      // command's page id.
      if (!stack.empty())
        stack.back()->ResetStates();
      if (!stack.empty())
        stack.back()->Open();
      break;
    case GRPWIDGETPASS_COMMAND_CLOSE:
      if (page)
        page->RequestClose();
      break;
    case GRPWIDGETPASS_COMMAND_SWITCH:
      // An unknown id leaves the stack as it was, because this test comes before the clearing.
      if (!page)
        break;
      stack.clear();
      stack.push_back(page);
      page->Open();
      break;
    default: break;
    }
  }
  commands.clear();
}

void GRPWIDGETPASS::ForwardEvents(GRPWIDGETPAGE* page)
{
  std::vector<GRPWIDGETPAGE::EVENT> events;
  {
    KMUTEXLOCK hold(page->GetMutex());
    // Swapping empties the page's list under its lock, and observers are called after the lock is
    // released. They may thus use the page freely, and events raised meanwhile wait for the next
    // call.
    events.swap(*page->GetPendingEvents());
  }
  for (const GRPWIDGETPAGE::EVENT& event : events)
    NotifyObservers(event.event, event.widget);
}

void GRPWIDGETPASS::HandleClose()
{
  if (stack.empty() || !stack.back()->IsCloseRequested())
    return;
  GRPWIDGETPAGE* page = stack.back();
  // The page is told while it is still on the stack. It is not deleted, and the page uncovered has
  // its states reset but is not opened.
  page->Closed();
  stack.pop_back();
  PushFirstWhenEmpty();
  if (!stack.empty())
    stack.back()->ResetStates();
}

bool GRPWIDGETPASS::DrawDrawables()
{
  // A refused throwing new ends the frame's drawing there: one line; the
  // next frame makes what is missing.
  return KNOMEMORY::Logged([&] { return DrawPages(); }, false, "GRPWIDGETPASS::DrawDrawables", 4,
                           "no memory to draw the page; this frame lacks what was not drawn");
}

bool GRPWIDGETPASS::DrawPages()
{
  // Commands come first, so a page switched to is drawn in this same frame.
  RunCommands();
  PushFirstWhenEmpty();
  if (stack.empty())
    return true;
  // Only the top page's events are passed on; those of covered pages stay in their lists until
  // they are on top.
  ForwardEvents(stack.back());
  // Stacked pages share the depth buffer: only a lone page keeps a picture.
  for (GRPWIDGETPAGE* page : stack)
  {
    page->SetCacheAllowed(stack.size() == 1);
    page->Draw(view, &viewProjection, projection);
  }
  stack.back()->UpdatePointer();
  // Closing comes last, so the page is still drawn in this frame and the loop above never sees the
  // stack change under it.
  HandleClose();
  return true;
}
