/*
 * Carries a page from its text to its picture and pointer events: it reads and lower-cases the
 * text, makes widgets and nodes, matches style rules to them, updates and records the tree for
 * each frame and tells widgets what the pointer does. Widgets hang in a tree under the root and
 * stand in a flat list as well, as nodes do. One that goes is noted in removed and taken off its
 * list by Settle later, so a walk over a list has to settle it first. Draw, UpdatePointer,
 * DeleteRoot and RemoveWidget hold the same mutex.
 */
#include "ui/grpwidgetpage.h"

#include <algorithm> // find
#include <memory>
#include <new>       // nothrow

#include "foundation/kbyteordermark.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "foundation/kreaderlimits.h"
#include "graphics/grpgl.h"
#include "graphics/grpnode.h"
#include "graphics/grpobserving.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "platform/grpfile.h"
#include "platform/inpbutton.h"
#include "platform/inpcursor.h"
#include "platform/inpdevice.h"
#include "platform/kmutex.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetfactory.h"
#include "ui/grpwidgetpass.h"
#include "ui/grpwidgetstylelist.h"
#include "ui/grpwidgetstylesheet.h"

namespace
{
// One line: memory was refused for a widget (an element or a word of
// text), which is left out with its content.
GRPWIDGET* LeftOut(const GRPSTRING& tag, const GRPSTRING& id, const GRPSTRING& text)
{
  // The log line shows at most 40 units of the text, so a long paragraph stays readable: 41 units
  // become 40 and three dots.
  std::u16string shown(text.Get() ? text.Get() : u"");
  if (shown.size() > 40)
    shown = shown.substr(0, 40) + u"...";
  KLOGSINK::Log("GRPWIDGETPAGE::CreateWidget", 4, "no memory for <%ls id=\"%ls\"> \"%ls\"; left out with its content",
                tag.Get() ? tag.Get() : u"", id.Get() ? id.Get() : u"", shown.c_str());
  return nullptr;
}
} // namespace

//----------------------------------------------------------------------------
// Life
//----------------------------------------------------------------------------
GRPWIDGETPAGE::GRPWIDGETPAGE() : GRPWIDGETPAGE(nullptr, nullptr)
{
}

GRPWIDGETPAGE::GRPWIDGETPAGE(GRPWIDGETSTYLESHEET* givenSheet, GRPWIDGETFACTORY* givenFactory)
try
{
  SetSubjectType(38);
  // What is made here stays in the unique_ptrs until the mutex exists. Only plain assignments
  // follow CreateMutex, so a throw before them frees both, and release then hands them to the
  // page.
  std::unique_ptr<GRPWIDGETSTYLESHEET> madeSheet(givenSheet ? nullptr : new GRPWIDGETSTYLESHEET());
  std::unique_ptr<GRPWIDGETFACTORY> madeFactory(givenFactory ? nullptr : new GRPWIDGETFACTORY());
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
  sheet = givenSheet ? givenSheet : madeSheet.release();
  factory = givenFactory ? givenFactory : madeFactory.release();
}
catch (const std::bad_alloc&)
{
  // The sheet and factory given are the page's: a refused throwing new
  // leaves no page and nothing of them.
  delete givenSheet;
  // The handler of a constructor's try block throws again at its end, so the caller still gets the
  // bad_alloc.
  delete givenFactory;
}

GRPWIDGETPAGE::GRPWIDGETPAGE(const char16_t* file) : GRPWIDGETPAGE(file, nullptr, nullptr)
{
}

// The delegated constructor has finished when this body starts, so a throw from here on runs the
// destructor, which frees the sheet, the factory and the mutex.
GRPWIDGETPAGE::GRPWIDGETPAGE(const char16_t* file, GRPWIDGETSTYLESHEET* givenSheet, GRPWIDGETFACTORY* givenFactory)
  : GRPWIDGETPAGE(givenSheet, givenFactory)
{
  fileName.Set(file ? file : u"");
  SetName(fileName);
  std::unique_ptr<GRPWIDGETSTYLELIST> list(new GRPWIDGETSTYLELIST("default"));
  sheet->LoadDefaultSheet(list.get());
  AppendStyleList(std::move(list));
}

// The mutex goes last because DeleteRoot locks it. The style lists go while the widgets still
// exist, as DeleteStyleLists empties the candidate list of each one.
GRPWIDGETPAGE::~GRPWIDGETPAGE()
{
  DeleteStyleLists();
  pointerDevices.clear();
  if (pass)
    pass->RemoveObserver(this);
  DeleteRoot();
  delete factory;
  delete sheet;
  delete mutex;
}

void GRPWIDGETPAGE::DeleteStyleLists()
{
  styleIndex.Clear();
  for (GRPWIDGETSTYLELIST* list : styleLists)
    delete list;
  styleLists.clear();
  // Widgets keep their candidate lists until they are matched again.
  Settle();
  for (uint32_t i = 0; i < widgets.size; i++)
    widgets.data[i]->GetStyleClasses()->clear();
}

void GRPWIDGETPAGE::DeleteRoot()
{
  KMUTEXLOCK hold(mutex);
  // Every widget and node belongs to the old tree: forget the lists at once
  // rather than searching them once per widget.
  widgets.Resize(0);
  nodes.Resize(0);
  // Earlier notes mean nothing to the emptied lists. While the tree is deleted below, Unlist finds
  // the lists empty and returns without noting anything.
  removed = KFLATMAP<const void*, bool>();
  hovered = nullptr;
  captured = nullptr;
  focused = nullptr;
  deferred.clear();
  if (root)
    root->RemoveObserver(this);
  delete root;
  root = nullptr;
}

//----------------------------------------------------------------------------
// Widgets and nodes
//----------------------------------------------------------------------------
bool GRPWIDGETPAGE::AdoptWidget(GRPWIDGET* widget)
{
  // On false the page neither observes nor lists the widget, and the caller still owns it:
  // CreateWidget keeps it in a unique_ptr until this returns true.
  if (!widget)
    return false;
  widget->SetPage(this);
  // What went leaves first: a new widget may have a gone one's address.
  Settle();
  // Watched and listed, or neither.
  if (!KNOMEMORY::Run([&] { return widget->AddObserver(this); }, [] { return false; }))
    return false;
  return GRPOBSERVING::ListedOrUndone([&] { return widgets.Add(widget); }, [&] { widget->RemoveObserver(this); });
}

// The root is refused; DeleteRoot is the way to delete it. The widget leaves its parent's children
// before it is deleted, so no later walk of the tree meets a pointer to it.
void GRPWIDGETPAGE::RemoveWidget(GRPWIDGET* widget)
{
  KMUTEXLOCK hold(mutex);
  if (!widget || widget == root)
    return;
  widget->ClearForDeletion();
  ForgetHovered(widget);
  if (GRPWIDGET* parent = widget->GetParent())
  {
    std::vector<GRPWIDGET*>* siblings = parent->GetChildren();
    siblings->erase(std::remove(siblings->begin(), siblings->end(), widget), siblings->end());
    parent->ChildrenChanged();
  }
  delete widget;
}

namespace
{
// Noted to leave the list at its next settling (searched out now when there
// is no memory to note it).
template <typename T>
void Unlist(KVECTOR<T*>& list, T* item, bool widget, KFLATMAP<const void*, bool>& removed)
{
  if (!list.size)
    return;
  // The flag tells Settle which list the address belongs to, true for widgets and false for nodes.
  // Noting costs one map entry instead of a search, which counts when a whole subtree goes.
  if (KNOMEMORY::Run([&] { return removed.Emplace(item, widget).first != nullptr; }, [] { return false; }))
    return;
  list.Delete(item);
}

// Keeps the entries not removed, in their order.
template <typename T>
void Shrink(KVECTOR<T*>& list, const KFLATMAP<const void*, bool>& removed)
{
  // kept is both the next place to write and the new size. From A B C D with B and C removed, A
  // stays at 0, D moves to 1 and kept ends at 2.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < list.size; i++)
    if (!removed.Find(list.data[i]))
      list.data[kept++] = list.data[i];
  // The places past the new size are cleared, so no pointer to a gone item stays in the storage.
  for (uint32_t i = kept; i < list.size; i++)
    list.data[i] = nullptr;
  list.size = kept;
}

// Up to this many noted entries are searched out one by one.
const size_t FEW_REMOVED = 8;
} // namespace

void GRPWIDGETPAGE::EndRemovals()
{
  // While the count is above 0 Settle does nothing, so removals can nest. The test keeps a surplus
  // call from taking the count below 0.
  if (removing)
    removing--;
}

void GRPWIDGETPAGE::Settle()
{
  if (removing || removed.Empty())
    return;
  // Up to 8 notes cost a list search each; from 9 on, one pass over both lists with a map lookup
  // per entry does the work.
  if (removed.Size() <= FEW_REMOVED)
    removed.ForAll([this](const void* item, bool widget) {
      if (widget)
        widgets.Delete((GRPWIDGET*)item);
      else
        nodes.Delete((GRPNODE*)item);
    });
  else
  {
    Shrink(widgets, removed);
    Shrink(nodes, removed);
  }
  // The notes must go once they are applied: an old address left here would take out a new item
  // that happens to get it.
  removed = KFLATMAP<const void*, bool>();
}

KVECTOR<GRPWIDGET*>* GRPWIDGETPAGE::GetWidgets()
{
  // Without this the caller could see entries that were noted as gone and may be deleted already.
  Settle();
  return &widgets;
}

KVECTOR<GRPNODE*>* GRPWIDGETPAGE::GetNodes()
{
  Settle();
  return &nodes;
}

// Drops what the page itself holds on the widget: its watch, its list entry, the hover, the
// capture and the focus. The list entry may only be noted here and stay until Settle.
void GRPWIDGETPAGE::ForgetWidget(GRPWIDGET* widget)
{
  widget->RemoveObserver(this);
  Unlist(widgets, widget, true, removed);
  ForgetHovered(widget);
  if (captured == widget)
    captured = nullptr;
  if (focused == widget)
    focused = nullptr;
}

// Clears the focus together with the hover, but leaves the capture, which ForgetWidget clears
// itself.
void GRPWIDGETPAGE::ForgetHovered(GRPWIDGET* widget)
{
  if (hovered == widget)
    hovered = nullptr;
  if (focused == widget)
    focused = nullptr;
}

GRPNODE* GRPWIDGETPAGE::NewNode()
{
  // A list that cannot grow (std::bad_alloc) takes the node with it.
  std::unique_ptr<GRPNODE> node(new (std::nothrow) GRPNODE());
  if (!node)
    return nullptr;
  node->UpdateGeometricTransform();
  // The new node may have the address of a noted one. If that note were applied after the Add, the
  // new node would be taken off the list.
  Settle();
  nodes.Add(node.get());
  return node.release();
}

void GRPWIDGETPAGE::RemoveNode(GRPNODE* node)
{
  if (node)
    Unlist(nodes, node, false, removed);
}

GRPWIDGET* GRPWIDGETPAGE::CreateWidget(const GRPSTRING& tag, const GRPSTRING& type, const GRPSTRING& widgetId,
                                       const GRPSTRING& classText, const std::string& style, const GRPSTRING& text)
{
  // The widget is this function's until adopted (a refused throwing new
  // leaves nothing of it).
  std::unique_ptr<GRPWIDGET> widget(factory->CreateWidget(tag, type));
  if (!widget)
    return LeftOut(tag, widgetId, text);
  widget->SetPage(this);
  widget->SetTag(tag);
  widget->SetClass(classText);
  widget->SetName(widgetId.IsEmpty() ? tag : widgetId);
  // A factory may return a widget that already has a node. That node leaves the scene and the
  // page's list before it is deleted, and a node of this page takes its place.
  if (GRPNODE* old = widget->GetNode())
  {
    GRPSCENE* scene = GetScene();
    if (scene)
      scene->RemoveNode(old);
    RemoveNode(old);
    delete old;
  }
  GRPNODE* node = NewNode();
  if (!node)
    return LeftOut(tag, widgetId, text);
  widget->SetNode(node);
  GRPSTRING nodeName(tag);
  nodeName.Add(u" ");
  nodeName.Add(classText);
  nodeName.Add(u" ");
  nodeName.Add(widgetId);
  node->SetName(nodeName);
  RematchStyles(widget.get());
  // RematchStyles has just cleared this mark. Set again, it leaves the widget due for another
  // match after the caller has put it into the tree.
  widget->SetClassesChanged(true);
  sheet->ParseDeclarations(widget->GetInlineStyle(), style);
  if (!text.IsEmpty())
  {
    // The caller's text is const, so the entities are decoded in a copy.
    GRPSTRING decoded(text);
    DecodeEntities(decoded);
    widget->SetText(decoded);
  }
  if (!AdoptWidget(widget.get()))
    return LeftOut(tag, widgetId, text);
  return widget.release();
}

void GRPWIDGETPAGE::RematchStyles(GRPWIDGET* widget)
{
  // The candidate list is rebuilt from nothing, never patched, so a rule that no longer matches
  // cannot linger in it.
  widget->SetClassTokens();
  std::vector<GRPWIDGETSTYLECLASS*>* candidates = widget->GetStyleClasses();
  // A widget the last of its rules left is styled again without them.
  bool had = !candidates->empty();
  candidates->clear();
  styleIndex.Match(styleLists, widget, *candidates);
  // Two rules before and none now still marks the widget, while none before and none now leaves it
  // alone and saves the styling.
  if (had || !candidates->empty())
    widget->SetDirty(GRPWIDGET_DIRTY_STYLES);
  widget->SetClassesChanged(false);
}

// Null for a null widget, for one without a parent and for a first child. The siblings are
// searched one by one.
GRPWIDGET* GRPWIDGETPAGE::GetPreviousSibling(GRPWIDGET* widget)
{
  GRPWIDGET* parent = widget ? widget->GetParent() : nullptr;
  if (!parent)
    return nullptr;
  std::vector<GRPWIDGET*>* siblings = parent->GetChildren();
  auto at = std::find(siblings->begin(), siblings->end(), widget);
  return at == siblings->end() || at == siblings->begin() ? nullptr : *(at - 1);
}

//----------------------------------------------------------------------------
// Searches
//----------------------------------------------------------------------------
GRPWIDGET* GRPWIDGETPAGE::FindWidget(const GRPSTRING& value)
{
  return root ? root->FindByName(value, root) : nullptr;
}

GRPWIDGET* GRPWIDGETPAGE::FindWidgetByTag(const GRPSTRING& value)
{
  return root ? root->FindByTag(value, root) : nullptr;
}

namespace
{
// Depth first, a widget before its children. It compares the names of the style classes found at
// the last match, so a widget still due for a rematch is judged by its old ones.
GRPWIDGET* FindByStyleClass(GRPWIDGET* widget, const GRPSTRING& value)
{
  for (GRPWIDGETSTYLECLASS* styleClass : *widget->GetStyleClasses())
    if (*styleClass->GetName() == value)
      return widget;
  for (GRPWIDGET* child : *widget->GetChildren())
    if (GRPWIDGET* found = FindByStyleClass(child, value))
      return found;
  return nullptr;
}

GRPWIDGET* HitTestBelow(GRPWIDGET* widget, float x, float y)
{
  GRPNODE* node = widget->GetNode();
  GRPVECTOR at = node ? node->GetWorldPosition() : GRPVECTOR();
  float dx = x - at.x;
  float dy = y - at.y;
  // The edges do not count: a box at x 20 and 100 wide is hit at 20.5 but not at 20 or 120. A miss
  // also ends the search below this widget, so a child reaching out of its parent's box is not
  // found there, unlike in CollectHits.
  if (!widget->IsShown() || !(dx > 0 && dx < widget->GetBox()->width && dy > 0 && dy < widget->GetBox()->height))
    return nullptr;
  // The first child hit wins in list order; zIndex plays no part here.
  for (GRPWIDGET* child : *widget->GetChildren())
    if (GRPWIDGET* found = HitTestBelow(child, x, y))
      return found;
  return widget;
}
} // namespace

GRPWIDGET* GRPWIDGETPAGE::FindWidgetByStyleClass(const GRPSTRING& value)
{
  return root ? FindByStyleClass(root, value) : nullptr;
}

GRPWIDGET* GRPWIDGETPAGE::FindForm()
{
  KMUTEXLOCK hold(mutex);
  // The search follows the order of the flat list, not the tree, so entries noted as gone have to
  // leave it first.
  Settle();
  for (uint32_t i = 0; i < widgets.size; i++)
    if (*widgets.data[i]->GetTag() == u"form")
      return widgets.data[i];
  return nullptr;
}

GRPWIDGET* GRPWIDGETPAGE::HitTest(float x, float y)
{
  return root ? HitTestBelow(root, x, y) : nullptr;
}

//----------------------------------------------------------------------------
// Style lists
//----------------------------------------------------------------------------
GRPWIDGETSTYLELIST* GRPWIDGETPAGE::GetLastStyleList()
{
  // Never returns null: a page without lists gets an empty one, and ParseStyleText and
  // AddStyleClass use the result untested.
  if (styleLists.empty())
    return AppendStyleList(std::make_unique<GRPWIDGETSTYLELIST>());
  return styleLists.back();
}

GRPWIDGETSTYLELIST* GRPWIDGETPAGE::AppendStyleList(std::unique_ptr<GRPWIDGETSTYLELIST> list)
{
  // Released only after push_back: if the vector cannot grow, the unique_ptr still frees the list.
  styleLists.push_back(list.get());
  return list.release();
}

bool GRPWIDGETPAGE::AddStyleSheet(const std::string& text)
{
  // Widgets made before the sheet (the root element) are matched again.
  MarkForRematch();
  return ParseStyleText(text);
}

// Adds the rules to the last list without marking any widget; a caller that needs existing widgets
// matched again goes through AddStyleSheet.
bool GRPWIDGETPAGE::ParseStyleText(const std::string& text)
{
  return sheet->ParseSheet(GetLastStyleList(), text);
}

void GRPWIDGETPAGE::MarkForRematch()
{
  Settle();
  for (uint32_t i = 0; i < widgets.size; i++)
    widgets.data[i]->SetClassesChanged(true);
}

GRPWIDGETPAGE::STYLEMARK GRPWIDGETPAGE::MarkStyles() const
{
  // A mark is two counts. Two lists, the last with 10 classes, give {2, 10}; a page without lists
  // gives {0, 0}.
  return {styleLists.size(), styleLists.empty() ? 0u : styleLists.back()->GetClasses()->size};
}

bool GRPWIDGETPAGE::HasStylesSince(const STYLEMARK& mark) const
{
  // After the mark {2, 10}, a third list or an eleventh class in the second list counts as new.
  // Classes added to an earlier list would not be noticed, but GetLastStyleList always gives the
  // last one.
  return styleLists.size() != mark.lists ||
         (mark.lists && styleLists[mark.lists - 1]->GetClasses()->size != mark.classes);
}

void GRPWIDGETPAGE::TakeBackStyles(const STYLEMARK& mark)
{
  if (!HasStylesSince(mark))
    return;
  // The index is cleared before the lists and classes go, the same order as in DeleteStyleLists.
  styleIndex.Clear();
  while (styleLists.size() > mark.lists)
  {
    delete styleLists.back();
    styleLists.pop_back();
  }
  // With the later lists gone, the list that was last at the mark is cut back to its old count,
  // for {2, 10} to its first 10 classes. The mark must be from this page, with none of its lists
  // deleted since, as the index is not checked.
  if (mark.lists)
    styleLists[mark.lists - 1]->TakeBackFrom(mark.classes);
}

void GRPWIDGETPAGE::AddStyleList(GRPWIDGETSTYLELIST* list)
{
  // The page owns the list from here on, and it is freed even when the vector cannot grow. Null is
  // ignored.
  if (list)
    AppendStyleList(std::unique_ptr<GRPWIDGETSTYLELIST>(list));
}

GRPWIDGETSTYLELIST* GRPWIDGETPAGE::GetStyleList(size_t index)
{
  return index < styleLists.size() ? styleLists[index] : nullptr;
}

bool GRPWIDGETPAGE::AddStyleClass(GRPWIDGETSTYLECLASS* styleClass)
{
  return GetLastStyleList()->AddClass(styleClass);
}

//----------------------------------------------------------------------------
// Events
//----------------------------------------------------------------------------
bool GRPWIDGETPAGE::OnNotify(int event, GRPSUBJECT* subject)
{
  // The page's constructor gives the page this same type, so the cast below still has to show that
  // the subject is a widget.
  if (!subject || subject->GetSubjectType() != 38)
    return false;
  GRPWIDGET* widget = dynamic_cast<GRPWIDGET*>(subject);
  if (!widget)
    return false;
  if (event == GRPSUBJECT_EVENT_DELETED)
  {
    widget->DeleteAllObservers();
    return true;
  }
  KMUTEXLOCK hold(mutex);
  // Events are only queued here, in the order they come, so true means taken and not yet handled.
  pending.push_back({event, widget});
  return true;
}

//----------------------------------------------------------------------------
// Page steps
//----------------------------------------------------------------------------
GRPSCENE* GRPWIDGETPAGE::GetScene() const
{
  return pass ? pass->GetScene() : nullptr;
}

int GRPWIDGETPAGE::ReadText(const GRPSTRING& file, GRPSTRING& text)
{
  GRPSTRING path(PATHMANAGER::GetInstance()->GetPath(u"graphics"));
  path.Add(file);
  // The file object goes however the read ends (a refused text among them).
  std::unique_ptr<GRPFILE> handle(MOPRA::FACTORY::GetInstance()->CreateFile());
  if (!handle)
  {
    KLOGSINK::Log("GRPWIDGETPAGE::Load", 4, "%ls: no memory for its file object", file.Get());
    return GRPWIDGETPAGE_LOAD_UNREADABLE;
  }
  if (handle->Open(path.Get(), 0) != 0)
  {
    KLOGSINK::Log("GRPWIDGETPAGE::Load", 4, "%ls: cannot open the file", file.Get());
    return GRPWIDGETPAGE_LOAD_UNREADABLE;
  }
  uint32_t size = handle->QuerySize();
  // Checked before ReadAll, so a file above the limit is never read into memory.
  if (size > KREADERLIMITS::HTML_MAX_PAGE_BYTES)
  {
    KLOGSINK::Log("GRPWIDGETPAGE::Load", 4, "%ls: %u bytes, above the page limit", file.Get(), size);
    return GRPWIDGETPAGE_LOAD_NOELEMENT;
  }
  uint32_t read = handle->ReadAll();
  const uint8_t* bytes = handle->GetBuffer();
  // An empty file is no failure: it needs no buffer and gives an empty text with the result DONE.
  if (size > 0 && (read != size || !bytes))
  {
    KLOGSINK::Log("GRPWIDGETPAGE::Load", 4, "%ls: cannot read the file", file.Get());
    return GRPWIDGETPAGE_LOAD_NOELEMENT;
  }
  // One character per byte, no code-page conversion; a byte-order mark is
  // not text.
  uint32_t mark = (uint32_t)KBYTEORDERMARK::Length(bytes, size);
  // The mark is cut from both the start and the length: a mark of 3 bytes in a file of 103 leaves
  // 100 characters.
  text.Set((const char*)bytes + mark, size - mark);
  handle->Close();
  return GRPWIDGETPAGE_LOAD_DONE;
}

int GRPWIDGETPAGE::ReadFile(const GRPSTRING& file)
{
  int result = ReadText(file, pageText);
  // The whole text is lowered, contents and attribute values included, so tags can be compared
  // with lower-case literals such as FindForm's.
  if (result == GRPWIDGETPAGE_LOAD_DONE)
    pageText.ToLowerCase();
  return result;
}

int GRPWIDGETPAGE::SetHTML(const GRPSTRING& value)
{
  KMUTEXLOCK hold(mutex);
  // Makes the next Open load again, whether or not the text can be stored below.
  loaded = false;
  // Refused (a throwing new), the page has no text: one line.
  try
  {
    pageText = value;
  }
  catch (const std::bad_alloc&)
  {
    pageText = GRPSTRING();
    KLOGSINK::Log("GRPWIDGETPAGE::SetHTML", 4, "%ls: no memory for the page's text",
                  fileName.IsEmpty() ? u"(text)" : fileName.Get());
    return GRPWIDGETPAGE_LOAD_NOELEMENT;
  }
  pageText.ToLowerCase();
  return 0;
}

int GRPWIDGETPAGE::Reload()
{
  loaded = false;
  // A text given through SetHTML is dropped here too.
  pageText.Set(u"");
  nameGroups.clear();
  return Load();
}

bool GRPWIDGETPAGE::MakeRoot(const GRPSTRING& tag)
{
  DeleteRoot();
  root = CreateWidget(tag, GRPSTRING(), GRPSTRING(), tag, std::string(), GRPSTRING());
  // The old tree is gone by now, so a failure leaves the page without a root; Draw, UpdateTree,
  // UpdatePointer and the searches test for that.
  if (!root)
    return false;
  root->SetRoot(root);
  GRPSCENE* scene = GetScene();
  GRPSCREEN* screen = scene ? scene->GetScreen() : nullptr;
  float width = screen ? (float)screen->GetWidth() : 0.0f;
  float height = screen ? (float)screen->GetHeight() : 0.0f;
  root->GetBox()->width = width;
  root->GetBox()->height = height;
  // FollowScreen later compares properties 1 and 2 with the screen and writes the same four, so
  // both places must agree. Made without a screen, the root is 0 by 0 and takes its size at the
  // first draw that has one.
  root->SetStyleValue(5, width, 5);
  root->SetStyleValue(6, height, 5);
  root->SetStyleValue(1, width, 5);
  root->SetStyleValue(2, height, 5);
  root->SetPage(this);
  root->ApplyStyles();
  return true;
}

void GRPWIDGETPAGE::Open()
{
  closeRequested = false;
  // A page still marked as loaded keeps its tree when opened again, and only its states are reset.
  if (!loaded)
    Load();
  ResetStates();
  captured = nullptr;
  if (pass)
    pass->NotifyObservers(65, this);
}

void GRPWIDGETPAGE::ResetStates()
{
  closeRequested = false;
  Settle();
  for (uint32_t i = 0; i < widgets.size; i++)
  {
    GRPWIDGET* widget = widgets.data[i];
    // Active widgets go back to normal and disabled ones are left alone. Another enabled widget
    // takes its initial state only if that is 0 or a rule exists for it. All of it is silent, so
    // opening a page sends no state events.
    if (widget->GetState() == GRPWIDGET_STATE_ACTIVE)
      widget->SetStateSilently(GRPWIDGET_STATE_NORMAL);
    else if (widget->GetState() != GRPWIDGET_STATE_DISABLED && widget->IsEnabledFlag())
    {
      int initial = widget->GetInitialState();
      if (initial == 0 || widget->HasStateRule(initial))
        widget->SetStateSilently(initial);
    }
  }
  // A second pass, because the first may still set the state of any widget. The first enabled one
  // with a focus rule in list order gets the focus, and the break keeps it to one.
  for (uint32_t i = 0; i < widgets.size; i++)
  {
    GRPWIDGET* widget = widgets.data[i];
    if (widget->HasStateRule(GRPWIDGET_STATE_FOCUS) && widget->IsEnabled())
    {
      widget->SetStateSilently(GRPWIDGET_STATE_FOCUS);
      focused = widget;
      break;
    }
  }
}

void GRPWIDGETPAGE::Closed()
{
  if (pass)
    pass->NotifyObservers(66, this);
  captured = nullptr;
  closeRequested = false;
}

void GRPWIDGETPAGE::FollowScreen()
{
  // The caller has made sure there is a root; only the scene and the screen may be missing here.
  GRPSCENE* scene = GetScene();
  GRPSCREEN* screen = scene ? scene->GetScreen() : nullptr;
  if (!screen)
    return;
  const float size[2] = {(float)screen->GetWidth(), (float)screen->GetHeight()};
  // The root's properties 1 and 2 hold the screen size it was made at.
  if (root->GetStyleValue(1) == size[0] && root->GetStyleValue(2) == size[1])
    return;
  for (int i = 0; i < 2; i++)
  {
    root->SetStyleValue(1 + i, size[i], 5);
    root->SetStyleValue(5 + i, size[i], 5);
  }
  root->GetBox()->width = size[0];
  root->GetBox()->height = size[1];
  std::vector<GRPWIDGET*> left = {root};
  while (!left.empty())
  {
    GRPWIDGET* widget = left.back();
    left.pop_back();
    widget->ApplyStyles();
    // What a box draws follows the view's size (a block's width is the
    // room it is in): built again as in the first frame.
    widget->Resized();
    // Pushed last to first, so the first child is taken next: of A B C, A comes off the stack
    // first. A parent is thus always styled before its children, which take their room from it.
    left.insert(left.end(), widget->GetChildren()->rbegin(), widget->GetChildren()->rend());
  }
}

namespace
{
// Rounds of the update cycle a frame allows for each widget of the page,
// many times what a page that settles takes; one once the page was found
// not to settle.
const size_t UPDATE_ROUNDS_PER_WIDGET = 64;
} // namespace

size_t GRPWIDGETPAGE::UpdateRoundsAllowed() const
{
  // A page of 10 widgets gets 64 * 11 = 704 rounds, and 11 once it was found not to settle. The 1
  // added keeps the allowance above 0 for an empty list.
  return (unsettledTold ? 1 : UPDATE_ROUNDS_PER_WIDGET) * (widgets.size + 1);
}

void GRPWIDGETPAGE::UpdateTree()
{
  if (!root)
    return;
  updateRounds = 0;
  root->Update();
  // TakeUpdateRound counts refused rounds as well, so a total above the allowance means that at
  // least one was refused. The page is logged once and has the small allowance from then on.
  if (updateRounds <= UpdateRoundsAllowed() || unsettledTold)
    return;
  unsettledTold = true;
  KLOGSINK::Log("GRPWIDGETPAGE::UpdateTree", 4, "page \"%ls\": the layout does not settle; drawn as it stands",
                fileName.Get() ? fileName.Get() : u"");
}

bool GRPWIDGETPAGE::TakeUpdateRound()
{
  // With 704 rounds allowed, call 704 still returns true and call 705 returns false.
  return ++updateRounds <= UpdateRoundsAllowed();
}

void GRPWIDGETPAGE::Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection)
{
  KMUTEXLOCK hold(mutex);
  if (!root)
    return;
  FollowScreen();
  // The tree first: parts it rebuilds get new nodes, placed below.
  UpdateTree();
  Settle();
  // Two passes: every node is updated before the first world matrix is made, so none is built from
  // a node that is still to be updated.
  for (uint32_t i = 0; i < nodes.size; i++)
    nodes.data[i]->Update();
  for (uint32_t i = 0; i < nodes.size; i++)
    nodes.data[i]->UpdateWorldMatrix();
  deferred.clear();
  drawList.Begin(view, projection, changes);
  root->Draw(view, viewProjection, projection);
  // Widgets put off during the walk are recorded after everything else, so the replay draws them
  // last.
  for (auto& entry : deferred)
    entry.second->DrawContents(view, viewProjection, projection);
  deferred.clear();
  drawList.End();
  GRPSCENE* scene = GetScene();
  GRPSCREEN* screen = scene ? scene->GetScreen() : nullptr;
  float width = 0, height = 0;
  // The picture covers the screen: only a viewport of the screen's size fits.
  bool fits = screen && GRPGL::GetViewportSize(&width, &height) && (int32_t)width == (int32_t)screen->GetWidth() &&
              (int32_t)height == (int32_t)screen->GetHeight();
  // A cache that cannot be used for this frame gives up its picture, so a later frame cannot show
  // an outdated one. If the cache declines to draw, the list is replayed straight to the screen
  // below.
  if (!cacheAllowed || !fits)
    cache.Invalidate();
  else if (cache.Draw(drawList, view, viewProjection, projection, (int32_t)width, (int32_t)height))
    return;
  drawList.Replay(view, viewProjection, projection, false);
}

//----------------------------------------------------------------------------
// Pointer
//----------------------------------------------------------------------------
void GRPWIDGETPAGE::AddPointerDevice(INPDEVICE* device)
{
  // The record keeps only the pointer, which UpdatePointer follows on each call, so the device
  // must outlive its use here. Null is skipped there.
  POINTERDEVICE record = {device, {}};
  pointerDevices.push_back(record);
}

void GRPWIDGETPAGE::CollectHits(GRPWIDGET* widget, float x, float y, std::vector<GRPWIDGET*>& hits)
{
  if (!widget->IsShown())
    return;
  // A widget stands before its children in hits. Children are tested even when their parent was
  // missed, so one reaching out of its box is still found, but a widget not shown hides all below
  // it.
  if (widget->IsInside(x, y))
    hits.push_back(widget);
  for (GRPWIDGET* child : *widget->GetChildren())
    CollectHits(child, x, y, hits);
}

int GRPWIDGETPAGE::HoldEvent(GRPWIDGET* widget, INPBUTTON* button)
{
  float hold = widget->GetStyleValue(116);
  // A value of 0 means the limit 3000. With a limit of 500, a hold time of 501 gives event 56,
  // while exactly 500, or no button, gives 57.
  uint64_t limit = hold == 0 ? 3000 : (uint64_t)hold;
  return button && button->GetHoldTime() > limit ? 56 : 57;
}

// The captured widget keeps the pointer outside its box: a press there is
// event 41, a held button and its release reach it as over it.
void GRPWIDGETPAGE::NotifyCapturedOutside(INPDEVICE* device, int buttonState)
{
  // Event 41 names the page as its subject, the others the device.
  if (buttonState == 2)
    captured->Notify(41, this);
  else if (buttonState == 1)
    captured->Notify(55, device);
  else if (buttonState == 3)
    captured->Notify(HoldEvent(captured, device->GetButton(INPBUTTON::MOUSE_LEFT_BUTTON)), device);
}

bool GRPWIDGETPAGE::UpdatePointer()
{
  KMUTEXLOCK hold(mutex);
  pointerX = 0;
  pointerY = 0;
  bool any = false;
  for (POINTERDEVICE& record : pointerDevices)
  {
    INPCURSOR* cursor = record.device ? record.device->GetCursor(0) : nullptr;
    if (!cursor)
      continue;
    float scale = pass ? pass->GetScale() : 1.0f;
    // The cursor's y grows upward from the window's bottom; page y grows
    // downward from the top, as the client position keeps it.
    pointerX = cursor->GetX() * scale;
    pointerY = cursor->clientPosition.y * scale;
    INPBUTTON* button = record.device->GetButton(INPBUTTON::MOUSE_LEFT_BUTTON);
    int s = button ? button->GetState() : 0;
    std::vector<GRPWIDGET*> hits;
    // While a widget has the capture, only it and what lies below it can be hit.
    GRPWIDGET* start = captured ? captured : root;
    if (start)
      CollectHits(start, pointerX, pointerY, hits);
    if (captured && hits.empty())
      NotifyCapturedOutside(record.device, s);
    for (uint32_t i = 0; Settled(i); i++)
    {
      GRPWIDGET* widget = widgets.data[i];
      // Widgets the pointer has left get event 51 before any widget gets 52 for this device. The
      // flag is cleared before the call, so a handler already sees the pointer as outside.
      if (widget->IsPointerInside() && std::find(hits.begin(), hits.end(), widget) == hits.end())
      {
        widget->SetPointerInside(false);
        widget->Notify(51, this);
      }
    }
    if (hits.empty())
      continue;
    any = true;
    // Sorts by zIndex with the topmost last. Only a strictly smaller neighbour is swapped, so
    // equals keep their tree order with children above parents: A 0, B 5, C 0 becomes A, C, B.
    for (size_t round = 0; round + 1 < hits.size(); round++)
      for (size_t i = 0; i + 1 < hits.size() - round; i++)
        if (hits[i + 1]->zIndex < hits[i]->zIndex)
          std::swap(hits[i], hits[i + 1]);
    hovered = hits.back();
    // Runs from the topmost widget down; testing i before lowering it ends the loop at 0 without
    // wrapping.
    for (size_t i = hits.size(); i-- > 0;)
    {
      GRPWIDGET* widget = hits[i];
      if (!widget->IsVisible())
        continue;
      // The pointer events name the device as their subject.
      INPDEVICE* device = record.device;
      // Read before the events, as event 50 goes only to a widget the pointer was in already:
      // entering with the button up sends 52 alone, and the next update sends 50.
      bool wasInside = widget->IsPointerInside();
      if (!wasInside)
        widget->Notify(52, device);
      bool stop = false;
      if (s == 0 && wasInside)
        widget->Notify(50, device);
      else if (s == 1)
        widget->Notify(55, device);
      else if (s == 2)
        stop = widget->Notify(53, device);
      else if (s == 3)
        widget->Notify(HoldEvent(widget, button), device);
      // Only event 53 can end the walk: a widget returning true for it keeps the press from the
      // widgets beneath. The other events reach every visible widget hit.
      if (stop)
        break;
      widget->SetPointerInside(true);
    }
  }
  return any;
}
