#ifndef MOPRA_UI_GRPWIDGETPAGE_H
#define MOPRA_UI_GRPWIDGETPAGE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/grpobserver.h"
#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "foundation/kflatmap.h"
#include "foundation/kvector.h"
#include "ui/grpwidgetcache.h"
#include "ui/grpwidgetdrawlist.h"
#include "ui/grpwidgetstyleindex.h"

class GRPMATRIX;
class GRPNODE;
class GRPSCENE;
class GRPWIDGET;
class GRPWIDGETFACTORY;
class GRPWIDGETPASS;
class GRPWIDGETSTYLECLASS;
class GRPWIDGETSTYLELIST;
class GRPWIDGETSTYLESHEET;
class INPBUTTON;
class INPDEVICE;
class KMUTEX;

const int GRPWIDGETPAGE_EVENT_LOADED = 31;

// Results of Load.
enum GRPWIDGETPAGE_LOAD
{
  GRPWIDGETPAGE_LOAD_DONE = 0,
  GRPWIDGETPAGE_LOAD_NOELEMENT = 1,
  GRPWIDGETPAGE_LOAD_UNREADABLE = 2,
};

// One page: its widget tree, the style lists that style it, the widgets'
// pending events for the pass, and the pointer routing. The page observes
// its widgets and owns them (through its root), their nodes' list, its style
// sheet, lists and factory. Tree, loading and event edits hold its mutex.
//
// Index of sections in grpwidgetpage.cpp: life, widgets and nodes, searches,
// style lists, events, page steps, pointer.
class GRPWIDGETPAGE : public GRPOBSERVER, public GRPSUBJECT
{
public:
  struct EVENT
  {
    int event;
    GRPWIDGET* widget;
  };
  struct POINTERDEVICE
  {
    INPDEVICE* device;
    unsigned char state[16];
  };

  // With a file name the page gets the "default" style list.
  explicit GRPWIDGETPAGE(const char16_t* file);
  GRPWIDGETPAGE(const char16_t* file, GRPWIDGETSTYLESHEET* sheet, GRPWIDGETFACTORY* factory);
  ~GRPWIDGETPAGE() override;

  //--- the page's virtual steps
  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override { return OnNotify(event, subject); }
  virtual bool OnNotify(int event, GRPSUBJECT* subject);
  virtual int Reload();
  virtual int LoadInto(const char16_t* file, const char16_t* widgetName) = 0;
  virtual int Load() = 0;
  virtual GRPWIDGET* CreateWidget(const GRPSTRING& tag, const GRPSTRING& type, const GRPSTRING& id,
                                  const GRPSTRING& classText, const std::string& style, const GRPSTRING& text);
  virtual void DecodeEntities(GRPSTRING& text) = 0;
  virtual GRPWIDGET* InsertMarkup(const GRPSTRING& markup, GRPWIDGET* parent, GRPWIDGET* after) = 0;
  virtual GRPWIDGET* GetPreviousSibling(GRPWIDGET* widget);

  //--- widgets and nodes
  // The page's widget, watched and listed; false, neither, when memory is
  // refused.
  bool AdoptWidget(GRPWIDGET* widget);
  void RemoveWidget(GRPWIDGET* widget);
  // A widget going away: no longer observed nor listed.
  void ForgetWidget(GRPWIDGET* widget);
  void ForgetHovered(GRPWIDGET* widget);
  GRPNODE* NewNode();
  void RemoveNode(GRPNODE* node);
  // Widgets and nodes that go are noted, and leave the lists together when
  // they are next read (outside these nested calls, under the page lock),
  // in one pass that keeps the order of those that stay.
  void BeginRemovals() { removing++; }
  void EndRemovals();
  KVECTOR<GRPWIDGET*>* GetWidgets();
  KVECTOR<GRPNODE*>* GetNodes();
  GRPWIDGET* GetRoot() const { return root; }
  GRPWIDGET* GetHovered() const { return hovered; }
  // Steps 4 and 5 of widget creation again: class tokens and candidates.
  void RematchStyles(GRPWIDGET* widget);

  //--- searches (pre-order from the root; null on an unloaded page)
  GRPWIDGET* FindWidget(const GRPSTRING& name);
  GRPWIDGET* FindWidgetByTag(const GRPSTRING& tag);
  GRPWIDGET* FindWidgetByStyleClass(const GRPSTRING& name);
  GRPWIDGET* FindForm();
  GRPWIDGET* HitTest(float x, float y);

  //--- style lists
  bool AddStyleSheet(const std::string& text);
  void AddStyleList(GRPWIDGETSTYLELIST* list);
  GRPWIDGETSTYLELIST* GetStyleList(size_t index);
  bool AddStyleClass(GRPWIDGETSTYLECLASS* styleClass);
  size_t GetStyleListCount() const { return styleLists.size(); }
  GRPWIDGETSTYLESHEET* GetStyleSheet() const { return sheet; }

  //--- events
  std::vector<EVENT>* GetPendingEvents() { return &pending; }

  //--- page steps run by the pass
  // 0, or GRPWIDGETPAGE_LOAD_NOELEMENT with one line when memory for the
  // text is refused (the page has none then).
  int SetHTML(const GRPSTRING& value);
  void Open();
  void ResetStates();
  void RequestClose() { closeRequested = true; }
  bool IsCloseRequested() const { return closeRequested; }
  void Closed();
  // Updates the tree, records what it draws and draws it: through the
  // cache when allowed and the frame repeats the last one, else directly.
  void Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection);
  // The pass allows the cache while this page is the only one it draws.
  void SetCacheAllowed(bool value) { cacheAllowed = value; }
  GRPWIDGETCACHE* GetCache() { return &cache; }
  GRPWIDGETDRAWLIST* GetDrawList() { return &drawList; }
  // Counts the rounds of widget work (builds, layout, restyles).
  void NoteChange() { changes++; }
  // The tree brought up to date within the frame's share of update rounds:
  // a layout that never settles leaves the page as it stands, said once.
  void UpdateTree();
  // One more round of a widget's update cycle; false once the share is spent.
  bool TakeUpdateRound();
  bool UpdatePointer();
  // Draws the widget after the tree, by ascending z-index; widgets of the
  // same z-index in page order.
  void DeferDraw(int zIndex, GRPWIDGET* widget) { deferred.emplace(zIndex, widget); }
  void AddPointerDevice(INPDEVICE* device);
  GRPWIDGET* GetCaptured() const { return captured; }
  // The widget that receives keys.
  GRPWIDGET* GetFocused() const { return focused; }
  void SetFocused(GRPWIDGET* widget) { focused = widget; }
  void SetCaptured(GRPWIDGET* widget) { captured = widget; }

  //--- accessors
  KMUTEX* GetMutex() const { return mutex; }
  GRPWIDGETPASS* GetPass() const { return pass; }
  void SetPass(GRPWIDGETPASS* value) { pass = value; }
  GRPSCENE* GetScene() const;
  GRPSTRING* GetFileName() { return &fileName; }
  GRPSTRING* GetPageText() { return &pageText; }
  bool IsLoaded() const { return loaded; }
  int GetId() const { return id; }
  void SetId(int value) { id = value; }
  std::map<std::string, std::vector<GRPWIDGET*>>* GetNameGroups() { return &nameGroups; }
  float GetPointerX() const { return pointerX; }
  float GetPointerY() const { return pointerY; }

protected:
  // No file and no style list; a null sheet or factory is made here.
  GRPWIDGETPAGE();
  GRPWIDGETPAGE(GRPWIDGETSTYLESHEET* sheet, GRPWIDGETFACTORY* factory);

  std::vector<EVENT> pending;
  KMUTEX* mutex = nullptr;
  GRPWIDGETSTYLESHEET* sheet = nullptr;
  GRPWIDGETFACTORY* factory = nullptr;
  GRPWIDGET* root = nullptr;
  GRPWIDGET* hovered = nullptr;
  GRPWIDGETPASS* pass = nullptr;
  GRPSTRING fileName;
  GRPSTRING pageText;
  KVECTOR<GRPWIDGET*> widgets;
  KVECTOR<GRPNODE*> nodes;
  // What went since the lists were last settled (true: a widget); see
  // BeginRemovals.
  uint32_t removing = 0;
  KFLATMAP<const void*, bool> removed;
  // The lists without what went.
  void Settle();
  // For a walk along the widgets whose calls may remove some: settled, and
  // whether slot i is still in the list.
  bool Settled(uint32_t i)
  {
    Settle();
    return i < widgets.size;
  }
  std::vector<GRPWIDGETSTYLELIST*> styleLists;
  // The lists' selector parts by name (a widget's candidates are found there).
  GRPWIDGETSTYLEINDEX styleIndex;
  std::vector<POINTERDEVICE> pointerDevices;
  std::map<std::string, std::vector<GRPWIDGET*>> nameGroups;
  float pointerX = 0;
  float pointerY = 0;
  int id = 0;
  bool loaded = false;
  bool closeRequested = false;
  GRPWIDGET* captured = nullptr;
  std::multimap<int, GRPWIDGET*> deferred;
  GRPWIDGET* focused = nullptr;
  GRPWIDGETDRAWLIST drawList;
  GRPWIDGETCACHE cache;
  size_t UpdateRoundsAllowed() const;
  uint64_t changes = 0;
  size_t updateRounds = 0;
  bool unsettledTold = false;
  bool cacheAllowed = false;

  // The file of the "graphics" folder into the page text (lower case); 0,
  // 1 unreadable or too large, 2 cannot be opened.
  int ReadFile(const GRPSTRING& file);
  // The same reading into the text, as written: one character per byte, a
  // byte-order mark left out; the reason it cannot be is logged.
  static int ReadText(const GRPSTRING& file, GRPSTRING& text);
  void DeleteStyleLists();
  GRPWIDGETSTYLELIST* GetLastStyleList();
  // Where the page's rules end: its lists, and the classes of the last one.
  struct STYLEMARK
  {
    size_t lists;
    uint32_t classes;
  };
  STYLEMARK MarkStyles() const;
  bool HasStylesSince(const STYLEMARK& mark) const;
  // The lists and classes added since the mark deleted, asking for no
  // memory; the index files the lists again at its next match.
  void TakeBackStyles(const STYLEMARK& mark);
  // The text parsed into the last list (AddStyleSheet without matching
  // the widgets again: the caller marks them once its work holds).
  bool ParseStyleText(const std::string& text);
  // Every widget is matched again at its next draw.
  void MarkForRematch();
  // The list appended, the page's from then on (nothing is left of it when
  // a throwing new is refused).
  GRPWIDGETSTYLELIST* AppendStyleList(std::unique_ptr<GRPWIDGETSTYLELIST> list);
  // Deletes the tree of the root; the widget and node lists are emptied first.
  void DeleteRoot();
  // Makes the root for the document element's tag and sizes it to the screen.
  bool MakeRoot(const GRPSTRING& tag);
  // A screen resized since: the root takes its new size and every widget is
  // styled again, parents first, to be laid out at the next update.
  void FollowScreen();
  // The widgets under the pointer, pre-order, from the start widget down.
  void CollectHits(GRPWIDGET* widget, float x, float y, std::vector<GRPWIDGET*>& hits);
  // 57 for a button held within the widget's hold time, 56 past it.
  static int HoldEvent(GRPWIDGET* widget, INPBUTTON* button);
  void NotifyCapturedOutside(INPDEVICE* device, int buttonState);
};

#endif
