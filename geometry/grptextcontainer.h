#ifndef MOPRA_GEOMETRY_GRPTEXTCONTAINER_H
#define MOPRA_GEOMETRY_GRPTEXTCONTAINER_H

#include <cstdint>

#include "foundation/grpbb.h"
#include "foundation/grpstring.h"
#include "geometry/grparrayaligntool.h"
#include "graphics/grpanimatable.h"
#include "graphics/grpmaterialattributes.h"

class GRPELEMENT;
class GRPFONT;
class GRPOBJECT;
class GRPOBSERVER;
class GRPSCENE;
class GRPSUBJECT;
class KMUTEX;

const int32_t GRPTEXTCONTAINER_NAMED_TYPE = 20;

// What a piece of 3D text needs: the text, the number format that shows a
// value written on channel 22, the font, alignment, an optional wrap box,
// the layout tool and a re-entrant mutex. Every text change goes through
// Rebuild, which the text element and the text box implement.
//
// Text from files is never used as a format: callers show it through
// SetText (the text as the argument of "%ls"). A number format is accepted
// only when it reads exactly one number.
class GRPTEXTCONTAINER : public GRPANIMATABLE
{
public:
  GRPTEXTCONTAINER();
  ~GRPTEXTCONTAINER() override;
  GRPTEXTCONTAINER(const GRPTEXTCONTAINER&) = delete;
  GRPTEXTCONTAINER& operator=(const GRPTEXTCONTAINER&) = delete;

  virtual bool Rebuild(bool merge) = 0;
  virtual bool DeleteGlyphs() = 0;
  // Channel 22 shows the value in the number format and rebuilds when the
  // text changed; other channels are passed on (PassOn). A value that
  // arrives while an operation of this text runs is dropped.
  bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                        double base) override;

  // Formats the arguments (the format comes from code); a changed text is
  // taken and rebuilt. True, or false (one line) when memory is refused: the
  // text then shows as it was, or nothing.
  bool SetTextFormat(const char16_t* format, ...);
  bool SetTextFormatNarrow(const char* format, ...);
  // The text shown as it stands.
  bool SetText(const char16_t* text);
  // False (format kept, one log line) unless the format holds exactly one
  // conversion %[flags][width][.precision] with d, i, f, e or g ("%%" may
  // appear besides).
  bool SetNumberFormat(const char16_t* format);
  // The conversion letter of a valid number format, else 0.
  static char16_t GetNumberConversion(const char16_t* format);
  // The value in the number format (at most GRPSTRING::FORMAT_LIMIT units).
  bool FormatValue(double value, GRPSTRING& out) const;

  // The font is watched: once it goes the text forgets it, and a rebuild
  // then draws nothing and answers false with one line (the glyphs drawn
  // before stay until then). Without memory to watch it the font is
  // refused: false, one line, no font.
  bool SetFont(GRPFONT* value);
  GRPFONT* GetFont() const { return font; }
  void SetAlignment(int32_t value) { alignment = value; }
  int32_t GetAlignment() const { return alignment; }
  void SetDirection(int32_t value) { direction = value; }
  int32_t GetDirection() const { return direction; }
  void SetWrapBox(GRPBB* box) { wrapBox = box; }
  GRPBB* GetWrapBox() const { return wrapBox; }
  void SetLayoutFlags(uint32_t value);
  uint32_t GetLayoutFlags() const { return layoutFlags; }
  GRPSTRING* GetText() { return &text; }
  GRPSTRING* GetNumberFormat() { return &numberFormat; }
  GRPARRAYALIGNTOOL* GetAlignTool() { return &alignTool; }
  double GetValue() const { return value; }
  float GetLineHeight() const { return lineHeight; }
  void SetSpare(float v) { spare = v; }
  float GetSpare() const { return spare; }
  GRPMATERIALATTRIBUTES* GetTextAttributes() { return &attributes; }
  KMUTEX* GetMutex() const { return mutex; }
  bool IsReady() const { return ready; }

  int32_t GetGlyphIndex(uint32_t character);
  // The glyph's element from the font's cache, built on a miss; null when
  // the font cannot build it.
  GRPELEMENT* GetGlyphElement(uint32_t character);

protected:
  // While it lives the text is busy (not ready): a value that arrives
  // meanwhile is dropped. Ready again however the work ends.
  class BUSY
  {
  public:
    explicit BUSY(bool& readyFlag) : ready(readyFlag) { ready = false; }
    ~BUSY() { ready = true; }
    BUSY(const BUSY&) = delete;
    BUSY& operator=(const BUSY&) = delete;

  private:
    bool& ready;
  };

  // The glyph caches of the fonts are shared by every text of the process
  // (the loader thread makes texts too): the object builder's mutex guards
  // them while glyphs are looked up, shared and released.
  static KMUTEX* GetGlyphLock();
  // The glyph element of the text's character at unit at (a surrogate pair
  // is one character) and its kerning with the next; at moves past it.
  // Null when the character has no glyph.
  GRPELEMENT* NextGlyph(uint32_t& at, float& kerning);
  // After a value on channel 22 was shown; false when it could not be
  // (the value is then not taken as shown).
  virtual bool ValueShown(double shown) = 0;
  // A value of another channel.
  virtual void PassOn(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                      double base) = 0;
  // Alignment word and axis of the layout tool from alignment and direction.
  void SetUpAlignTool();
  // Takes a changed text and rebuilds; false (one line) when either is
  // refused memory.
  bool TakeText(const char16_t* result);
  // Channel 22: the value as text; true when it differs from the shown one
  // (which it then becomes). Refused memory (std::bad_alloc) changes
  // neither.
  bool TakeValueText(double newValue);
  // The observer that watches the font (the element or the box itself).
  virtual GRPOBSERVER* FontWatcher() = 0;
  // True (the font forgotten, under the text's mutex) when the event is
  // the end of the font.
  bool FontGone(int event, GRPSUBJECT* subject);
  // True when the font went since it was set; then one line.
  bool LostFont(const char* source) const;
  // The one line of an update refused memory; false.
  bool Refused(const char* source);
  // Deletes the placed elements with nothing to draw (blanks), which the
  // merge cannot take; true when some were left.
  static bool DropBlanks(GRPOBJECT* layout);
  // The metric slots of a glyph of a text; kerning to the next character.
  void CopyGlyphMetrics(const GRPELEMENT* glyph, GRPELEMENT* target, float kerning) const;

  GRPSTRING shownValueText;
  float spare = 0.0f;
  GRPSTRING numberFormat;
  GRPARRAYALIGNTOOL alignTool;
  GRPSCENE* scene = nullptr;
  int32_t alignment = 1;
  int32_t direction = 0;
  uint32_t layoutFlags = 0;
  GRPFONT* font = nullptr;
  bool fontLost = false;
  GRPSTRING text;
  bool ready = true;
  double value = 0.0;
  KMUTEX* mutex = nullptr;
  float lineHeight = 0.0f;
  GRPBB* wrapBox = nullptr;
  GRPMATERIALATTRIBUTES attributes;
};

#endif
