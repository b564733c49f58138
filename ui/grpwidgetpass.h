#ifndef MOPRA_UI_GRPWIDGETPASS_H
#define MOPRA_UI_GRPWIDGETPASS_H

#include <map>
#include <vector>

#include "foundation/grpstring.h"
#include "graphics/grppass.h"

class GRPSCREEN;
class GRPSHADERPROGRAM;
class GRPWIDGETPAGE;
class KMUTEX;

const int GRPWIDGETPASS_COMMAND_SHOW = 65;
const int GRPWIDGETPASS_COMMAND_CLOSE = 66;
const int GRPWIDGETPASS_COMMAND_SWITCH = 68;

// The render pass "UI": owns the application's pages, keeps the stack of
// pages shown (the top is the current page), runs queued page commands,
// draws the stacked pages over the 3D view, routes the pointer to the top
// page and hands its widgets' events to the pass's observers.
//
// Commands may be queued from any thread (the pass mutex guards the queue);
// everything else runs on the main thread. The pass mutex is always taken
// before a page's mutex, never the other way round.
class GRPWIDGETPASS : public GRPPASS
{
public:
  struct COMMAND
  {
    int code;
    int pageId;
  };

  GRPWIDGETPASS();
  explicit GRPWIDGETPASS(const char16_t* name);
  ~GRPWIDGETPASS() override;

  // The maker of the pass types "widget".
  static GRPPASS* Make();

  //--- pages
  GRPWIDGETPAGE* AddPage(int id, const char16_t* file);
  GRPWIDGETPAGE* AddPage(const char16_t* file);
  GRPWIDGETPAGE* AddPage(const char* file8);
  // Adopts the page (owned from now on) without showing it.
  GRPWIDGETPAGE* AddPage(GRPWIDGETPAGE* page);
  bool ShowPage(int id);
  bool ShowPage(GRPWIDGETPAGE* page);
  bool ShowPageByName(const char16_t* name);
  void SwitchToPage(int id);
  bool SetPage(GRPWIDGETPAGE* page);
  bool RefreshPage();
  bool GoBack();
  // The top page; with an empty stack the first page of the map is pushed
  // first; null when there is no page at all.
  GRPWIDGETPAGE* GetCurrentPage();
  GRPWIDGETPAGE* GetPreviousPage();
  // The id of the top page; -1 on an empty stack.
  int GetCurrentPageId();
  // The first page of the id in insertion order, or null.
  GRPWIDGETPAGE* FindPage(int id);
  const std::vector<std::pair<int, GRPWIDGETPAGE*>>& GetPages() const { return pages; }
  const std::vector<GRPWIDGETPAGE*>& GetPageStack() const { return stack; }
  std::vector<COMMAND> GetQueuedCommands();

  //--- screen and scale
  float GetScale() const { return scale; }
  void SetScale(float value);
  GRPSCREEN* GetScreen() const { return screen; }
  GRPSHADERPROGRAM* GetProgram(int index);

  //--- pass steps
  bool Init() override;
  void Begin() override;
  bool DrawDrawables() override;

protected:
  // Adds the page record: pass, observer, pointer device.
  void Adopt(int id, GRPWIDGETPAGE* page);
  // A new page of the file, adopted and, when none is shown, shown; throws
  // std::bad_alloc, leaving nothing, when refused.
  GRPWIDGETPAGE* AddNewPage(int id, const char16_t* file);
  // Unobserved, unpassed and deleted.
  void Disown(GRPWIDGETPAGE* page);
  // The page pushed and its show queued, both or neither; throws
  // std::bad_alloc when refused.
  void Show(GRPWIDGETPAGE* page);
  // Init's and DrawDrawables' work; they throw std::bad_alloc when refused.
  bool Start();
  bool DrawPages();
  int NextId() const;
  void Queue(int code, int pageId);
  void RunCommands();
  void ForwardEvents(GRPWIDGETPAGE* page);
  void HandleClose();
  void PushFirstWhenEmpty();

  std::map<int, GRPSHADERPROGRAM*> programs;
  KMUTEX* mutex = nullptr;
  std::vector<COMMAND> commands;
  float screenWidth = 0;
  float screenHeight = 0;
  float scale = 1.0f;
  std::vector<std::pair<int, GRPWIDGETPAGE*>> pages;
  std::vector<GRPWIDGETPAGE*> stack;
  GRPSCREEN* screen = nullptr;
};

#endif
