#ifndef MOPRA_UI_GRPWIDGET_H
#define MOPRA_UI_GRPWIDGET_H

#include <array>
#include <cmath> // NAN
#include <cstdint>
#include <map>
#include <memory> // unique_ptr
#include <string>
#include <vector>

#include "foundation/grpcolor.h"
#include "foundation/grppoint.h"
#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "foundation/grpobserver.h"
#include "foundation/grpvector.h"
#include "foundation/kvector.h"
#include "graphics/grpanimatable.h"
#include "graphics/grpdrawable.h"
#include "ui/grpwidgetruled.h"
#include "ui/grpwidgetstyleclass.h"

class GRPELEMENT;
class GRPFONT;
class GRPMATERIAL;
class GRPNODE;
class GRPTEXTURE;
class GRPWIDGETALIGNER;
class GRPWIDGETPAGE;

const int GRPSUBJECT_TYPE_WIDGET = 38;
const int GRPWIDGET_EVENT_CLICK = 37;
const int GRPWIDGET_EVENT_ANIMATIONFINISHED = 49;

// Work that Update still has to do.
enum GRPWIDGET_DIRTY : uint32_t
{
  GRPWIDGET_DIRTY_BUILDBORDER = 0x1,
  GRPWIDGET_DIRTY_BUILDBACKGROUND = 0x2,
  GRPWIDGET_DIRTY_BUILDCONTENT = 0x4,
  GRPWIDGET_DIRTY_BUILDTEXT = 0x8,
  GRPWIDGET_DIRTY_BUILDTEXT2 = 0x10,
  GRPWIDGET_DIRTY_STYLES = 0x20,
  GRPWIDGET_DIRTY_LAYOUT = 0x40,
  GRPWIDGET_DIRTY_UPDATETEXT = 0x80,
  GRPWIDGET_DIRTY_UPDATEBACKGROUND = 0x100,
  GRPWIDGET_DIRTY_UPDATEBORDER = 0x200,
  GRPWIDGET_DIRTY_UPDATECONTENT = 0x400,
  GRPWIDGET_DIRTY_BUILDBOXSHADOW = 0x800,
  GRPWIDGET_DIRTY_UPDATEBOXSHADOW = 0x1000,
  GRPWIDGET_DIRTY_BUILDTEXTSHADOW = 0x2000,
  GRPWIDGET_DIRTY_UPDATETEXTSHADOW = 0x4000,
  GRPWIDGET_DIRTY_BUILDOUTLINE = 0x8000,
  GRPWIDGET_DIRTY_UPDATEOUTLINE = 0x10000,
  GRPWIDGET_DIRTY_ALIGNERS = 0x20000,
};

// Interaction states; one is held at a time.
enum GRPWIDGET_STATE
{
  GRPWIDGET_STATE_NORMAL = 0,
  GRPWIDGET_STATE_HOVER = 1,
  GRPWIDGET_STATE_ACTIVE = 2,
  GRPWIDGET_STATE_HOLD = 4,
  GRPWIDGET_STATE_VISITED = 8,
  GRPWIDGET_STATE_FOCUS = 16,
  GRPWIDGET_STATE_CHECKED = 32,
  GRPWIDGET_STATE_DISABLED = 128,
  GRPWIDGET_STATE_DRAG = 256,
};

// The layout record: laid-out size, margins, paddings, border widths (pixels).
struct GRPWIDGETBOX
{
  float width = 0, height = 0;
  float marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  float paddingTop = 0, paddingLeft = 0, paddingRight = 0, paddingBottom = 0;
  float borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
};

// One element of a page's widget tree: tag, classes, attributes and text,
// the style values its style classes write, a laid-out box, visual parts on
// its own node, an interaction state and its ordered children (owned).
//
// Style values are floats by property id with a unit; 0 means "not set":
// inherited properties then come from the parent, and a percentage is taken
// of the parent's value of the property's percent reference. A length or
// flag word stored as 0 (a declared "0px", a width set to nothing, a face
// said "normal") is set: 0.
//
// Its member functions by file: grpwidget.cpp life, the update cycle, text,
// geometry, parts and drawing; grpwidgetstyling.cpp style values, classes
// and styles applied; grpwidgetlayout.cpp the box, words and aligners;
// grpwidgettree.cpp children, parent and searches; grpwidgetstate.cpp
// states, pointer, keys and commands.
class GRPWIDGET : public GRPDRAWABLE, public GRPSUBJECT, public GRPOBSERVER, public GRPANIMATABLE
{
public:
  GRPWIDGET();
  ~GRPWIDGET() override;

  //--- drawable
  GRPSHADERPROGRAM* GetProgram() override { return nullptr; }
  void SetProgram(GRPSHADERPROGRAM* program) override {}
  void ComputeMatrices(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection) override {}
  bool Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection) override;
  bool DrawPass(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection,
                GRPSHADERPROGRAM* overrideProgram) override
  {
    return false;
  }

  //--- subject, observer, animatable
  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;
  // The channel is a property id; the value is cut toward zero (unit 5).
  bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                        double base) override;

  //--- style values
  float GetStyleValue(int property);
  int GetStyleUnit(int property);
  bool HasStyleValue(int property);
  // A rule of the page or the style attribute gives the widget a background
  // (the default sheet's do not count).
  bool DeclaresBackground();
  bool SetStyleValue(int property, float value, int unit);
  // The widget's own value and unit of the property go (inherited again).
  void RemoveStyleValue(int property);
  // The widget's own value and unit (0 when none), without inheritance.
  float GetOwnStyleValue(int property) const;
  int GetOwnStyleUnit(int property) const;
  // Its own value counts at 0 too: a length (pixels, percent, vh, vw) or a
  // flag word; keywords and the values the engine keeps count when not 0.
  bool HasOwnZero(int property) const;
  // A value stored by the widget itself (0 included).
  bool HasOwnStyleValue(int property) const;
  // The face's flags, each inherited on its own: 1 bold, 2 italic.
  int GetFontStyle();
  virtual void UpdateWidth();
  virtual void UpdateHeight();
  // The box's size changed: its parts are built again at that size and
  // the parent lays it out again.
  void Resized();
  void SetWidth(float pixels);
  void SetHeight(float pixels);
  GRPWIDGETBOX* GetBox() { return &box; }

  //--- layout
  // Margins, width and borders (height likewise).
  float GetOuterWidth() const;
  float GetOuterHeight() const;
  // Width of the background, border and click area: a block's is at least
  // its "width" (inherited when not its own), other widgets keep their box's.
  float GetDrawnWidth();
  // The room for the blank before it on a line: a word's own space, the
  // first word's for a widget written after a blank, else 0.
  float GetBlankBefore();
  // A part colour that lets what is behind show through turns blending on.
  void BlendFor(const GRPCOLOR& colour);
  bool IsAbsolute();
  // "overflow" scroll or hidden.
  bool IsClipping();
  bool IsAnonymousWord() const { return GetOwnStyleValue(117) != 0; }
  // The holder of a text run among elements (its children are the words).
  bool IsTextRun() { return !IsAnonymousWord() && tag == u"anonymous_text"; }
  float GetScrollY() const { return scroll.y; }
  // The node at (x, y, z) relative to the parent, updated, visible unless
  // "visibility" reads hidden.
  void PlaceNode(float x, float y, float z);
  // Grow to fit content, passing growth up; true when this widget grew.
  bool GrowWidth(float x);
  bool GrowHeight(float y);
  // A height the page gave (a declaration, a picture, the program), not one
  // layout made.
  bool DeclaresHeight();
  // A block, inline block, list item or clipping box that declares its
  // height (width) keeps it whatever its content needs; tables, their rows
  // and cells grow to what they hold.
  bool KeepsHeight();
  bool KeepsWidth();
  // A block, inline block, list item or clipping box below the page root.
  bool IsSizedBox();
  // Layout's height for a block that declares none: its content's, paddings
  // included; true when it changed.
  bool FitHeight(float pixels);
  // Layout's width for a box another box sizes (a table's cell), grown or
  // narrowed; the style value "width" is kept. True when it changed.
  bool FitWidth(float pixels);
  // The height the children took at the last layout, paddings included
  // (0 before one): what a table cell needs of its row.
  float GetFlowHeight() const { return flowHeight; }
  void SetFlowHeight(float pixels) { flowHeight = pixels; }
  // Widens to the given width (limited to the available width) when wider;
  // asks for relayout of the parent and, with self, of this widget. Back
  // at the width the box had before its layout began, it asks nothing.
  void Widen(float wanted, bool self = true);
  // One anonymous word widget per word of the text.
  void WrapLooseText(const GRPSTRING& value);
  // True when the words under the widget are still those WrapLooseText
  // made of the text, with the white-space and text-indent it had then.
  bool HoldsWordsOf(const GRPSTRING& value);
  // A left (property 102) or right (100) margin declared in percent: of the
  // parent's width, as "width" is, taken again each time the parent lays
  // its children out; NAN makes the margin a plain one again.
  void SetMarginPercent(int property, float percent);
  // "margin: auto": the left margin half of what the parent's content
  // width leaves, taken each time the parent lays its children out.
  void SetMarginAuto() { marginAuto = true; }
  // The margins declared in percent or auto taken of the parent's width now.
  void ResolveMarginPercents();
  std::vector<float>* GetColumnWidths() { return &columnWidths; }
  std::vector<float>* GetRowHeights() { return &rowHeights; }

  //--- tree
  // A new widget on its way into the tree is deleted unless it got a
  // parent (a refused throwing new before AddChild listed it).
  struct UNLISTED
  {
    GRPWIDGET* widget;
    ~UNLISTED();
  };
  virtual void InsertChild(GRPWIDGET* child, GRPWIDGET* after);
  // Room is had and the child's node hung on this widget's first: refused
  // there (std::bad_alloc) the child stays where it was (a new one with no
  // parent); from then on it is this widget's.
  virtual void AddChild(GRPWIDGET* child, GRPWIDGET* after);
  virtual void RemoveChild(GRPWIDGET* child);
  // A child came or went: the children are laid out again and the page's
  // aligners chosen again.
  void ChildrenChanged();
  // Empties the widget (children, text); its observers stay.
  virtual void Clear();
  // Clear on the way to deletion: the observers are dropped first, untold.
  void ClearForDeletion();
  virtual void SortChildren();
  void SetParent(GRPWIDGET* widget);
  GRPWIDGET* GetParent() const { return parent; }
  GRPWIDGET* GetRoot() const { return root; }
  void SetRoot(GRPWIDGET* widget) { root = widget; }
  std::vector<GRPWIDGET*>* GetChildren() { return &children; }
  virtual int GetDepth() const;
  GRPWIDGETPAGE* GetPage() const { return page; }
  void SetPage(GRPWIDGETPAGE* value) { page = value; }
  GRPNODE* GetNode() const { return node; }
  void SetNode(GRPNODE* value) { node = value; }
  virtual GRPNODE* CreateNode();

  //--- update cycle
  // Brings the subtree up to date; false when nothing was dirty.
  bool Update();
  virtual void Restyle();
  virtual void ApplyStyles();
  virtual void InheritStyle();
  virtual void ResetBackgroundScale();
  virtual void Invalidate() { dirty |= GRPWIDGET_DIRTY_LAYOUT; }
  void SelectAligner();
  uint32_t GetDirty() const { return dirty; }
  void SetDirty(uint32_t bits) { dirty |= bits; }
  void ClearDirty(uint32_t bits) { dirty &= ~bits; }
  GRPWIDGETALIGNER* GetAligner() const { return aligner; }
  void SetAligner(GRPWIDGETALIGNER* value) { aligner = value; }

  //--- tag, classes, attributes, text
  virtual void SetTag(const GRPSTRING& text) { tag = text; }
  GRPSTRING* GetTag() { return &tag; }
  virtual void SetClass(const GRPSTRING& text);
  GRPSTRING* GetClassText() { return &classText; }
  // Splits the class text at blanks into the class tokens.
  void SetClassTokens();
  bool HasClassToken(const GRPSTRING& name) const;
  KVECTOR<GRPSTRING*>* GetClassTokens() { return &classTokens; }
  std::vector<GRPWIDGETSTYLECLASS*>* GetStyleClasses() { return &styleClasses; }
  bool AddClass(const GRPSTRING& name);
  bool RemoveClass(const GRPSTRING& name);
  bool HasClass(const GRPSTRING& name) const;
  bool SetClassIfChanged(const GRPSTRING& text);
  bool HaveClassesChanged() const { return classesChanged; }
  void SetClassesChanged(bool value) { classesChanged = value; }
  // True when one of the matched classes requires exactly this state.
  bool HasStateRule(int value) const;
  // The attribute's value; an empty one is entered for an unknown name.
  std::string& GetAttribute(const std::string& name) { return attributes[name]; }
  std::map<std::string, std::string>* GetAttributes() { return &attributes; }
  virtual void ApplyAttributes();
  virtual void SetText(const GRPSTRING& value);
  void SetText(const char* text8);
  virtual void SetTextNow(const char* text8);
  virtual GRPSTRING* GetText() { return &text; }
  GRPSTRING* GetDisplayText() { return &displayText; }
  const char16_t* GetTextChars() { return text.Get(); }
  // The declarations join those of the style attribute, a later value of
  // a property in place of the earlier; a property declared without a value
  // goes, and a text without declarations takes them all away.
  bool SetInlineStyle(const std::string& text8);
  GRPWIDGETSTYLECLASS* GetInlineStyle() { return &inlineStyle; }
  void ResetBorderImage();
  GRPSTRING* GetGroupName() { return &groupName; }
  std::string* GetCommands() { return &commands; }
  bool HasCommands() const { return !commands.empty(); }
  GRPSTRING* GetFontFamily() { return &fontFamily; }

  //--- state
  int GetState() const { return state; }
  bool IsState(int value) const { return state == value; }
  // Takes the state when a matched rule names it (running the state hook:
  // events, commands); true when the widget is in that state afterwards.
  virtual bool SetState(int value);
  // The same without the hook.
  bool SetStateSilently(int value);
  // Takes the state whatever the rules (marks for restyle, no hook).
  void ForceState(int value);
  void ApplyPointerState(int value, float x, float y);
  bool ToLocal(float x, float y, float& localX, float& localY);
  virtual void BeginDrag();
  virtual void DragMove();
  void Scroll(float dy);
  // The page's focused widget gets the key; false without one.
  bool SendKey(int code);
  // Backspace (8) removes the last character, enter (13) nothing, any
  // other code is appended.
  virtual bool OnKey(int code);
  bool SetVisible(const GRPSTRING& widgetName, bool flag);
  void SetShown(bool flag);
  bool SetEnabled(bool flag);
  bool RunCommands();
  bool RunCommand(const std::string& command);
  bool PlaySound(const GRPSTRING& soundName);
  bool Submit(const GRPSTRING& formName);
  bool ClearForm(const GRPSTRING& formName);
  void ApplyJSON(const std::string& json);
  GRPSTRING* GetFormData() { return &formData; }
  int GetInitialState() const { return initialState; }
  void SetInitialState(int value) { initialState = value; }
  virtual bool IsVisible();
  virtual bool IsEnabled();
  // Displayed, and "display" is neither none (5) nor 1: layout, drawing and
  // the pointer pass it by otherwise.
  bool IsShown();
  void SetDisplayed(bool flag);
  bool IsPointerInside() const { return pointerInside; }
  void SetPointerInside(bool value) { pointerInside = value; }
  bool IsEnabledFlag() const { return enabled; }
  void SetEnabledFlag(bool value) { enabled = value; }
  // Strictly inside the laid-out box placed at the node's world position.
  virtual bool IsInside(float x, float y);
  virtual bool OnActivate() { return true; }
  virtual void EndDrag() { dragMode = 3; }
  int GetDragMode() const { return dragMode; }

  //--- searches
  GRPWIDGET* FindByName(const GRPSTRING& name, GRPWIDGET* start);
  GRPWIDGET* FindByTag(const GRPSTRING& value, GRPWIDGET* start);
  GRPWIDGET* FindByClass(const GRPSTRING& name, GRPWIDGET* start);
  GRPWIDGET* GetForm();

  //--- geometry
  float GetContentWidth();
  float GetContentHeight();
  virtual void GetHalfSize(GRPVECTOR& out);
  virtual void GetCenter(GRPVECTOR& out);
  virtual void GetPosition(GRPVECTOR& out);

  //--- parts and drawing
  virtual bool BuildPart(int part);
  virtual bool UpdatePart(int part);
  virtual bool BuildControlPart() { return true; }
  virtual void SetPartDepth(int part);
  // Own parts, clip, children; what the page's deferred draw calls.
  void DrawContents(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection);
  void DrawSelf(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection);
  virtual void DrawChildren(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection);
  // The overflow scissor in window pixels; true when one was pushed.
  bool PushClip();
  // Into the page's recorded walk, else straight to GL.
  void PopOrPushClip(bool push, int32_t left, int32_t bottom, int32_t right, int32_t top);
  std::map<int, GRPELEMENT*>* GetParts() { return &parts; }
  std::map<int, GRPNODE*>* GetPartNodes() { return &partNodes; }
  // Deletes the part's element and node.
  void RemovePart(int part);
  // The colour of the slot, else the parent's, else opaque white.
  GRPCOLOR GetPartColor(int slot);
  // The first texture's material of the key (1 background, 2 content,
  // 5 border image), or null.
  GRPMATERIAL* GetPartTexture(int key);
  std::map<int, GRPMATERIAL*>* GetPartTextures() { return &partTextures; }
  // The content (else background) picture loads the named file; without
  // either the name goes to the embedded-picture loader.
  void SetPartTexture(const char* name8);
  // The first texture of the part key's material loads the named file.
  void SetPartTextureFrame(int part, const char* name8);
  // A flag word and a value kept for the part while its element exists;
  // nothing in the widget reads them.
  void SetPartFlag(int part, uint32_t value);
  void SetPartMaterialValue(int part, float value);
  uint32_t GetPartFlag(int part) const;
  float GetPartMaterialValue(int part) const;
  std::map<int, GRPCOLOR>* GetPartColors() { return &partColors; }
  bool OwnsContentTexture() const { return ownsContentTexture; }
  void SetOwnsContentTexture(bool value) { ownsContentTexture = value; }
  float backgroundScaleX = 1.0f;
  float backgroundScaleY = 1.0f;
  float backgroundOffsetX = 0.0f;
  float backgroundOffsetY = 0.0f;
  bool useBlending = false;
  int32_t zIndex = 0;
  int32_t wordIndex = 0;
  float spaceWidth = 0.0f;
  // The font and scale a word's text part was built with (null before).
  GRPFONT* textFont = nullptr;
  float textScale = 0.0f;
  // A blank stood before it in the page's text (words always have one).
  bool blankBefore = false;

  //--- diagnostics
  // The address, " > " per level of depth, the style class names.
  virtual void Describe(GRPSTRING& out);
  virtual void DumpTree(GRPWIDGET* widget, int depth, std::string& out);

protected:
  int32_t dragMode = 0;
  GRPVECTOR dragStartPosition;
  GRPVECTOR dragStartOffset;
  bool ownsContentTexture = false;
  GRPPOINT scroll;
  GRPSTRING tag;
  GRPSTRING classText;
  GRPSTRING groupName;
  KVECTOR<GRPSTRING*> classTokens;
  std::vector<GRPWIDGETSTYLECLASS*> styleClasses;
  std::map<int, GRPNODE*> partNodes;
  std::map<int, GRPELEMENT*> parts;
  std::map<int, GRPMATERIAL*> partTextures;
  std::map<int, GRPCOLOR> partColors;
  std::map<int, uint32_t> partFlags;
  std::map<int, float> partValues;
  int32_t state = 0;
  int32_t initialState = 0;
  GRPWIDGETSTYLECLASS inlineStyle;
  // Counts the inline style's changes.
  uint32_t inlineGeneration = 0;
  GRPWIDGET* parent = nullptr;
  GRPWIDGET* root = nullptr;
  GRPNODE* node = nullptr;
  GRPWIDGETBOX box;
  GRPSTRING text;
  uint32_t dirty = 0;
  GRPSTRING displayText;
  // What the words were last made of (see HoldsWordsOf).
  struct WRAPPED
  {
    GRPSTRING text;
    float whiteSpace = 0.0f;
    float indent = 0.0f;
    size_t words = 0;
  };
  std::unique_ptr<WRAPPED> wrapped;
  // What the widget's own values hand down to the widgets below it: its
  // text colour, and the inherited values that place or make their lines.
  struct HANDED
  {
    bool coloured = false;
    GRPCOLOR colour;
    std::array<float, 2> placing{};
    std::array<float, 4> wording{};
  };
  HANDED Handed() const;
  // The text to draw: line ends and tabs as blanks, no leading blanks.
  void ShowText(const GRPSTRING& value);
  // The widget's words made again from its text.
  void Rewrap();
  // Every widget below takes the marks (a changed colour, a changed line),
  // and makes its words again when asked.
  void HandDown(uint32_t marks, bool rewrap);
  // The rules applied, what they no longer give put back first; the keys
  // of what changed (GRPWIDGETRULED).
  std::vector<int> ApplyRules();
  // What a restyle changed is drawn, sized and laid out again.
  void FollowRuleChanges(const std::vector<int>& keys);
  // The widgets below whose size is a percentage of this one's take it
  // again and are laid out again.
  void FollowSize();
  GRPSTRING fontFamily;
  GRPWIDGETALIGNER* aligner = nullptr;
  KVECTOR<int> styleKeys;
  KVECTOR<float> styleValues;
  KVECTOR<int> unitKeys;
  KVECTOR<int> styleUnits;
  GRPSTRING formData;
  GRPWIDGETPAGE* page = nullptr;
  std::vector<float> columnWidths;
  std::vector<float> rowHeights;
  std::map<std::string, std::string> attributes;
  bool pointerInside = false;
  bool enabled = true;
  bool visible = true;
  bool displayed = true;
  // The own height was last written by layout (GrowHeight, FitHeight).
  bool heightFromLayout = false;
  float flowHeight = 0;
  // The left and right margins in percent (see SetMarginPercent).
  float marginPercents[2] = {NAN, NAN};
  bool marginAuto = false;
  // What the matched rules wrote, as it was before they wrote it.
  GRPWIDGETRULED ruled;
  friend class GRPWIDGETRULED;
  bool classesChanged = true;
  std::string commands;
  std::vector<GRPWIDGET*> children;

private:
  // What a percentage of the property is taken of: the parent's value; for
  // a height, that of the nearest ancestor that declares one (a height that
  // follows the content is none), or of the page root.
  float PercentBase(int property);
  // The steps of deletion before the containers go.
  void Release();
  void DeleteClassTokens();
  // The texture takes the pixels of the file in the material library's folder.
  static bool LoadTextureFile(GRPTEXTURE* texture, const char* name8);
  // Takes a child out of the children and deletes it (no lock).
  void DeleteChild(GRPWIDGET* child);
  // A child on its way to deletion: no longer hovered, its own tree gone.
  void Retire(GRPWIDGET* child);
  // What a state change does before the state is taken.
  void StateHook(int value);
  bool OnPress();
  // Inline or block; inline runs among blocks go into anonymous holders.
  GRPWIDGETALIGNER* ChooseFlowAligner();
  void WrapInlineRuns();
  GRPWIDGET* NewHolder();
  // One round of the flagged work of this widget.
  void RunDirtyWork();
  // The aligner run. A box its content sizes starts from the width its
  // own values give, as when it was made, so that it narrows with its
  // content as it widens; narrowed, it is drawn again and its parent lays
  // it out again.
  void LayOut();
  // A block, inline box or table whose width layout makes (not a word,
  // the page root, a box its table sizes, nor a table of a declared width).
  bool FitsContent();
  // The width before any content: its own "width", else 0.
  float BaseWidth();
  // While LayOut runs: the width the box had before (NAN otherwise).
  float widthBeforeLayout = NAN;
  static int FindKey(const KVECTOR<int>& keys, int property);
};

#endif
