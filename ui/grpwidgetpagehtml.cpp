#include "ui/grpwidgetpagehtml.h"

#include <algorithm> // find, remove_if
#include <memory>
#include <new> // nothrow
#include <string>
#include <string_view>
#include <vector>

#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "foundation/kreaderlimits.h"
#include "foundation/rapidxml.h"
#include "platform/kmutexlock.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpass.h"
#include "ui/grpwidgetstylelist.h"
#include "ui/grpwidgetstylesheet.h"
#include "ui/grpwidgettext.h"
#include "ui/htmlwidgetfactory.h"

namespace
{
// Named references in the order they are tried (prefix equality).
const struct
{
  const char16_t* name;
  char16_t character;
} ENTITIES[] = {
  {u"iquest", u'\u00bf'}, {u"iexcl", u'\u00a1'},  {u"euro", u'\u20ac'},   {u"aacute", u'\u00e1'},
  {u"eacute", u'\u00e9'}, {u"iacute", u'\u00ed'}, {u"oacute", u'\u00f3'}, {u"uacute", u'\u00fa'},
  {u"ntilde", u'\u00f1'}, {u"Aacute", u'\u00c1'}, {u"Eacute", u'\u00c9'}, {u"Iacute", u'\u00cd'},
  {u"Oacute", u'\u00d3'}, {u"Uacute", u'\u00da'}, {u"Ntilde", u'\u00d1'}, {u"gt", u'>'},
  {u"lt", u'<'},          {u"amp", u'&'},         {u"quot", u'"'},        {u"apos", u'\''},
  {u"cent", u'\u00a2'},   {u"copy", u'\u00a9'},   {u"reg", u'\u00ae'},    {u"nbsp", u' '},
};

// The character of a decimal reference ("#65"), or 0 when the name is not one.
char16_t DecimalReference(const char16_t* name, uint32_t length)
{
  if (length < 2 || name[0] != u'#')
    return 0;
  unsigned long code = 0;
  for (uint32_t i = 1; i < length; i++)
  {
    if (name[i] < u'0' || name[i] > u'9')
      return 0;
    if (code <= KREADERLIMITS::HTML_MAX_CHARACTER_CODE)
      code = code * 10 + (name[i] - u'0');
  }
  // Beyond one unit, NUL and lone surrogate halves are not characters.
  if (code == 0 || code > KREADERLIMITS::HTML_MAX_CHARACTER_CODE || (code >= 0xD800 && code <= 0xDFFF))
    return u'\ufffd';
  return (char16_t)code;
}

// Equal first characters and one text a prefix of the other.
bool IsPrefixEqual(const char16_t* name, uint32_t length, const char16_t* keyword)
{
  if (length == 0 || !*keyword)
    return length == 0 && !*keyword;
  uint32_t i = 0;
  for (; i < length && keyword[i]; i++)
    if (name[i] != keyword[i])
      return false;
  return true;
}

// While it lives, the log lines of this thread are kept instead of written,
// so that a failed parse reaches the log as one line of the page's own.
class REASONCAPTURE
{
public:
  REASONCAPTURE()
  {
    previous = KLOGSINK::GetWriter();
    KLOGSINK::SetWriter(Write);
    capturing = true;
    reason.clear();
  }
  ~REASONCAPTURE()
  {
    capturing = false;
    KLOGSINK::SetWriter(previous);
  }
  static std::string Take() { return reason; }

private:
  static void Write(const char* source, int level, const char* message)
  {
    if (capturing)
      reason = message ? message : "";
    else if (previous)
      previous(source, level, message);
  }
  static inline KLOGSINK::WRITER previous = nullptr;
  static inline thread_local bool capturing = false;
  static inline thread_local std::string reason;
};

std::string ToNarrow(const GRPSTRING& text)
{
  return text.ConvertToStdString();
}

// The pictures the declarations of a style text name with url(...), but
// not sounds nor pictures written into the text.
void NamePictures(std::string_view css, std::vector<GRPWIDGETPAGEHTML::NAMED>& named)
{
  for (std::string_view rule : GRPWIDGETTEXT::Split(css, '}'))
  {
    rule = rule.substr(rule.find('{') == std::string_view::npos ? 0 : rule.find('{') + 1);
    for (std::string_view declaration : GRPWIDGETTEXT::Split(rule, ';'))
    {
      size_t colon = declaration.find(':');
      size_t open = declaration.find("url(");
      if (colon == std::string_view::npos || open == std::string_view::npos || open < colon ||
          GRPWIDGETTEXT::Trim(declaration.substr(0, colon)) == "sound")
        continue;
      std::string_view inside = declaration.substr(open + 4);
      std::string file = GRPWIDGETTEXT::Remove(inside.substr(0, inside.find(')')), "'\"");
      file = std::string(GRPWIDGETTEXT::Trim(file));
      if (!file.empty() && file.compare(0, 5, "data:") != 0)
        named.push_back({file, true});
    }
  }
}

// The sheets a style text imports: @import "a.css", 'a.css' or url(a.css).
void NameImports(std::string_view css, std::vector<GRPWIDGETPAGEHTML::NAMED>& named)
{
  const std::string_view keyword = "@import";
  for (size_t at = css.find(keyword); at != std::string_view::npos; at = css.find(keyword, at + keyword.size()))
  {
    std::string_view rest = GRPWIDGETTEXT::TrimLeft(css.substr(at + keyword.size()));
    bool url = rest.compare(0, 4, "url(") == 0;
    if (!url && (rest.empty() || (rest[0] != '"' && rest[0] != '\'')))
      continue;
    rest = url ? rest.substr(4, rest.find(')') - 4) : rest.substr(1, rest.find(rest[0], 1) - 1);
    std::string file(GRPWIDGETTEXT::Trim(GRPWIDGETTEXT::Remove(rest, "'\"")));
    if (!file.empty())
      named.push_back({file, false, true});
  }
}

// The names of a style text: its pictures and the sheets it imports.
void NameStyleFiles(std::string_view css, std::vector<GRPWIDGETPAGEHTML::NAMED>& named)
{
  NamePictures(css, named);
  NameImports(css, named);
}

// The value of the element's attribute, or empty.
std::string AttributeText(XML::ELEMENT* element, const char16_t* name)
{
  for (int i = 0; i < element->GetNumberOfAttributes(); i++)
    if (*element->GetAttribute(i)->GetName() == name)
      return ToNarrow(*element->GetAttribute(i)->GetValue());
  return std::string();
}

// The position of the first byte that is not text (a control byte other
// than tab, line feed, form feed and carriage return), or npos.
size_t FirstNonText(const GRPSTRING& text)
{
  const char16_t* units = text.Get();
  for (uint32_t i = 0; units && i < text.GetSize(); i++)
    if (units[i] < 0x20 && units[i] != u'\t' && units[i] != u'\n' && units[i] != u'\f' && units[i] != u'\r')
      return i;
  return std::string::npos;
}

} // namespace

//----------------------------------------------------------------------------
// Life
//----------------------------------------------------------------------------
GRPWIDGETPAGEHTML::GRPWIDGETPAGEHTML() : GRPWIDGETPAGE(nullptr, new HTMLWIDGETFACTORY()) {}

GRPWIDGETPAGEHTML::GRPWIDGETPAGEHTML(const char16_t* file) : GRPWIDGETPAGEHTML(file, nullptr, nullptr) {}

GRPWIDGETPAGEHTML::GRPWIDGETPAGEHTML(const char16_t* file, GRPWIDGETSTYLESHEET* sheet, GRPWIDGETFACTORY* factory)
  : GRPWIDGETPAGE(file, sheet, factory ? factory : new HTMLWIDGETFACTORY())
{
}

GRPWIDGETPAGEHTML::~GRPWIDGETPAGEHTML()
{
  delete document;
}

//----------------------------------------------------------------------------
// Entities
//----------------------------------------------------------------------------
GRPSTRING GRPWIDGETPAGEHTML::EscapeMarkup(const GRPSTRING& text)
{
  std::u16string out;
  for (const char16_t* at = text.Get() ? text.Get() : u""; *at; at++)
  {
    switch (*at)
    {
    case u'<': out += u"&lt;"; break;
    case u'>': out += u"&gt;"; break;
    case u'&': out += u"&amp;"; break;
    case u'"': out += u"&quot;"; break;
    case u'\'': out += u"&apos;"; break;
    default: out += *at;
    }
  }
  return GRPSTRING(out.c_str());
}

void GRPWIDGETPAGEHTML::DecodeEntities(GRPSTRING& text)
{
  if (text.FindCharacter(u'&') < 0)
    return;
  const char16_t* units = text.Get();
  uint32_t size = text.GetSize();
  std::u16string out;
  out.reserve(size);
  uint32_t i = 0;
  while (i < size)
  {
    if (units[i] != u'&')
    {
      out += units[i++];
      continue;
    }
    int end = text.FindCharacter(u';', i + 1);
    if (end < 0)
    {
      // No closing ";": the rest stays as written.
      out.append(units + i, size - i);
      break;
    }
    const char16_t* name = units + i + 1;
    uint32_t length = (uint32_t)end - i - 1;
    char16_t character = DecimalReference(name, length);
    if (!character)
    {
      for (const auto& entity : ENTITIES)
      {
        if (IsPrefixEqual(name, length, entity.name))
        {
          character = entity.character;
          break;
        }
      }
    }
    if (character)
      out += character;
    else
      out.append(name, length);
    i = (uint32_t)end + 1;
  }
  text.Set(out);
}

//----------------------------------------------------------------------------
// Loading
//----------------------------------------------------------------------------
XML::ELEMENT* GRPWIDGETPAGEHTML::Parse(const GRPSTRING& text, std::string& reason)
{
  delete document;
  // None while the next is made: a refused one (std::bad_alloc) leaves none.
  document = nullptr;
  document = new (std::nothrow) RAPIDXML();
  if (!document)
  {
    reason = "out of memory";
    return nullptr;
  }
  document->KeepBlankTexts(true);
  XML::ELEMENT* element = nullptr;
  {
    REASONCAPTURE capture;
    element = document->Parse(text.Get() ? text.Get() : u"", false);
    reason = REASONCAPTURE::Take();
  }
  if (!element && reason.empty())
    reason = document->WasRefused() ? "no memory for the document" : "the text holds no element";
  // The parser reads up to a 0 byte: where the page goes on after one, it
  // is that byte that ends the data.
  uint32_t zero = text.Get() ? GRPSTRING::GetSizeOf(text.Get()) : 0;
  if (!element && zero < text.GetSize() && reason.rfind("unexpected end of data", 0) == 0)
    reason = "a 0 byte at byte " + std::to_string(zero) + " (XML allows none), with " +
             std::to_string(text.GetSize() - zero - 1) + " bytes of the page after it";
  return element;
}

int GRPWIDGETPAGEHTML::ParsePage(XML::ELEMENT*& top)
{
  if (pageText.IsEmpty())
  {
    int result = ReadFile(fileName);
    if (result != GRPWIDGETPAGE_LOAD_DONE)
      return result == GRPWIDGETPAGE_LOAD_NOELEMENT ? GRPWIDGETPAGE_LOAD_UNREADABLE : result;
  }
  std::string reason;
  top = Parse(pageText, reason);
  if (top)
    return GRPWIDGETPAGE_LOAD_DONE;
  KLOGSINK::Log("GRPWIDGETPAGEHTML::Load", 4, "%ls: %s", fileName.IsEmpty() ? u"(text)" : fileName.Get(),
                reason.c_str());
  return GRPWIDGETPAGE_LOAD_NOELEMENT;
}

int GRPWIDGETPAGEHTML::Read(std::vector<NAMED>& named)
{
  KMUTEXLOCK hold(mutex);
  XML::ELEMENT* top = nullptr;
  int result = ParsePage(top);
  if (result == GRPWIDGETPAGE_LOAD_DONE)
    NameFiles(top, named);
  return result;
}

int GRPWIDGETPAGEHTML::ReadSheet(const GRPSTRING& file, std::vector<NAMED>& named)
{
  GRPSTRING text;
  int result = ReadText(file, text);
  if (result != GRPWIDGETPAGE_LOAD_DONE)
    return result;
  size_t bad = FirstNonText(text);
  if (bad != std::string::npos)
  {
    KLOGSINK::Log("GRPWIDGETPAGEHTML::ReadSheet", 4, "%ls: not a style sheet (byte %zu is not text)", file.Get(),
                  bad);
    return GRPWIDGETPAGE_LOAD_NOELEMENT;
  }
  // Lower case, as the texts of pages are.
  text.ToLowerCase();
  NameStyleFiles(ToNarrow(text), named);
  return GRPWIDGETPAGE_LOAD_DONE;
}

int GRPWIDGETPAGEHTML::Load()
{
  KMUTEXLOCK hold(mutex);
  if (loaded)
    return GRPWIDGETPAGE_LOAD_DONE;
  // A refused throwing new leaves no tree: one line.
  try
  {
    return Build();
  }
  catch (const std::bad_alloc&)
  {
    DeleteRoot();
    DeleteStyleLists();
    nameGroups.clear();
    lowerCase = false;
    KLOGSINK::Log("GRPWIDGETPAGEHTML::Load", 4, "%ls: no memory to load the page",
                  fileName.IsEmpty() ? u"(text)" : fileName.Get());
    return GRPWIDGETPAGE_LOAD_NOELEMENT;
  }
}

int GRPWIDGETPAGEHTML::Build()
{
  XML::ELEMENT* top = nullptr;
  int result = ParsePage(top);
  if (result != GRPWIDGETPAGE_LOAD_DONE)
    return result;
  SetName(fileName);
  DeleteStyleLists();
  DeleteAllObservers();
  GRPWIDGETSTYLELIST* list = AppendStyleList(std::make_unique<GRPWIDGETSTYLELIST>());
  // A page without the whole default sheet would be styled wrong: it fails
  // (the line names the rule memory was refused for).
  if (!sheet->LoadDefaultSheet(list))
    return GRPWIDGETPAGE_LOAD_NOELEMENT;
  const STYLEMARK defaults = MarkStyles();
  if (!MakeRoot(*top->GetName()))
    return GRPWIDGETPAGE_LOAD_NOELEMENT;
  // Texts of the page are lower case also where a reference decoded to a
  // capital.
  lowerCase = true;
  for (int i = 0; i < top->GetNumberOfElements(); i++)
    BuildElement(top->GetElement(i), root, nullptr);
  lowerCase = false;
  // Widgets made before a sheet of the page (the root among them) take its
  // rules before the first update, so that the first frame shows them.
  if (HasStylesSince(defaults))
    MarkForRematch();
  for (uint32_t i = 0; i < GetWidgets()->size; i++)
    if (GetWidgets()->data[i]->HaveClassesChanged())
      RematchStyles(GetWidgets()->data[i]);
  root->SelectAligner();
  UpdateTree();
  root->SortChildren();
  loaded = true;
  if (pass)
    pass->NotifyObservers(GRPWIDGETPAGE_EVENT_LOADED, this);
  return GRPWIDGETPAGE_LOAD_DONE;
}

int GRPWIDGETPAGEHTML::LoadInto(const char16_t* file, const char16_t* widgetName)
{
  KMUTEXLOCK hold(mutex);
  // The insert answers a refusal itself; the file's read and the look-up
  // before it build nothing.
  return KNOMEMORY::Logged([&] {
    if (ReadFile(GRPSTRING(file ? file : u"")) != GRPWIDGETPAGE_LOAD_DONE || !root)
      return 0;
    GRPWIDGET* widget = FindWidget(GRPSTRING(widgetName ? widgetName : u""));
    if (!widget)
      return 0;
    return InsertMarkup(pageText, widget, nullptr) ? 1 : 0;
  }, 0, "GRPWIDGETPAGEHTML::LoadInto", 4, "%ls: no memory to load it", file ? file : u"");
}

GRPWIDGET* GRPWIDGETPAGEHTML::InsertMarkup(const GRPSTRING& markup, GRPWIDGET* parent, GRPWIDGET* after)
{
  KMUTEXLOCK hold(mutex);
  if (!parent)
    return nullptr;
  // A refused throwing new takes out what the insert built and the rules
  // of its style elements: one line.
  const STYLEMARK styles = MarkStyles();
  std::vector<GRPWIDGET*> before;
  bool noted = false;
  try
  {
    before = *parent->GetChildren();
    noted = true;
    GRPWIDGET* made = InsertMarkupWork(markup, parent, after);
    // The page's widgets take the markup's sheets at their next draw.
    if (HasStylesSince(styles))
      MarkForRematch();
    return made;
  }
  catch (const std::bad_alloc&)
  {
    for (size_t i = parent->GetChildren()->size(); noted && i-- > 0;)
    {
      GRPWIDGET* child = (*parent->GetChildren())[i];
      if (std::find(before.begin(), before.end(), child) == before.end())
        TakeOut(child);
    }
    TakeBackStyles(styles);
    KLOGSINK::Log("GRPWIDGETPAGEHTML::InsertMarkup", 4, "no memory to insert the markup; nothing inserted");
    return nullptr;
  }
}

void GRPWIDGETPAGEHTML::TakeOut(GRPWIDGET* widget)
{
  // Its grouped names go first (asking for no memory), then the widget
  // with its content.
  for (auto& group : nameGroups)
  {
    std::vector<GRPWIDGET*>& members = group.second;
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [widget](GRPWIDGET* member) {
                                   for (GRPWIDGET* up = member; up; up = up->GetParent())
                                     if (up == widget)
                                       return true;
                                   return false;
                                 }),
                  members.end());
  }
  widget->GetParent()->RemoveChild(widget);
}

GRPWIDGET* GRPWIDGETPAGEHTML::InsertMarkupWork(const GRPSTRING& markup, GRPWIDGET* parent, GRPWIDGET* after)
{
  uint32_t skip = 0;
  const char16_t* units = markup.Get();
  while (skip < markup.GetSize() && (units[skip] == u'\t' || units[skip] == u'\n' || units[skip] == u' '))
    skip++;
  if (skip < markup.GetSize() && units[skip] == u'<')
  {
    std::string reason;
    XML::ELEMENT* element = Parse(markup, reason);
    if (!element)
    {
      KLOGSINK::Log("GRPWIDGETPAGEHTML::InsertMarkup", 4, "%s", reason.c_str());
      return nullptr;
    }
    return BuildTopElements(element, parent, after);
  }
  GRPSTRING text(markup);
  DecodeEntities(text);
  parent->SetText(text);
  return nullptr;
}

GRPWIDGET* GRPWIDGETPAGEHTML::BuildTopElements(XML::ELEMENT* first, GRPWIDGET* parent, GRPWIDGET* after)
{
  XML::ELEMENT* top = first->GetFather();
  if (!top)
    return BuildElement(first, parent, after);
  GRPWIDGET* made = nullptr;
  for (int i = 0; i < top->GetNumberOfElements(); i++)
  {
    GRPWIDGET* built = BuildElement(top->GetElement(i), parent, after);
    if (!built)
      continue;
    after = after ? built : nullptr;
    made = made ? made : built;
  }
  return made;
}

std::string GRPWIDGETPAGEHTML::DecodedText(const GRPSTRING& text)
{
  GRPSTRING decoded(text);
  DecodeEntities(decoded);
  return ToNarrow(decoded);
}

void GRPWIDGETPAGEHTML::NameFiles(XML::ELEMENT* element, std::vector<NAMED>& named)
{
  if (!element || element->GetName()->IsEmpty())
    return;
  GRPSTRING tag(*element->GetName());
  if (tag == u"style")
    NameStyleFiles(DecodedText(*element->GetValue()), named);
  bool sheetLink = tag == u"link" && AttributeText(element, u"rel").find("stylesheet") != std::string::npos;
  for (int i = 0; i < element->GetNumberOfAttributes(); i++)
  {
    XML::ELEMENT::ATTRIBUTE* attribute = element->GetAttribute(i);
    GRPSTRING* attributeName = attribute->GetName();
    std::string value = DecodedText(*attribute->GetValue());
    if (*attributeName == u"style")
      NamePictures(value, named);
    else if ((*attributeName == u"src" || *attributeName == u"href") && !value.empty())
      named.push_back({value, !(tag == u"link"), sheetLink});
  }
  for (int i = 0; i < element->GetNumberOfElements(); i++)
    NameFiles(element->GetElement(i), named);
}

GRPWIDGET* GRPWIDGETPAGEHTML::BuildElement(XML::ELEMENT* element, GRPWIDGET* parent, GRPWIDGET* after)
{
  if (!element || element->GetName()->IsEmpty())
    return nullptr;
  GRPSTRING tag(*element->GetName());
  if (tag == u"style")
  {
    GRPSTRING css(*element->GetValue());
    DecodeEntities(css);
    if (lowerCase)
      css.ToLowerCase();
    // The widgets made before it are matched again once the build or
    // insert holds.
    ParseStyleText(ToNarrow(css));
    return nullptr;
  }
  GRPSTRING widgetId, type, classText, groupName, action;
  std::string style;
  // The text is decoded by CreateWidget, once.
  GRPSTRING text(*element->GetValue());
  bool valued = false;
  std::vector<std::pair<std::string, std::string>> ordered;
  for (int i = 0; i < element->GetNumberOfAttributes(); i++)
  {
    XML::ELEMENT::ATTRIBUTE* attribute = element->GetAttribute(i);
    GRPSTRING* attributeName = attribute->GetName();
    GRPSTRING value(*attribute->GetValue());
    if (*attributeName == u"value")
    {
      text = value;
      valued = true;
    }
    DecodeEntities(value);
    if (lowerCase)
      value.ToLowerCase();
    std::string value8 = ToNarrow(value);
    if (*attributeName == u"id")
      widgetId = value;
    else if (*attributeName == u"type")
      type = value;
    else if (*attributeName == u"class")
      classText = value;
    else if (*attributeName == u"name")
      groupName = value;
    // Attributes declare in their order: a later one wins for the same
    // property, and the style attribute keeps what src or width declared.
    else if (*attributeName == u"style")
      style += ";" + value8;
    else if (*attributeName == u"src" || *attributeName == u"href")
      style += ";content:url('" + value8 + "')";
    else if (*attributeName == u"maxlength")
      style += ";text-maxlength:" + value8;
    else if (*attributeName == u"width" || *attributeName == u"height" || *attributeName == u"colspan" ||
             *attributeName == u"rowspan")
      style += ";" + ToNarrow(*attributeName) + ":" + value8;
    else if (*attributeName == u"action")
      action = value;
    ordered.emplace_back(ToNarrow(*attributeName), value8);
  }
  GRPSTRING fullClass(tag);
  if (!classText.IsEmpty())
  {
    fullClass.Add(u" ");
    fullClass.Add(classText);
  }
  // Text among child elements is laid out in runs, one holder each; a
  // "value" stays the widget's own text.
  bool mixed = HasTextRuns(element);
  if (mixed && !valued)
    text.Set(u"");
  GRPWIDGET* widget = CreateWidget(tag, type, widgetId, fullClass, style, text);
  if (!widget)
    return nullptr;
  GRPWIDGET::UNLISTED unlisted{widget};
  LowerText(widget);
  for (auto& entry : ordered)
    (*widget->GetAttributes())[entry.first] = entry.second;
  widget->ApplyAttributes();
  parent->AddChild(widget, after);
  if (!groupName.IsEmpty())
  {
    widget->GetGroupName()->Set(groupName);
    nameGroups[ToNarrow(groupName)].push_back(widget);
  }
  if (!action.IsEmpty())
    *widget->GetCommands() = ToNarrow(action);
  // A blank in the text between children parts what stands on either side.
  bool blank = false;
  for (int i = 0; i < element->GetNumberOfElements(); i++)
  {
    XML::ELEMENT* child = element->GetElement(i);
    const GRPSTRING* run = mixed ? TextRun(child) : nullptr;
    GRPWIDGET* built = run ? AddTextRun(*run, widget) : BuildElement(child, widget, nullptr);
    if (built)
      built->blankBefore = blank || (run && IsBlank(run->Get()[0]));
    if (run || child->GetName()->IsEmpty())
    {
      const GRPSTRING* text = run ? run : TextOf(child);
      blank = text && !text->IsEmpty() ? IsBlank(text->Get()[text->GetSize() - 1]) : blank;
    }
    else if (built)
      blank = false;
  }
  return widget;
}

bool GRPWIDGETPAGEHTML::IsBlank(char16_t unit)
{
  return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

const GRPSTRING* GRPWIDGETPAGEHTML::TextOf(XML::ELEMENT* child)
{
  if (!child->GetName()->IsEmpty() || child->GetNumberOfElements() != 1)
    return nullptr;
  XML::ELEMENT* data = child->GetElement(0);
  return data->GetType() == 3 ? data->GetValue() : nullptr;
}

const GRPSTRING* GRPWIDGETPAGEHTML::TextRun(XML::ELEMENT* child)
{
  const GRPSTRING* text = TextOf(child);
  const char16_t* units = text ? text->Get() : nullptr;
  for (uint32_t i = 0; units && i < text->GetSize(); i++)
    if (!IsBlank(units[i]))
      return text;
  return nullptr;
}

bool GRPWIDGETPAGEHTML::HasTextRuns(XML::ELEMENT* element)
{
  bool runs = false;
  bool elements = false;
  for (int i = 0; i < element->GetNumberOfElements(); i++)
  {
    XML::ELEMENT* child = element->GetElement(i);
    runs |= TextRun(child) != nullptr;
    elements |= !child->GetName()->IsEmpty();
  }
  return runs && elements;
}

GRPWIDGET* GRPWIDGETPAGEHTML::AddTextRun(const GRPSTRING& text, GRPWIDGET* parent)
{
  GRPSTRING tag(u"anonymous_text");
  GRPWIDGET* holder = CreateWidget(tag, GRPSTRING(), GRPSTRING(), tag, std::string(), text);
  if (!holder)
    return nullptr;
  GRPWIDGET::UNLISTED unlisted{holder};
  LowerText(holder);
  parent->AddChild(holder, nullptr);
  return holder;
}

void GRPWIDGETPAGEHTML::LowerText(GRPWIDGET* widget)
{
  if (!lowerCase || widget->GetText()->IsEmpty())
    return;
  GRPSTRING lower(*widget->GetText());
  lower.ToLowerCase();
  widget->SetText(lower);
}
