/*
 * Turns formatted strings and animated numbers into the text of a 3D label and finds the glyphs
 * that draw it. Formatted text ends in TakeText, an animated number in TakeValueText; both compare
 * with what is held, store a change and lead to Rebuild, which the derived classes supply. When
 * that rebuild fails, the string used for the comparison is emptied, so that asking again is not
 * taken for no change. Refused memory travels as std::bad_alloc up to a KNOMEMORY::Run, which
 * makes it false. Derived rebuilds walk the text with NextGlyph, whose elements come from a cache
 * held by the font.
 */
#include "geometry/grptextcontainer.h"

#include <cstdarg>
#include <new>     // std::bad_alloc
#include <utility> // move
#include <vector>

#include "foundation/kformatter.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "geometry/grpfilettf.h"
#include "geometry/grpfont.h"
#include "geometry/grpobjectbuilder.h"
#include "graphics/grpelement.h"
#include "graphics/grpobserving.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "platform/kmutex.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"

GRPTEXTCONTAINER::GRPTEXTCONTAINER()
{
  type = GRPTEXTCONTAINER_NAMED_TYPE;
  numberFormat.Set(u"%.02f");
  // Set on the tool alone: GetLayoutFlags answers 0 until SetLayoutFlags gives both the same word.
  alignTool.flags = GRPARRAYALIGNTOOL_ADVANCE;
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
}

GRPTEXTCONTAINER::~GRPTEXTCONTAINER()
{
  delete mutex;
}

//---------------------------------------------------------------- font

bool GRPTEXTCONTAINER::SetFont(GRPFONT* value)
{
  KMUTEXLOCK lock(mutex);
  // Once a font has gone the pointer is already null, so setting null ends here and the loss stays
  // noted; only another font clears it.
  if (value == font)
    return true;
  GRPOBSERVER* watcher = FontWatcher();
  if (font)
    GRPOBSERVING::Unwatch(watcher, font);
  font = value;
  fontLost = false;
  if (!value || GRPOBSERVING::Watch(watcher, value))
    return true;
  // The former font was let go above, so a refused watch leaves the text with none rather than
  // with the old one.
  font = nullptr;
  KLOGSINK::Log("GRPTEXTCONTAINER::SetFont", 4, "no memory to watch the font of the text \"%ls\"; no font",
                text.Get() ? text.Get() : u"");
  return false;
}

bool GRPTEXTCONTAINER::FontGone(int event, GRPSUBJECT* subject)
{
  if (event != GRPSUBJECT_EVENT_DELETED || !subject || subject->GetSubjectType() != GRPFONT_SUBJECT_TYPE)
    return false;
  KMUTEXLOCK lock(mutex);
  // Compares addresses only. The end of a font this text no longer uses is not its loss.
  if (!font || subject != static_cast<GRPSUBJECT*>(font))
    return false;
  font = nullptr;
  fontLost = true;
  return true;
}

bool GRPTEXTCONTAINER::LostFont(const char* source) const
{
  if (fontLost)
    KLOGSINK::Log(source, 4, "the font of the text \"%ls\" is gone; not drawn", text.Get() ? text.Get() : u"");
  return fontLost;
}

//---------------------------------------------------------------- text

namespace
{
// A copy of the text; refused memory (a buffer not had) is std::bad_alloc.
GRPSTRING WholeCopy(const char16_t* units)
{
  GRPSTRING copy(units);
  if (copy.GetSize() != GRPSTRING::GetSizeOf(units))
    throw std::bad_alloc();
  return copy;
}
} // namespace

bool GRPTEXTCONTAINER::TakeText(const char16_t* result)
{
  const char16_t* wanted = result ? result : u"";
  // Equal text returns without a rebuild, so a new font or alignment under the same text shows
  // only when Rebuild is called directly.
  if (text.Compare(wanted) == 0)
    return true;
  // Copied aside, then moved in (asking for no memory).
  if (!KNOMEMORY::Run([&] { text = WholeCopy(wanted); return true; }, [] { return false; }))
    return Refused("GRPTEXTCONTAINER::SetTextFormat");
  if (Rebuild(true))
    return true;
  // Not shown: the same text asked again is rebuilt.
  text.FreeBuffer();
  return false;
}

bool GRPTEXTCONTAINER::Refused(const char* source)
{
  // Names the text still held, as the refused one was never stored.
  KLOGSINK::Log(source, 4, "no memory for the text \"%ls\"; it shows as it was", text.Get() ? text.Get() : u"");
  return false;
}

namespace
{
// The whole formatted text (empty for a malformed format).
template <typename UNIT, typename FORMATTER>
std::vector<UNIT> FormatAll(FORMATTER format, const UNIT* pattern, va_list args)
{
  va_list again;
  // The measuring call uses up args, so the second pass needs its own copy, made before the first.
  va_copy(again, args);
  int n = format(nullptr, 0, pattern, args);
  // One unit more than the count, for the terminator: "abc" counts 3 and gets 4 units. A count of
  // zero or less leaves a single zero unit, which reads as empty text.
  std::vector<UNIT> buffer(n > 0 ? (size_t)n + 1 : 1, 0);
  if (n > 0)
    format(buffer.data(), buffer.size(), pattern, again);
  va_end(again);
  return buffer;
}
} // namespace

bool GRPTEXTCONTAINER::SetTextFormat(const char16_t* format, ...)
{
  if (!format)
    return true;
  va_list args;
  va_start(args, format);
  std::vector<char16_t> result;
  // A refused buffer ends inside Run, so va_end is reached on both paths.
  const bool formatted = KNOMEMORY::Run(
      [&] {
        result = FormatAll<char16_t>(
            static_cast<int (*)(char16_t*, size_t, const char16_t*, va_list)>(KFORMATTER::FormatWide), format, args);
        return true;
      },
      [] { return false; });
  va_end(args);
  return formatted ? TakeText(result.data()) : Refused("GRPTEXTCONTAINER::SetTextFormat");
}

bool GRPTEXTCONTAINER::SetTextFormatNarrow(const char* format, ...)
{
  if (!format)
    return true;
  va_list args;
  va_start(args, format);
  // Tells the two failures apart. While it is false, memory ran out before the text was ready and
  // the line is logged here; afterwards a false is TakeText's own answer and gets no second line.
  bool formatted = false;
  const bool taken = KNOMEMORY::Run(
      [&] {
        std::vector<char> result = FormatAll<char>(
            static_cast<int (*)(char*, size_t, const char*, va_list)>(KFORMATTER::FormatNarrow), format, args);
        // Widened byte by byte.
        GRPSTRING wide;
        wide.Set(result.data(), (uint32_t)(result.size() - 1));
        // The buffer counts its terminator and the string does not: "abc" gives 3 + 1 against 4.
        // Any other result means the string did not get its memory.
        if (wide.GetSize() + 1 != result.size())
          throw std::bad_alloc();
        formatted = true;
        return TakeText(wide.Get());
      },
      [] { return false; });
  va_end(args);
  return formatted ? taken : Refused("GRPTEXTCONTAINER::SetTextFormatNarrow");
}

bool GRPTEXTCONTAINER::SetText(const char16_t* value)
{
  return SetTextFormat(u"%ls", value ? value : u"");
}

//---------------------------------------------------------------- number format

char16_t GRPTEXTCONTAINER::GetNumberConversion(const char16_t* format)
{
  if (!format)
    return 0;
  char16_t found = 0;
  for (const char16_t* p = format; *p; p++)
  {
    if (*p != u'%')
      continue;
    p++;
    // The loop's own step then passes the second percent sign.
    if (*p == u'%')
      continue;
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
      p++;
    while (*p >= u'0' && *p <= u'9')
      p++;
    if (*p == u'.')
    {
      p++;
      while (*p >= u'0' && *p <= u'9')
        p++;
    }
    char16_t c = *p;
    // Refuses a second conversion and whatever is not a plain number. "%5.1f%%" gives f, "%d/%d"
    // gives 0 at its second part, and "%*d" gives 0, so no extra argument is ever read. A lone "%"
    // at the end also returns here, before the loop could step past the terminator.
    if (found || !(c == u'd' || c == u'i' || c == u'f' || c == u'e' || c == u'g'))
      return 0;
    found = c;
  }
  return found;
}

bool GRPTEXTCONTAINER::SetNumberFormat(const char16_t* format)
{
  if (!GetNumberConversion(format))
  {
    KLOGSINK::Log("GRPTEXTCONTAINER::SetNumberFormat", 4, "\"%ls\" is not a format of one number, kept \"%ls\"",
                  format ? format : u"", numberFormat.Get() ? numberFormat.Get() : u"");
    return false;
  }
  numberFormat.Set(format);
  return true;
}

bool GRPTEXTCONTAINER::FormatValue(double number, GRPSTRING& out) const
{
  // Worked out again at each use, because GetNumberFormat hands out the string itself and it can
  // change without passing SetNumberFormat. An unusable format falls back to two decimals.
  char16_t conversion = GetNumberConversion(numberFormat.Get());
  // These conversions read an int from the argument list, so the double must be cast; the fraction
  // is cut, and 2.9 shows as 2.
  if (conversion == u'd' || conversion == u'i')
    return out.Format(numberFormat.Get(), (int)number);
  if (conversion)
    return out.Format(numberFormat.Get(), number);
  return out.Format(u"%.02f", number);
}

bool GRPTEXTCONTAINER::TakeValueText(double newValue)
{
  GRPSTRING shown;
  // A number always shows: an empty text is a buffer refused.
  if (!FormatValue(newValue, shown) || shown.IsEmpty())
    throw std::bad_alloc();
  // Compares the formatted text, not the number: under "%.02f" both 1.001 and 1.004 read "1.00",
  // and the second costs no rebuild.
  if (shown.Compare(shownValueText) == 0)
    return false;
  // Copied aside, then both moved in (asking for no memory).
  GRPSTRING taken = WholeCopy(shown.Get());
  shownValueText = std::move(shown);
  text = std::move(taken);
  return true;
}

bool GRPTEXTCONTAINER::SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component,
                                        double newValue, double base)
{
  KMUTEXLOCK lock(mutex);
  // The mutex is re-entrant and lets the same thread in again, so this flag, not the lock, stops a
  // value that comes back from within.
  if (!ready)
    return true;
  // Outlives the block below so that the busy mark ends before Rebuild; the text element's rebuild
  // sets a mark of its own.
  bool changed = false;
  {
    // Values that come back while this runs are dropped.
    BUSY busy(ready);
    if (channel != GRPANIMATABLE_CHANNEL_USERVALUE)
    {
      PassOn(node, channel, component, newValue, base);
      return true;
    }
    if (!KNOMEMORY::Run([&] { changed = TakeValueText(newValue); return true; }, [] { return false; }))
      return Refused("GRPTEXTCONTAINER::SetAnimatedValue");
  }
  if (!changed)
    return true;
  // Not shown after all: the same value shows it again.
  if (Rebuild(true) && ValueShown(newValue))
    return true;
  // The text keeps the new string; only the copy that TakeValueText compares with is emptied.
  shownValueText.FreeBuffer();
  return false;
}

//---------------------------------------------------------------- layout

void GRPTEXTCONTAINER::SetLayoutFlags(uint32_t flags)
{
  layoutFlags = flags;
  alignTool.flags = flags;
}

void GRPTEXTCONTAINER::SetUpAlignTool()
{
  static const uint32_t words[3] = {GRPARRAYALIGNTOOL_LEFT, GRPARRAYALIGNTOOL_CENTRE, GRPARRAYALIGNTOOL_RIGHT};
  // 0, 1 and 2 pick left, centre and right. A value outside the range leaves the tool's earlier
  // word in place, and the direction below is treated likewise.
  if (alignment >= 0 && alignment <= 2)
    alignTool.alignment = words[alignment];
  if (direction == 0 || direction == 1)
    alignTool.axis = (uint32_t)direction;
}

void GRPTEXTCONTAINER::CopyGlyphMetrics(const GRPELEMENT* glyph, GRPELEMENT* target, float kerning) const
{
  GRPBB* from = const_cast<GRPELEMENT*>(glyph)->GetBoundingBox();
  GRPBB* to = target->GetBoundingBox();
  for (int slot : {GRPAABB_BEARING, GRPAABB_ADVANCE, GRPAABB_ASCENT, GRPAABB_DESCENT, GRPAABB_EMPTY})
    to->extents[slot] = from->extents[slot];
  to->tag = 1;
  // Kerning belongs to a pair of characters, so it is kept on the placed element; the cached glyph
  // serves other pairs too.
  to->extents[GRPAABB_EXTRA] = kerning;
  to->extents[GRPAABB_LINEHEIGHT] = font ? font->GetLineHeight() : 0.0f;
}

bool GRPTEXTCONTAINER::DropBlanks(GRPOBJECT* layout)
{
  KVECTOR<GRPELEMENT*>* list = layout->GetElements();
  bool dropped = false;
  // Runs backwards because a deleted element leaves the list: dropping index 1 of three moves only
  // the element after it, which was already seen. An empty list never enters the loop.
  for (uint32_t i = list->size; i-- > 0;)
  {
    GRPMESH* mesh = list->data[i] ? list->data[i]->GetMesh() : nullptr;
    if (list->data[i] && (!mesh || !mesh->GetVertexCount()))
    {
      // Leaves the list through the object's observer.
      delete list->data[i];
      dropped = true;
    }
  }
  return dropped;
}

//---------------------------------------------------------------- glyphs

KMUTEX* GRPTEXTCONTAINER::GetGlyphLock()
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  return builder ? builder->GetMutex() : nullptr;
}

int32_t GRPTEXTCONTAINER::GetGlyphIndex(uint32_t character)
{
  GRPFILETTF* file = font ? font->GetFileTTF() : nullptr;
  return file ? file->GetGlyphIndex(character) : 0;
}

GRPELEMENT* GRPTEXTCONTAINER::NextGlyph(uint32_t& at, float& kerning)
{
  GRPFILETTF* file = font ? font->GetFileTTF() : nullptr;
  const char16_t* c = text.Get() ? text.Get() + at : u"";
  if (!file || !*c)
  {
    // Moves on even without a glyph, or a caller's loop over the text would not end.
    at++;
    return nullptr;
  }
  uint32_t units = 1, next = 1;
  uint32_t code = file->DrawnCode(c, units);
  // Advanced before the lookup, so a character the font cannot build is still passed. A surrogate
  // pair at unit 3 leaves the position at 5.
  at += units;
  GRPELEMENT* glyph = GetGlyphElement(code);
  // Looks ahead to the next character without moving the position; its length in next is not used.
  // Without a glyph the caller's kerning stays as it was.
  if (glyph)
    kerning = file->GetKerning(code, file->DrawnCode(c + units, next));
  return glyph;
}

GRPELEMENT* GRPTEXTCONTAINER::GetGlyphElement(uint32_t character)
{
  if (!font || !font->GetFileTTF())
    return nullptr;
  // The cache is keyed by glyph index, so characters that the font maps to one glyph share one
  // element.
  uint32_t index = (uint32_t)GetGlyphIndex(character);
  std::map<uint32_t, GRPELEMENT*>* cache = font->GetGlyphElements();
  auto found = cache->find(index);
  // An entry holding null counts as a miss and is tried again; if the glyph still cannot be built,
  // the entry is erased below.
  if (found != cache->end() && found->second)
    return found->second;
  GRPELEMENT* glyph = font->CreateGlyphElement(character);
  if (glyph)
    (*cache)[index] = glyph;
  else if (found != cache->end())
    cache->erase(found);
  return glyph;
}
