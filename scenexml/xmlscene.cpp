/*
 * Reads the sections of an XML scene description into tables of records, converting attribute text
 * to numbers, flags and ids on the way. ReadSections drives it in a fixed order that does not
 * depend on the order in the file: definitions come early because Lookup turns names into ids from
 * them, and layers come before the milestones attached to them. A missing attribute mostly takes a
 * default, and a number that had to be changed leaves a note. A section reader that returns false
 * ends the whole read, and running out of memory is turned into a fault text.
 */
#include "scenexml/xmlscene.h"

#include <algorithm> // std::find
#include <cmath>     // std::isfinite
#include <cstdlib>   // strtod
#include <iterator>  // std::begin, std::end
#include <new>       // std::bad_alloc
#include <string>

#include "foundation/kreaderlimits.h"
#include "foundation/knomemory.h"

namespace
{
bool IsSpace(char16_t c)
{
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Sign and decimal magnitude as the C library's long conversion reads them
// (leading blanks, an optional sign, digits up to the first other unit); the
// magnitude stops growing past 2^32.
void ReadDecimal(const GRPSTRING& text, bool& negative, uint64_t& magnitude)
{
  const char16_t* c = text.Get();
  negative = false;
  magnitude = 0;
  // A null text reads as 0.
  if (!c)
    return;
  while (IsSpace(*c))
    c++;
  if (*c == u'+' || *c == u'-')
    negative = *c++ == u'-';
  // The test comes before the multiplication, so the value ends below 2^36 and cannot overflow 64
  // bits, however long the text is. "99999999999" stops growing at 9999999999, which is still
  // large enough for the callers to see that it is out of range.
  for (; *c >= u'0' && *c <= u'9'; c++)
    if (magnitude <= 0xFFFFFFFFull)
      magnitude = magnitude * 10 + (uint64_t)(*c - u'0');
}

const XMLSCENE::KEYWORD LAYERFLAGS[] = {{u"All", 1021},     {u"Geometry", 2},  {u"Materials", 4},
                                        {u"Animation", 8},  {u"Locators", 16}, {u"Lights", 64},
                                        {u"Cameras", 128},  {u"Deformers", 256}};
// "none" has to stay last: ReadLayer passes a count of 2 to leave it out of the search when the
// form has no such word.
const XMLSCENE::KEYWORD LOOPS[] = {{u"repeat", 1}, {u"pingpong", 2}, {u"none", 0}};
const XMLSCENE::KEYWORD MILESTONETYPES[] = {{u"none", 0},   {u"hardstop", 1},    {u"finish", 2},
                                            {u"hardfinish", 3}, {u"spring", 4}, {u"deccelerate", 5},
                                            {u"bounce", 6}, {u"notify", 7}};
// Words are matched as spelled here, so correcting a spelling would stop files that use it from
// matching.
const XMLSCENE::KEYWORD TEXTURELAYERS[] = {{u"diffuse", 0}, {u"specular", 1},    {u"normal", 2},
                                           {u"reflexive", 3}, {u"opacity", 4},   {u"bumpmap", 5},
                                           {u"environment", 6}, {u"depth", 8}, {u"emisive", 10}};
const XMLSCENE::KEYWORD FACES[] = {{u"front", 0}, {u"back", 1}, {u"left", 2},
                                   {u"right", 3}, {u"top", 4},  {u"bottom", 5}};

template <size_t N>
constexpr size_t Count(const XMLSCENE::KEYWORD (&)[N])
{
  return N;
}
} // namespace

XMLSCENE::XMLSCENE(GRPIMPORTER* owner, const FORM& kind, const char* source)
    : form(kind), reader(owner), layerSource(source)
{
}

XMLSCENE::~XMLSCENE() = default;

//---------------------------------------------------------------- tree walking

std::vector<XML::ELEMENT*> XMLSCENE::Children(XML::ELEMENT* element, const char16_t* name)
{
  // A null name accepts children of any name, and a null element gives an empty list, so callers
  // can loop over the result without a check.
  std::vector<XML::ELEMENT*> found;
  if (!element)
    return found;
  int count = element->GetNumberOfElements();
  for (int i = 0; i < count; i++)
  {
    XML::ELEMENT* child = element->GetElement(i);
    if (child && child->GetType() != 3 && (!name || IsNamed(child, name)))
      found.push_back(child);
  }
  return found;
}

XML::ELEMENT* XMLSCENE::FirstChild(XML::ELEMENT* element, const char16_t* name)
{
  int count = element ? element->GetNumberOfElements() : 0;
  for (int i = 0; i < count; i++)
  {
    XML::ELEMENT* child = element->GetElement(i);
    if (child && child->GetType() != 3 && IsNamed(child, name))
      return child;
  }
  return nullptr;
}

bool XMLSCENE::IsNamed(XML::ELEMENT* element, const char16_t* name)
{
  return element && *element->GetName() == name;
}

//---------------------------------------------------------------- value forms

bool XMLSCENE::Has(XML::ELEMENT* element, const char16_t* name)
{
  return element && element->GetValueAttribute(name) != nullptr;
}

GRPSTRING XMLSCENE::Text(XML::ELEMENT* element, const char16_t* name)
{
  const char16_t* value = element ? element->GetValueAttribute(name) : nullptr;
  return GRPSTRING(value ? value : u"");
}

int32_t XMLSCENE::IntOf(const GRPSTRING& text, bool* changed)
{
  bool negative;
  uint64_t magnitude;
  ReadDecimal(text, negative, magnitude);
  // Out of range clamps, as a 32-bit long conversion does.
  const uint64_t most = negative ? 0x80000000ull : 0x7FFFFFFFull;
  // Negative texts may reach one further: "-2147483648" is in range, while "2147483648" becomes
  // 2147483647 and is reported as changed.
  if (changed)
    *changed = magnitude > most;
  // The negation is done in 64 bits because 2147483648 does not fit an int32_t until its sign is
  // applied.
  if (negative)
    return magnitude > most ? INT32_MIN : (int32_t)(0 - (int64_t)magnitude);
  return magnitude > most ? INT32_MAX : (int32_t)magnitude;
}

uint32_t XMLSCENE::UIntOf(const GRPSTRING& text, bool* changed)
{
  bool negative;
  uint64_t magnitude;
  ReadDecimal(text, negative, magnitude);
  if (changed)
    *changed = magnitude > 0xFFFFFFFFull;
  // Only the magnitude is tested, so "-1" becomes 4294967295 without counting as changed, while
  // "5000000000" is clamped to that same value and does count.
  if (magnitude > 0xFFFFFFFFull)
    return 0xFFFFFFFFu;
  // A negative text gives the negated value, as the unsigned conversion does.
  return negative ? (uint32_t)(0 - (uint32_t)magnitude) : (uint32_t)magnitude;
}

bool XMLSCENE::BoolOf(const GRPSTRING& text)
{
  if (text == u"true" || text == u"yes" || text == u"si")
    return true;
  // Other texts are read as numbers: "2" is true, and a word without leading digits, such as "on",
  // reads as 0 and is false.
  return IntOf(text) != 0;
}

double XMLSCENE::DoubleOf(const GRPSTRING& text, bool* changed)
{
  // Copying stops at the first unit outside ASCII, so the conversion sees just the part before it.
  std::string narrow;
  for (const char16_t* c = text.Get(); c && *c && *c < 0x80; c++)
    narrow += (char)*c;
  double value = strtod(narrow.c_str(), nullptr);
  const double limit = KREADERLIMITS::SCENE_XML_MAX_NUMBER;
  if (changed)
    *changed = !std::isfinite(value) || std::fabs(value) > limit;
  // strtod accepts "nan" and "inf" and returns infinity for "1e999". These become 0 rather than
  // the limit; finite values that are too large are clamped below.
  if (!std::isfinite(value))
    return 0.0;
  return std::max(-limit, std::min(limit, value));
}

float XMLSCENE::PercentOf(const GRPSTRING& text, bool* relative, bool* changed)
{
  // "50%" gives 0.5 with relative set, while "50" gives 50 with it cleared. The caller needs the
  // flag to tell a share from an absolute size.
  bool percent = text.FindCharacter(u'%') >= 0;
  if (relative)
    *relative = percent;
  if (!percent)
    return (float)DoubleOf(text, changed);
  GRPSTRING plain(text);
  plain.DeleteCharacter(u'%');
  return (float)(DoubleOf(plain, changed) / 100.0);
}

void XMLSCENE::NoteChanged(XML::ELEMENT* element, const char16_t* name, const GRPSTRING& given, double used)
{
  char number[32];
  // Ten significant digits are enough to show any 32-bit integer exactly, such as 4294967295.
  snprintf(number, sizeof(number), "%.10g", used);
  Note(GRPSTRING(u"") << *element->GetName() << " \"" << name << "\" is \"" << given << "\": " << number
                      << " is used instead");
}

template <typename T, typename OF>
T XMLSCENE::Noted(XML::ELEMENT* element, const char16_t* name, T fallback, OF of)
{
  // The fallback stands for a missing attribute only. One that is present but holds no number
  // converts to 0, and no note is made of that.
  if (!Has(element, name))
    return fallback;
  bool changed = false;
  GRPSTRING text = Text(element, name);
  T value = of(text, &changed);
  if (changed)
    NoteChanged(element, name, text, (double)value);
  return value;
}

int32_t XMLSCENE::Int(XML::ELEMENT* element, const char16_t* name, int32_t fallback)
{
  return Noted(element, name, fallback, [](const GRPSTRING& text, bool* changed) { return IntOf(text, changed); });
}

uint32_t XMLSCENE::UInt(XML::ELEMENT* element, const char16_t* name, uint32_t fallback)
{
  return Noted(element, name, fallback, [](const GRPSTRING& text, bool* changed) { return UIntOf(text, changed); });
}

int64_t XMLSCENE::FrameNumber(XML::ELEMENT* element, const char16_t* name)
{
  bool changed = false;
  GRPSTRING text = Text(element, name);
  // Two limits apply in turn, the 32-bit range in IntOf and then the reader's own number limit,
  // and a change by either one is noted. A missing attribute gives 0, so callers test for it
  // first.
  const int64_t limit = (int64_t)KREADERLIMITS::SCENE_XML_MAX_NUMBER;
  int64_t given = IntOf(text, &changed);
  int64_t frame = std::max(-limit, std::min(limit, given));
  if (changed || frame != given)
    NoteChanged(element, name, text, (double)frame);
  return frame;
}

bool XMLSCENE::Bool(XML::ELEMENT* element, const char16_t* name, bool fallback)
{
  return Has(element, name) ? BoolOf(Text(element, name)) : fallback;
}

double XMLSCENE::Double(XML::ELEMENT* element, const char16_t* name, double fallback)
{
  return Noted(element, name, fallback, [](const GRPSTRING& text, bool* changed) { return DoubleOf(text, changed); });
}

float XMLSCENE::Float(XML::ELEMENT* element, const char16_t* name, float fallback)
{
  return (float)Double(element, name, fallback);
}

float XMLSCENE::Percent(XML::ELEMENT* element, const char16_t* name, float fallback, bool* relative)
{
  // Noted returns the fallback without running the conversion when the attribute is missing, so
  // the flag has to be given its value beforehand.
  if (relative)
    *relative = false;
  return Noted(element, name, fallback,
               [relative](const GRPSTRING& text, bool* changed) { return PercentOf(text, relative, changed); });
}

int32_t XMLSCENE::Keyword(const GRPSTRING& text, const KEYWORD* table, size_t count, int32_t fallback)
{
  // The whole text has to equal a word, unlike the two searches below, which look for words inside
  // the text.
  for (size_t i = 0; i < count; i++)
    if (text == table[i].word)
      return table[i].value;
  return fallback;
}

int32_t XMLSCENE::KeywordFlags(const GRPSTRING& text, const KEYWORD* table, size_t count, int32_t start,
                               uint32_t offset)
{
  // Bits are added to start for each word found anywhere from offset on, so separators do not
  // matter. With the layer table and a start of 8, "Geometry Lights" gives 8 + 2 + 64 = 74. An
  // offset past the end of the text finds nothing.
  int32_t flags = start;
  for (size_t i = 0; i < count; i++)
    if (offset <= text.GetSize() && text.Find(table[i].word, offset) >= 0)
      flags |= table[i].value;
  return flags;
}

int32_t XMLSCENE::FirstKeywordFound(const GRPSTRING& text, const KEYWORD* table, size_t count,
                                    int32_t fallback)
{
  // The order of the table decides, not the position in the text: when two words occur, the one
  // listed first wins.
  for (size_t i = 0; i < count; i++)
    if (text.Find(table[i].word) >= 0)
      return table[i].value;
  return fallback;
}

namespace
{
std::u16string Key(const GRPSTRING& name)
{
  return std::u16string(name.Get() ? name.Get() : u"", name.GetSize());
}
} // namespace

uint32_t XMLSCENE::Lookup(const GRPSTRING& name) const
{
  auto found = definitions.find(Key(name));
  // An unknown name gives 0, just as a name defined as 0 does; Defines tells the two apart.
  return found == definitions.end() ? 0 : found->second;
}

bool XMLSCENE::Defines(const GRPSTRING& name) const
{
  return definitions.count(Key(name)) > 0;
}

uint32_t XMLSCENE::Ref(XML::ELEMENT* element, const char16_t* name) const
{
  return Has(element, name) ? Lookup(Text(element, name)) : 0;
}

bool XMLSCENE::ReadDefinitions(XML::ELEMENT* block)
{
  // Blocks add to one table, and the strings section, which can hold further blocks, is read after
  // the main one. A name given in both therefore keeps its value from the definitions section.
  return KNOMEMORY::Run([&] {
    // emplace keeps the first definition of a name.
    std::vector<XML::ELEMENT*> items = Children(block);
    MakeRoom(definitions, items.size());
    // Values are read as signed and then stored as unsigned: "-1" is stored as 4294967295, while
    // "4294967295" itself is clamped to 2147483647 and noted.
    for (XML::ELEMENT* item : items)
      definitions.emplace(Key(Text(item, u"name")), (uint32_t)Int(item, u"value"));
    return true;
  }, [&] {
    fault = "out of memory in a definitions block";
    return false;
  });
}

//---------------------------------------------------------------- dispatcher

namespace
{
// Used for the notes alone. A section added to ReadSections has to be listed here too, or it would
// be reported as not being a section.
const char16_t* const SECTIONS[] = {u"head",     u"config",     u"definitions", u"strings",  u"layers",   u"states",
                                    u"milestones", u"overlays", u"elements",    u"texts",    u"gui",      u"commands",
                                    u"materials", u"schemes",   u"passes",      u"audio"};
} // namespace

void XMLSCENE::NoteUnreadElements(XML::ELEMENT* top)
{
  // Each name once: a section given again, or an element that is no section.
  std::unordered_map<std::u16string, int> seen;
  for (XML::ELEMENT* child : Children(top))
  {
    const GRPSTRING& name = *child->GetName();
    if (name.IsEmpty()) // a run of text
      continue;
    // Counting keeps it to one note for each name: a section is noted exactly at its second
    // appearance, so three "layers" blocks give a single note. ReadSections takes the first of
    // them through FirstChild.
    int times = ++seen[Key(name)];
    bool section = std::find(std::begin(SECTIONS), std::end(SECTIONS), Key(name)) != std::end(SECTIONS);
    if (section && times == 2)
      Note(GRPSTRING(u"a second \"") << name << "\" section is not read");
    else if (!section && times == 1)
      Note(GRPSTRING(u"\"") << name << "\" is not a section: not read");
  }
}

bool XMLSCENE::ReadSections(XML::ELEMENT* top)
{
  // Cleared first, so that a reason left from an earlier read is not taken for one of this read.
  fault = nullptr;
  return KNOMEMORY::Run([&] {
    NoteUnreadElements(top);
    if (XML::ELEMENT* section = FirstChild(top, u"head"))
      ReadHead(section);
    if (XML::ELEMENT* section = FirstChild(top, u"config"))
      if (!ReadConfig(section))
        return false;
    if (XML::ELEMENT* section = FirstChild(top, u"definitions"))
      if (!ReadDefinitions(section))
        return false;
    if (XML::ELEMENT* section = FirstChild(top, u"strings"))
      ReadStrings(section);
    if (XML::ELEMENT* section = FirstChild(top, u"layers"))
      if (!ReadLayers(section))
        return false;
    if (XML::ELEMENT* section = FirstChild(top, u"states"))
      ReadStates(section);
    // Has to follow the layers, because milestones are stored in the layer records; read earlier,
    // each group would find its id undeclared.
    if (XML::ELEMENT* section = FirstChild(top, u"milestones"))
      ReadMilestones(section);
    if (XML::ELEMENT* section = FirstChild(top, u"overlays"))
      if (!ReadOverlays(section))
        return false;
    if (XML::ELEMENT* section = FirstChild(top, u"elements"))
      ReadElements(section);
    // [texts]
    if (XML::ELEMENT* section = FirstChild(top, u"texts"))
      if (!ReadTexts(section))
        return false;
    if (XML::ELEMENT* section = FirstChild(top, u"gui"))
      if (form.gui)
        ReadGui(section);
    if (XML::ELEMENT* section = FirstChild(top, u"commands"))
      ReadCommands(section);
    if (XML::ELEMENT* section = FirstChild(top, u"materials"))
      ReadMaterials(section);
    // [schemes], [passes], [audio]
    if (XML::ELEMENT* section = FirstChild(top, u"schemes"))
      ReadSchemes(section);
    if (XML::ELEMENT* section = FirstChild(top, u"passes"))
      ReadPasses(section);
    if (XML::ELEMENT* section = FirstChild(top, u"audio"))
      if (!ReadAudio(section))
        return false;
    return true;
  }, [&] {
    fault = "out of memory";
    return false;
  });
}

//---------------------------------------------------------------- head, config, strings

void XMLSCENE::ReadHead(XML::ELEMENT* section)
{
  for (XML::ELEMENT* item : Children(section))
    head.emplace_back(*item->GetName(), *item->GetValue());
}

bool XMLSCENE::ReadConfig(XML::ELEMENT* section)
{
  for (XML::ELEMENT* item : Children(section))
  {
    if (IsNamed(item, u"light"))
      ReadLight(item);
    else if (IsNamed(item, u"scale"))
      ReadScale(item);
    // [fonts]
    else if (IsNamed(item, u"font") && !ReadFont(item))
      return false;
  }
  // Runs after the loop, so font items may stand anywhere among the lights and scales of the
  // section.
  return LoadFonts();
}

void XMLSCENE::ReadLight(XML::ELEMENT* item)
{
  std::unique_ptr<LIGHT> light(new LIGHT());
  light->name = Text(item, u"name");
  // Each row ties an attribute to its bit and its field. The bits in given record which attributes
  // the file had, so that a value of 0 in the file can be told from a missing one.
  struct
  {
    const char16_t* name;
    int32_t bit;
    float LIGHT::*field;
  } const values[] = {{u"multiplier", LIGHT_MULTIPLIER, &LIGHT::multiplier},
                      {u"constantattenuattion", LIGHT_CONSTANT, &LIGHT::constant},
                      {u"linearattenuattion", LIGHT_LINEAR, &LIGHT::linear},
                      {u"quadraticattenuattion", LIGHT_QUADRATIC, &LIGHT::quadratic},
                      {u"cubicattenuattion", LIGHT_CUBIC, &LIGHT::cubic}};
  for (const auto& value : values)
    if (Has(item, value.name))
    {
      light->given |= value.bit;
      (*light).*value.field = Float(item, value.name);
    }
  lights.push_back(std::move(light));
}

void XMLSCENE::ReadScale(XML::ELEMENT* item)
{
  // Each scale item sets all three axes, so the last one wins as a whole: x="2" followed by an
  // item with y="3" leaves 1, 3, 1.
  scale[0] = Float(item, u"x", 1.0f);
  scale[1] = Float(item, u"y", 1.0f);
  scale[2] = Float(item, u"z", 1.0f);
}

bool XMLSCENE::ReadStrings(XML::ELEMENT* section)
{
  GRPSTRING chosen = Text(section, u"default");
  for (XML::ELEMENT* item : Children(section))
  {
    if (IsNamed(item, u"definitions"))
      ReadDefinitions(item);
    // Languages other than the default one are passed over, so their strings take no memory.
    // Definitions blocks are read whichever language is chosen.
    if (!IsNamed(item, u"language") || Text(item, u"name") != chosen)
      continue;
    std::unique_ptr<LANGUAGE> language(new LANGUAGE());
    language->name = chosen;
    for (XML::ELEMENT* entry : Children(item, u"string"))
      if (Has(entry, u"id"))
        language->strings.emplace_back(Text(entry, u"id"), Text(entry, u"value"));
    languages.push_back(std::move(language));
  }
  return true;
}

//---------------------------------------------------------------- layers, milestones

bool XMLSCENE::ReadLayers(XML::ELEMENT* section)
{
  // The attributes of the section itself are kept as name and value pairs in the order of the
  // file.
  KVECTOR<XML::ELEMENT::ATTRIBUTE*>* options = section->GetAttributes();
  for (uint32_t i = 0; options && i < options->size; i++)
    if (XML::ELEMENT::ATTRIBUTE* option = options->data[i])
      layerOptions.emplace_back(*option->GetName(), *option->GetValue());
  for (XML::ELEMENT* item : Children(section, u"layer"))
    if (!ReadLayer(item))
      return false;
  return true;
}

bool XMLSCENE::ReadLayer(XML::ELEMENT* item)
{
  // Both attributes are required, and one layer lacking either fails the read of the whole scene.
  if (!Has(item, u"file") || !Has(item, u"id"))
  {
    fault = "a layer without \"file\" or \"id\"";
    return false;
  }
  std::unique_ptr<LAYER> layer(new LAYER());
  layer->file = Text(item, u"file");
  layer->name = Text(item, u"id");
  // A name without a definition gives id 0, so several such layers share that id and FindLayer
  // returns the first of them.
  layer->id = Lookup(layer->name);
  // Stricter than BoolOf: "yes" or "1" leaves the layer's status false.
  layer->status = Text(item, u"status") == u"true";
  layer->speed = Double(item, u"speed", 1.0);
  layer->loopMode = Keyword(Text(item, u"loop"), LOOPS, form.loopNone ? Count(LOOPS) : 2, 0);
  // Bit 1 marks a given start and bit 2 a given end, so both give 3. The bits tell a trim at frame
  // 0 from no trim at all.
  if (Has(item, u"trim_start"))
  {
    layer->trimStart = FrameNumber(item, u"trim_start");
    layer->trimFlags |= 1;
  }
  if (Has(item, u"trim_end"))
  {
    layer->trimEnd = FrameNumber(item, u"trim_end");
    layer->trimFlags |= 2;
  }
  // Animation is always read; each keyword found adds its bits.
  layer->loadFlags = KeywordFlags(Text(item, u"flags"), LAYERFLAGS, Count(LAYERFLAGS), 8);
  uint32_t id = layer->id;
  layers.emplace_back(id, std::move(layer));
  return true;
}

XMLSCENE::LAYER* XMLSCENE::FindLayer(uint32_t id) const
{
  // Null means either that no entry has the id or that the first one with it is an empty entry
  // left by ReadMilestones, so callers have to check the result.
  for (const auto& entry : layers)
    if (entry.first == id)
      return entry.second.get();
  return nullptr;
}

void XMLSCENE::ReadMilestones(XML::ELEMENT* section)
{
  for (XML::ELEMENT* group : Children(section))
  {
    if (!Has(group, u"id"))
      continue;
    uint32_t id = Ref(group, u"id");
    bool declared = false;
    for (const auto& entry : layers)
      declared = declared || entry.first == id;
    // An undeclared id keeps an empty entry and its milestones are dropped.
    if (!declared)
    {
      layers.emplace_back(id, nullptr);
      continue;
    }
    for (XML::ELEMENT* item : Children(group))
      AddMilestone(id, item);
  }
}

void XMLSCENE::AddMilestone(uint32_t layerId, XML::ELEMENT* item)
{
  LAYER* layer = FindLayer(layerId);
  // A second group for an undeclared id finds the empty entry made for the first and passes as
  // declared. Its items end here, because that entry has no record to hold them.
  if (!layer)
    return;
  std::unique_ptr<MILESTONE> milestone(new MILESTONE());
  milestone->name = Text(item, u"name");
  milestone->id = Lookup(milestone->name);
  milestone->active = Bool(item, u"active");
  milestone->start = Float(item, u"start");
  milestone->end = Float(item, u"end");
  milestone->passes = Int(item, u"passes");
  milestone->type = Keyword(Text(item, u"type"), MILESTONETYPES, Count(MILESTONETYPES), 0);
  layer->milestones.push_back(std::move(milestone));
}

//---------------------------------------------------------------- elements, materials

void XMLSCENE::ReadElements(XML::ELEMENT* section)
{
  for (XML::ELEMENT* item : Children(section, u"element"))
  {
    std::unique_ptr<ELEMENT> record(new ELEMENT());
    // An element without a name still adds a record, which keeps its place in the list, but none
    // of its attributes are read.
    if (Has(item, u"name"))
    {
      record->name = Text(item, u"name");
      if (Has(item, u"shader"))
      {
        record->shader = Text(item, u"shader");
        // The mask gathers one bit for each attribute given, so that a property missing from the
        // file can be told from one set to its default.
        record->mask |= ELEMENT_SHADER;
      }
      if (Has(item, u"priority"))
      {
        // Reading it as unsigned lets both "-1" and "4294967295" arrive as -1 without a note.
        record->priority = (int32_t)UInt(item, u"priority");
        record->mask |= ELEMENT_PRIORITY;
      }
      if (Has(item, u"material"))
      {
        record->material = Text(item, u"material");
        record->mask |= ELEMENT_MATERIAL;
      }
      if (Has(item, u"visibility"))
      {
        record->visible = Bool(item, u"visibility");
        record->mask |= ELEMENT_VISIBILITY;
      }
    }
    elements.push_back(std::move(record));
  }
}

void XMLSCENE::ReadMaterials(XML::ELEMENT* section)
{
  for (XML::ELEMENT* item : Children(section, u"material"))
    ReadMaterial(item);
}

void XMLSCENE::ReadMaterial(XML::ELEMENT* item)
{
  std::unique_ptr<MATERIAL> material(new MATERIAL());
  material->name = Text(item, u"name");
  // Each child becomes a slot whatever its element name is, and an "id" that is missing or unknown
  // counts as diffuse.
  for (XML::ELEMENT* child : Children(item))
  {
    std::unique_ptr<MATERIAL::SLOT> slot(new MATERIAL::SLOT());
    slot->type = Keyword(Text(child, u"id"), TEXTURELAYERS, Count(TEXTURELAYERS), 0);
    // A "file" on the slot itself is stored as face 0, the same number as "front", and comes ahead
    // of the face children. A slot with both a file and a front face therefore holds two entries
    // numbered 0.
    if (Has(child, u"file"))
      slot->faces.emplace_back(0u, Text(child, u"file"));
    for (XML::ELEMENT* face : Children(child, u"face"))
      slot->faces.emplace_back((uint32_t)Keyword(Text(face, u"id"), FACES, Count(FACES), 0),
                               Text(face, u"file"));
    material->slots.push_back(std::move(slot));
  }
  materials.push_back(std::move(material));
}

//---------------------------------------------------------------- clear

void XMLSCENE::Clear()
{
  // The layer, light, element and material tables own their records, so pointers obtained from
  // them, such as those from FindLayer, must not be used after this.
  head.clear();
  definitions.clear();
  notes.clear();
  stateIds.clear();
  overlayIds.clear();
  subNames.clear();
  colours.clear();
  languages.clear();
  fonts.clear();
  textBoxes.clear();
  lights.clear();
  elements.clear();
  media.clear();
  music.clear();
  layers.clear();
  overlays.clear();
  materials.clear();
  passes.clear();
  sounds.clear();
}
