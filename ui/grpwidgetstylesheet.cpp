/*
 * Turns CSS text into style classes, one per selector, and holds the tables in which property
 * names and descriptors are looked up. The constructor fills the tables from PROPERTIES, and
 * parsing relies on them. ParseSheet hands the text to ParseRules, which strips it and cuts it
 * into rules; MakeClass then reads one selector and ParseDeclarations its values. Refused memory
 * is handled for the declaration, the rule or the sheet, whichever is innermost, and the shared
 * refusals count tells ParseSheet whether something was lost. ReadLength splits a length into a
 * number and a unit.
 */
#include "ui/grpwidgetstylesheet.h"

#include <memory>
#include <new> // nothrow
#include <string>

#include "foundation/grpcolortable.h"
#include "foundation/klogsink.h"
#include "foundation/ktextcursor.h"
#include "foundation/knomemory.h"
#include "ui/grpwidgetselector.h"
#include "ui/grpwidgetstyleclass.h"
#include "ui/grpwidgetstylelist.h"
#include "ui/grpwidgettext.h"

//----------------------------------------------------------------------------
// Property table
//----------------------------------------------------------------------------
namespace
{
// Rows marked so, such as "border-loop", still resolve from name to id, but GetDescriptor returns
// null for them.
const int NO_DESCRIPTOR = -1;

struct PROPERTY
{
  int id;
  const char* names; // comma-separated, may be empty
  int inherited;     // 1 yes, 0 no, NO_DESCRIPTOR: the id has no descriptor
  // 0 or the id of a row in this table; handed unchanged to the descriptor.
  int percentOf;
};

// Several names in one row share one id: "border-style" and "border-top-style" both give 29, so
// within a rule the later of the two replaces the earlier. Rows with empty names cannot be set
// from sheet text, because ParseDeclarations does not look up an empty name. No row may use id 0,
// which GetPropertyId returns for an unknown name.
const PROPERTY PROPERTIES[] = {
  {1, "", 1, 1}, {2, "", 1, 2}, {5, "width", 1, 5}, {6, "height", 1, 6}, {7, "display", 0, 0},
  {8, "visibility", 1, 8}, {9, "float", 0, 0}, {10, "clear", 0, 0}, {11, "position", 0, 0},
  {12, "top", 0, 6}, {13, "left", 0, 5}, {19, "background,background-image", 0, 0},
  {20, "background-color", 0, 0}, {21, "background-size", 0, 0}, {22, "background-size-x", 0, 5},
  {23, "background-size-y", 0, 6}, {24, "background-position", 0, 0}, {25, "background-position-x", 0, 22},
  {26, "background-position-y", 0, 23}, {27, "linear-sampling", NO_DESCRIPTOR, 0}, {28, "border", 0, 5},
  {29, "border-style,border-bottom-style,border-top-style,border-left-style,border-right-style", 0, 0},
  {30, "border-width", 0, 5},
  {31, "border-color,border-bottom-color,border-top-color,border-left-color,border-right-color", 0, 0},
  {32, "border-radius", 0, 5}, {33, "border-image", 0, 0}, {34, "border-speed", 0, 0},
  {35, "border-loop", NO_DESCRIPTOR, 0}, {37, "border-bottom", 0, 0}, {38, "border-top", 0, 0},
  {39, "border-left", 0, 0}, {40, "border-right", 0, 0}, {41, "", 0, 0}, {45, "", 0, 0}, {49, "", 0, 0},
  {53, "", 0, 0}, {42, "border-bottom-width", 0, 0}, {46, "border-top-width", 0, 0},
  {50, "border-left-width", 0, 0}, {54, "border-right-width", 0, 0}, {43, "", 0, 0}, {47, "", 0, 0},
  {51, "", 0, 0}, {55, "", 0, 0}, {44, "", 0, 5}, {48, "", 0, 5}, {52, "", 0, 5}, {56, "", 0, 5},
  {57, "border-spacing", 1, 0}, {58, "", 1, 5}, {59, "", 1, 6}, {60, "rowspan", 0, 0}, {61, "colspan", 0, 0},
  {62, "color", 1, 0}, {63, "font-size", 1, 6}, {64, "font-size-adjust", 1, 6}, {65, "font-family", 1, 0},
  {66, "text-decoration", 0, 0}, {67, "text-indent", 1, 5}, {68, "line-height", 1, 68},
  {69, "font-style", 1, 0}, {70, "font-weight", 1, 0}, {71, "list-style-type", NO_DESCRIPTOR, 0},
  {72, "vertical-align", 1, 0}, {73, "opacity", 0, 0}, {74, "overflow", 0, 0}, {75, "word-spacing", 1, 0},
  {76, "white-space", 1, 0}, {77, "text-align", 1, 0}, {78, "text-security", 0, 0},
  {79, "text-maxlength", 0, 0}, {80, "box-shadow", 0, 0}, {81, "", 0, 5}, {82, "", 0, 6}, {83, "", 0, 0},
  {84, "", 0, 0}, {85, "text-shadow", 0, 0}, {86, "", 0, 5}, {87, "", 0, 6}, {88, "", 0, 0},
  {89, "text-transform", 1, 0}, {90, "transform", 0, 0}, {91, "transform-origin", 0, 0},
  {92, "content", 0, 0}, {93, "outline", 0, 0}, {94, "outline-width", 0, 0}, {95, "outline-style", 0, 0},
  {96, "outline-color", 0, 0}, {97, "outline-offset", 0, 0}, {98, "margin", 0, 0}, {99, "margin-top", 0, 5},
  {100, "margin-right", 0, 5}, {101, "margin-bottom", 0, 5}, {102, "margin-left", 0, 5},
  {103, "padding", 0, 0}, {104, "padding-top", 0, 6}, {105, "padding-right", 0, 5},
  {106, "padding-bottom", 0, 6}, {107, "padding-left", 0, 5}, {108, "z-index", 0, 0}, {112, "loop", 0, 0},
  {113, "speed", 0, 0}, {114, "frame", 0, 0}, {115, "sound", 0, 0}, {116, "hold", 0, 0}, {117, "", 0, 0},
};

// Pseudo-classes in the order they are tried, with their state flags.
const struct
{
  const char* name;
  // Each flag is a bit of its own. A part takes the flag of the first entry that fits and no
  // second one.
  int flag;
} PSEUDO_CLASSES[] = {{"hover", 1},   {"active", 2}, {"hold", 4},     {"visited", 8},
                      {"disabled", 128}, {"focus", 16}, {"checked", 32}, {"drag", 256}};

// A view need not end in a null character, so its length goes along with the pointer. Empty text
// gives a default string.
GRPSTRING Widen(std::string_view text)
{
  GRPSTRING out;
  if (!text.empty())
    out.ConvertFromUTF8((const uint8_t*)text.data(), (int)text.size());
  return out;
}
} // namespace

// Two texts, parsed in this order into the same list. The literals inside each join into one
// string, so the comma after the anonymous_text rule is what separates them. A selector may appear
// in both, as "head" does, and then gets a class from each.
const char* const GRPWIDGETSTYLESHEET::DEFAULT_SHEET[2] = {
  "html { visibility: visible; display: block; color: black; font-size: 1em; font-family: Arial; "
  "white-space: normal; background-position: 0px 0px; background-color: black; }\n"
  "head { visibility: hidden; display: none; }\n"
  "anonymous_text { display: inline; }\n",

  "html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6, "
  "noframes, ol, ul, center, dir, hr, menu, pre, br { display: block; }\n"
  "p { display: block; margin: 1.12em; width: 100%; }\n"
  "li { display: list-item; }\n"
  "head { display: none; }\n"
  "table { display: table; }\n"
  "tr { display: table-row; }\n"
  "thead { display: table-header-group; vertical-align: middle; }\n"
  "tbody { display: table-row-group; vertical-align: middle; }\n"
  "tfoot { display: table-footer-group; vertical-align: middle; }\n"
  "col { display: table-column; }\n"
  "colgroup { display: table-column-group; }\n"
  "td, th { display: table-cell; }\n"
  "caption { display: table-caption; }\n"
  "th { font-weight: bold; text-align: center; }\n"
  "caption { text-align: center; }\n"
  "body { margin: 8px; }\n"
  "h1 { font-size: 2em; margin: .67em 0; }\n"
  "h2 { font-size: 1.5em; margin: .75em 0; }\n"
  "h3 { font-size: 1.17em; margin: .83em 0; }\n"
  "h4, blockquote, ul, fieldset, form, ol, dl, dir, menu { margin: 1.12em; }\n"
  "h5 { font-size: .83em; margin: 1.5em 0; }\n"
  "h6 { font-size: .75em; margin: 1.67em 0; }\n"
  "h1, h2, h3, h4, h5, h6, b, strong { font-weight: bolder; }\n"
  "blockquote { margin-left: 40px; margin-right: 40px; }\n"
  "i, cite, em, var, address { font-style: italic; }\n"
  "pre, tt, code, kbd, samp { font-family: monospace; }\n"
  "pre { white-space: pre; }\n"
  "button, textarea, input, select { display: block; }\n"
  "big { font-size: 1.17em; }\n"
  "small, sub, sup { font-size: 0.83em; }\n"
  "sub { vertical-align: sub; }\n"
  "sup { vertical-align: super; }\n"
  "table { border-spacing: 2px; }\n"
  "thead, tbody, tfoot { vertical-align: middle; }\n"
  "td, th, tr { vertical-align: inherit; }\n"
  "s, strike, del { text-decoration: line-through; }\n"
  "hr { display: block; margin-top: 0.5em; margin-bottom: 0.5em; height: 1px; background-color: grey; }\n"
  "ol, ul, dir, menu, dd { margin-left: 40px; }\n"
  "ol { list-style-type: decimal; }\n"
  "ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0; }\n"
  "u, ins { text-decoration: underline; }\n"
  "center { text-align: center; }\n",
};

GRPWIDGETSTYLESHEET::GRPWIDGETSTYLESHEET()
{
  // A refused throwing new leaves no sheet and nothing of it.
  try
  {
    BuildTables();
  }
  catch (const std::bad_alloc&)
  {
    // The destructor does not run when a constructor throws, so the descriptors made so far, held
    // by raw pointers, must be deleted here.
    DeleteDescriptors();
    throw;
  }
}

GRPWIDGETSTYLESHEET::~GRPWIDGETSTYLESHEET()
{
  DeleteDescriptors();
  // The colour table is a shared instance and ends together with the sheet, so it must not be
  // relied on past this point.
  GRPCOLORTABLE::DestroyInstance();
}

void GRPWIDGETSTYLESHEET::DeleteDescriptors()
{
  for (auto& entry : descriptors)
    delete entry.second;
  // Emptied as well as deleted, so that a further call finds nothing to delete twice.
  descriptors.clear();
}

void GRPWIDGETSTYLESHEET::BuildTables()
{
  for (const PROPERTY& property : PROPERTIES)
  {
    for (std::string_view name : GRPWIDGETTEXT::Split(property.names, ','))
      names.emplace(std::string(name), property.id);
    // Taken as the names are: the table is whole or the allocator throws.
    if (property.inherited != NO_DESCRIPTOR)
      AddDescriptor(new GRPWIDGETSTYLE(property.id, property.inherited == 1, property.percentOf));
  }
}

// Takes ownership of the descriptor at once and replaces one already stored under the same id.
// Null is refused with false.
bool GRPWIDGETSTYLESHEET::AddDescriptor(GRPWIDGETSTYLE* descriptor)
{
  if (!descriptor)
    return false;
  // Making the map entry may throw; until the slot takes the pointer, this holder deletes the
  // descriptor.
  std::unique_ptr<GRPWIDGETSTYLE> held(descriptor);
  GRPWIDGETSTYLE*& slot = descriptors[descriptor->id];
  // A new entry starts as null, and deleting null does nothing, so new and replaced ids need no
  // separate cases.
  delete slot;
  slot = held.release();
  return true;
}

// The pointer stays the sheet's own and dies with it or when the descriptor is replaced. An id
// without a descriptor gives null.
const GRPWIDGETSTYLE* GRPWIDGETSTYLESHEET::GetDescriptor(int id) const
{
  auto found = descriptors.find(id);
  return found == descriptors.end() ? nullptr : found->second;
}

int GRPWIDGETSTYLESHEET::GetPropertyId(std::string_view name) const
{
  auto found = names.find(name);
  return found == names.end() ? 0 : found->second;
}

//----------------------------------------------------------------------------
// Parser
//----------------------------------------------------------------------------
namespace
{
// Comments dropped (an unclosed one drops the rest) and, outside them, every
// line feed, carriage return and tab but a tab inside quotes, which is part
// of what is quoted (a family name).
std::string StripLayout(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  KTEXTCURSOR cursor(text.data(), text.size());
  // The mark that opened the quotes, or 0 outside them. Only the same mark closes them: in "it's"
  // within double quotes the apostrophe changes nothing.
  char quote = 0;
  while (!cursor.IsEnd())
  {
    if (cursor.Skip("/*"))
    {
      size_t end = cursor.Find("*/");
      // The end mark is sought after the opening one, and the 2 steps over the end mark itself.
      cursor.Advance(end == KTEXTCURSOR::NONE ? cursor.GetRemaining() : end + 2);
      continue;
    }
    char c = cursor.Next();
    if (c == quote)
      quote = 0;
    else if (!quote && (c == '"' || c == '\''))
      quote = c;
    if (c != '\n' && c != '\r' && (c != '\t' || quote))
      out += c;
  }
  return out;
}
} // namespace

void GRPWIDGETSTYLESHEET::LeftOut(const char* what, std::string_view text)
{
  // Counted before logging, because the string copy made for the log needs memory too and may be
  // refused.
  refusals++;
  KLOGSINK::Log("GRPWIDGETSTYLESHEET::ParseSheet", 4, "no memory for the %s \"%s\"", what,
                std::string(GRPWIDGETTEXT::Trim(text)).c_str());
}

bool GRPWIDGETSTYLESHEET::ParseSheet(GRPWIDGETSTYLELIST* list, std::string_view text)
{
  // The count runs on from sheet to sheet, so only its change during this call decides the result.
  // True means that no refusal was counted; unknown properties and malformed text do not make it
  // false.
  const uint32_t before = refusals;
  // A refused throwing new leaves out the rule, or the declaration, it
  // came in; out of them, the rest of the sheet.
  KNOMEMORY::Run([&] { ParseRules(list, text); }, [&] {
    refusals++;
    KLOGSINK::Log("GRPWIDGETSTYLESHEET::ParseSheet", 4, "no memory for the style sheet's rules");
  });
  return refusals == before;
}

void GRPWIDGETSTYLESHEET::ParseRules(GRPWIDGETSTYLELIST* list, std::string_view text)
{
  // The pieces, selectors and declarations below are views into this string, so it must outlive
  // the loop.
  std::string plain = StripLayout(text);
  for (std::string_view piece : GRPWIDGETTEXT::Split(plain, '}'))
  {
    piece = GRPWIDGETTEXT::TrimLeft(piece);
    size_t brace = piece.find('{');
    // A piece without '{', such as the blanks after the last rule, ends the parse, and nothing
    // behind it is read.
    if (piece.empty() || brace == std::string_view::npos)
      break;
    std::string_view selectors = GRPWIDGETTEXT::TrimRight(piece.substr(0, brace));
    std::string_view declarations = GRPWIDGETTEXT::TrimLeft(piece.substr(brace + 1));
    // Every selector of a group gets its own class with its own values: "h1, h2 { margin: 0 }"
    // makes two classes, and the declarations are parsed twice.
    for (std::string_view selector : GRPWIDGETTEXT::Split(selectors, ','))
    {
      std::unique_ptr<GRPWIDGETSTYLECLASS> styleClass(KNOMEMORY::Run(
          [&] { return MakeClass(selector, declarations); },
          [&]() -> GRPWIDGETSTYLECLASS* {
            LeftOut("rule", selector);
            return nullptr;
          }));
      // The list owns the class only once AddClass has returned true; otherwise the holder deletes
      // it.
      if (styleClass && list && list->AddClass(styleClass.get()))
        styleClass.release();
    }
  }
}

// Builds the class for one selector, which the caller then owns. Null means that memory for the
// class or a part was refused. Strings and vectors throw instead, which the Run in ParseRules
// catches, and the holders here delete what was built.
GRPWIDGETSTYLECLASS* GRPWIDGETSTYLESHEET::MakeClass(std::string_view selector, std::string_view declarations)
{
  std::unique_ptr<GRPWIDGETSTYLECLASS> styleClass(new (std::nothrow) GRPWIDGETSTYLECLASS());
  if (!styleClass)
  {
    LeftOut("rule", selector);
    return nullptr;
  }
  selector = GRPWIDGETTEXT::TrimLeft(selector);
  GRPSTRING whole = Widen(selector);
  std::vector<std::string_view> parts = GRPWIDGETTEXT::Words(selector);
  // Goes from the last part to the first while each is inserted at the front, so the parts end up
  // in text order.
  for (size_t i = parts.size(); i-- > 0;)
  {
    std::string_view text = parts[i];
    if (text.find('[') != std::string_view::npos)
      continue; // attribute selectors are not supported
    std::unique_ptr<GRPWIDGETSELECTOR> part(new (std::nothrow) GRPWIDGETSELECTOR());
    if (!part)
    {
      // Without one of its parts the selector would match more than it says.
      LeftOut("rule", selector);
      return nullptr;
    }
    // Each part carries the text of the whole selector, not only its own.
    part->selector = whole;
    switch (text[0])
    {
    case '#': part->kind = GRPWIDGETSELECTOR_KIND_ID; break;
    case '.': part->kind = GRPWIDGETSELECTOR_KIND_CLASS; break;
    case '@': part->kind = GRPWIDGETSELECTOR_KIND_AT; break;
    case '*': part->kind = GRPWIDGETSELECTOR_KIND_ANY; break;
    default: part->kind = GRPWIDGETSELECTOR_KIND_TAG; break;
    }
    size_t colon = text.find(':');
    // The pseudo-class is cut off before the name is taken. ".btn:active" becomes kind class, flag
    // 2 and name "btn"; "td:hover" becomes kind tag, flag 1 and name "td".
    if (colon != std::string_view::npos)
    {
      std::string_view pseudo = text.substr(colon + 1);
      for (const auto& entry : PSEUDO_CLASSES)
      {
        if (GRPWIDGETTEXT::IsPrefixEqual(pseudo, entry.name))
        {
          part->flags = entry.flag;
          break;
        }
      }
      text = text.substr(0, colon);
    }
    // The leading mark has already set the kind and is not part of the name; a tag has no mark to
    // drop.
    if (part->kind != GRPWIDGETSELECTOR_KIND_TAG && !text.empty())
      text = text.substr(1);
    part->name = Widen(text);
    GRPWIDGETSELECTOR* listed = part.get();
    styleClass->GetParts()->insert(styleClass->GetParts()->begin(), listed);
    // Released only after the insert, which may throw while the holder still has to delete the
    // part.
    part.release();
    // Set again for each part, so the first part's name remains: the class for "ol ul" is called
    // "ol". This is the name FindClass compares.
    styleClass->SetName(listed->name);
  }
  ParseDeclarations(styleClass.get(), declarations);
  return styleClass.release();
}

// False only for a null class. Unknown properties are skipped silently, and a refused declaration
// costs the rule just that one.
bool GRPWIDGETSTYLESHEET::ParseDeclarations(GRPWIDGETSTYLECLASS* styleClass, std::string_view text)
{
  if (!styleClass)
    return false;
  for (std::string_view piece : GRPWIDGETTEXT::Split(text, ';'))
  {
    size_t colon = piece.find(':');
    // Only the first colon divides name from value, so a value may contain more of them. Without a
    // colon the whole piece is the name and the value is empty.
    std::string_view name = GRPWIDGETTEXT::Trim(piece.substr(0, colon));
    std::string_view value =
      colon == std::string_view::npos ? std::string_view() : GRPWIDGETTEXT::TrimLeft(piece.substr(colon + 1));
    int id = name.empty() ? 0 : GetPropertyId(name);
    if (id == 0)
      continue;
    // Refused, by either form of new: the declaration is left out.
    KNOMEMORY::Run(
        [&] {
          if (!AddDeclaration(styleClass, id, name, value))
            LeftOut("declaration", piece);
        },
        [&] { LeftOut("declaration", piece); });
  }
  return true;
}

bool GRPWIDGETSTYLESHEET::AddDeclaration(GRPWIDGETSTYLECLASS* styleClass, int id, std::string_view name,
                                         std::string_view value)
{
  std::unique_ptr<GRPWIDGETSTYLE> style(new (std::nothrow) GRPWIDGETSTYLE());
  if (!style)
    return false;
  style->name = Widen(name);
  style->value = Widen(value);
  style->id = id;
  float number = 0;
  // Only the unit is kept here; the number is dropped and the value stays as text. "50%" stores
  // the percent unit, "bold" the value unit.
  ReadLength(value, number, style->unit);
  styleClass->SetValue(id, style.get());
  // SetValue has to come first: if it throws, the holder still owns the style.
  style.release();
  return true;
}

bool GRPWIDGETSTYLESHEET::LoadDefaultSheet(GRPWIDGETSTYLELIST* list)
{
  bool whole = true;
  // Classes already in the list keep their default flag; only those appended from this index on
  // are marked. The list must not be null here, although ParseRules accepts that.
  uint32_t first = list->GetClasses()->size;
  for (const char* text : DEFAULT_SHEET)
    whole = ParseSheet(list, text) && whole;
  for (uint32_t i = first; i < list->GetClasses()->size; i++)
    list->GetClasses()->data[i]->SetDefault(true);
  return whole;
}

//----------------------------------------------------------------------------
// Lengths
//----------------------------------------------------------------------------
bool ReadLength(std::string_view text, float& value, int& unit)
{
  unit = GRPWIDGETSTYLE_UNIT_PIXELS;
  // Text starting with a letter is a keyword such as "auto". The number is left untouched, so a
  // caller that uses it regardless must set it beforehand.
  if (!text.empty() && KTEXTCURSOR::IsLetter(text[0]))
  {
    unit = GRPWIDGETSTYLE_UNIT_VALUE;
    return false;
  }
  // A mark at the very start does not count, since a number has to come before it.
  auto foundFromSecond = [&](std::string_view mark) { return text.size() > 1 && text.find(mark, 1) != std::string_view::npos; };
  // Takes the unit off the end: "12px" with 2 leaves "12".
  auto cut = [&](size_t n) { return text.substr(0, text.size() >= n ? text.size() - n : 0); };
  if (foundFromSecond("em"))
    value = GRPWIDGETTEXT::ToFloat(cut(2)) * 16.0f;
  else if (foundFromSecond("px"))
    value = GRPWIDGETTEXT::ToFloat(cut(2));
  else if (foundFromSecond("%"))
  {
    // Percentages, like vh and vw, keep the written number, so "50%" gives 50 and not 0.5; the
    // unit tells the caller to scale it.
    value = GRPWIDGETTEXT::ToFloat(cut(1));
    unit = GRPWIDGETSTYLE_UNIT_PERCENT;
  }
  else if (foundFromSecond("vh"))
  {
    value = GRPWIDGETTEXT::ToFloat(cut(2));
    unit = GRPWIDGETSTYLE_UNIT_VH;
  }
  else if (foundFromSecond("vw"))
  {
    value = GRPWIDGETTEXT::ToFloat(cut(2));
    unit = GRPWIDGETSTYLE_UNIT_VW;
  }
  else
    value = GRPWIDGETTEXT::ToFloat(text);
  // Returned for all text that does not start with a letter, even empty text, so true is no proof
  // that a number was there.
  return true;
}

bool ReadLength(const GRPSTRING& text, float& value, int& unit)
{
  // Needs a name of its own, because the view passed on points into it.
  std::string narrow = text.ConvertToStdString();
  return ReadLength(std::string_view(narrow), value, unit);
}
