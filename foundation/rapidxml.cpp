#include "foundation/rapidxml.h"

#include <algorithm> // max, count, fill
#include <cstdint>   // SIZE_MAX
#include <cstring>   // strstr, strchr, strlen
#include <exception>
#include <new> // nothrow
#include <rapidxml/rapidxml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/kformatter.h"
#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"

namespace
{
typedef rapidxml::xml_node<char> NODE;
typedef rapidxml::internal::lookup_tables<0> TABLES;

bool IsBlank(char c) { return TABLES::lookup_whitespace[(unsigned char)c] != 0; }
bool IsNameCharacter(char c) { return TABLES::lookup_node_name[(unsigned char)c] != 0; }
bool IsAttributeNameCharacter(char c) { return TABLES::lookup_attribute_name[(unsigned char)c] != 0; }

// Just past the first mark at or after p, or the terminator when none.
const char* SkipPast(const char* p, const char* mark)
{
  const char* hit = strstr(p, mark);
  return hit ? hit + strlen(mark) : p + strlen(p);
}

// Just past the literal, comment or instruction at p, or p when none
// starts there (the terminator when it is not closed).
const char* SkipDeclarationPart(const char* p)
{
  if (*p == '"' || *p == '\'')
  {
    const char* close = strchr(p + 1, *p);
    return close ? close + 1 : p + strlen(p);
  }
  if (strncmp(p, "<!--", 4) == 0)
    return SkipPast(p + 4, "-->");
  if (strncmp(p, "<?", 2) == 0)
    return SkipPast(p + 2, "?>");
  return p;
}

// A document type declaration after "<!DOCTYPE ", with its bracketed part;
// a bracket or '>' inside a literal, comment or instruction is text. Its
// closing '>', or null when it is not closed.
const char* DoctypeClose(const char* p)
{
  int depth = 0;
  while (*p && (depth > 0 || *p != '>'))
  {
    const char* past = SkipDeclarationPart(p);
    if (past != p)
    {
      p = past;
      continue;
    }
    depth += *p == '[' ? 1 : *p == ']' && depth > 0 ? -1 : 0;
    p++;
  }
  return *p ? p : nullptr;
}

// Just past a document type declaration, or the terminator.
const char* SkipDoctype(const char* p)
{
  const char* close = DoctypeClose(p);
  return close ? close + 1 : p + strlen(p);
}

// The document type declaration of the prolog turned to blanks, so that
// the parser, which counts its brackets without regard to literals, skips
// it whole; one it would refuse is left to it.
void BlankDoctype(std::string& text)
{
  char* p = &text[0];
  while (true)
  {
    while (IsBlank(*p))
      p++;
    const char* past = strncmp(p, "<!--", 4) == 0 || strncmp(p, "<?", 2) == 0 ? SkipDeclarationPart(p) : p;
    if (past == p)
      break;
    p = (char*)past;
  }
  if (strncmp(p, "<!DOCTYPE", 9) != 0 || !IsBlank(p[9]))
    return;
  const char* close = DoctypeClose(p + 10);
  if (close)
    std::fill(p, (char*)close + 1, ' ');
}

// An element's start tag after its '<': its name and its attributes with
// their quoted values. Sets opens when the tag opens an element that has
// content ('>' rather than "/>"). Stops where the parser would refuse.
const char* SkipStartTag(const char* p, bool& opens)
{
  opens = false;
  const char* start = p;
  while (IsNameCharacter(*p))
    p++;
  if (p == start)
    return p;
  while (IsBlank(*p))
    p++;
  while (IsAttributeNameCharacter(*p))
  {
    while (IsAttributeNameCharacter(*p))
      p++;
    while (IsBlank(*p))
      p++;
    if (*p != '=')
      return p;
    p++;
    while (IsBlank(*p))
      p++;
    char quote = *p;
    if (quote != '"' && quote != '\'')
      return p;
    // Values are short: a plain loop beats a library search here.
    const char* end = p + 1;
    while (*end && *end != quote)
      end++;
    if (!*end)
      return end;
    p = end + 1;
    while (IsBlank(*p))
      p++;
  }
  if (*p == '>')
  {
    opens = true;
    return p + 1;
  }
  return *p == '/' && p[1] == '>' ? p + 2 : p;
}

// Walks the tags of a text with the parser's own rules for what opens an
// element (start tags, with comments, CDATA, declarations and quoted
// attribute values skipped as it skips them) and what closes one. Calls
// open (name, name size, the tag's '<') for each start tag of an element
// with content and close (name, name size) for each end tag. Where the
// parser would refuse the text, the walk goes on as if over character data.
template <typename OPEN, typename CLOSE>
void WalkTags(const char* p, OPEN open, CLOSE close)
{
  while ((p = strchr(p, '<')) != nullptr)
  {
    const char* tag = p++;
    if (*p == '/')
    {
      const char* name = ++p;
      while (IsNameCharacter(*p))
        p++;
      close(name, (size_t)(p - name));
    }
    else if (*p == '?')
      p = SkipPast(p + 1, "?>");
    else if (*p != '!')
    {
      bool opens = false;
      const char* name = p;
      p = SkipStartTag(p, opens);
      size_t size = 0;
      while (IsNameCharacter(name[size]))
        size++;
      if (opens)
        open(name, size, tag);
    }
    else if (strncmp(p, "!--", 3) == 0)
      p = SkipPast(p + 3, "-->");
    else if (strncmp(p, "![CDATA[", 8) == 0)
      p = SkipPast(p + 8, "]]>");
    else if (strncmp(p, "!DOCTYPE", 8) == 0 && IsBlank(p[8]))
      p = SkipDoctype(p + 9);
    else
      p = SkipPast(p + 1, ">");
  }
}

// The deepest element nesting the parser reaches in a text. RapidXML
// recurses once per level and has no limit of its own, so a text is
// measured before it is handed over; past a place the parser would refuse
// the walk can only count deeper than the parser gets.
int NestingDepth(const char* p)
{
  int depth = 0;
  int deepest = 0;
  WalkTags(
      p, [&](const char*, size_t, const char*) { deepest = std::max(deepest, ++depth); },
      [&](const char*, size_t) { depth = std::max(depth - 1, 0); });
  return deepest;
}

// The first element of the text, in document order, that no end tag of its
// own name closes (HTML's <img ...> or <link ...> written as in HTML): "<img>
// of line 12", or empty when every element is closed. The parser takes any
// end tag for the innermost element, so such a text only fails at its end.
// An end tag finds the innermost open element of its name at once (each
// open element links to the next outer one of its name), and each element
// is opened and left once: the walk is linear however many end tags are
// stray.
std::string FirstUnclosed(const char* text)
{
  const size_t NONE = SIZE_MAX;
  struct OPENED
  {
    const char* name;
    size_t size;
    const char* tag;
    size_t outer; // the next outer open element of the same name, or NONE
  };
  // Room for every tag at once: the stack is never moved while it grows.
  std::vector<OPENED> opened;
  opened.reserve((size_t)std::count(text, text + strlen(text), '<'));
  std::unordered_map<std::string_view, size_t> innermost;
  bool any = false;
  OPENED found = {};
  auto keep = [&](const OPENED& element) {
    if (!any || element.tag < found.tag)
      found = element;
    any = true;
  };
  auto pop = [&]() {
    innermost[std::string_view(opened.back().name, opened.back().size)] = opened.back().outer;
    opened.pop_back();
  };
  WalkTags(
      text,
      [&](const char* name, size_t size, const char* tag) {
        auto at = innermost.emplace(std::string_view(name, size), NONE).first;
        opened.push_back({name, size, tag, at->second});
        at->second = opened.size() - 1;
      },
      [&](const char* name, size_t size) {
        auto named = innermost.find(std::string_view(name, size));
        if (named == innermost.end() || named->second == NONE)
          return; // no element of that name is open
        // The elements inside it are left unclosed.
        for (size_t k = named->second; opened.size() > k + 1;)
        {
          keep(opened.back());
          pop();
        }
        pop();
      });
  for (const OPENED& element : opened)
    keep(element);
  if (!any)
    return std::string();
  int line = 1 + (int)std::count(text, found.tag, '\n');
  return "<" + std::string(found.name, found.size) + "> of line " + std::to_string(line);
}

void SetFromUTF8(GRPSTRING& out, const char* text, size_t size)
{
  if (size)
    out.ConvertFromUTF8((const uint8_t*)text, (int)size);
  else
    out.Set(u"");
}

uint32_t CountAttributes(const NODE* node)
{
  uint32_t count = 0;
  for (const rapidxml::xml_attribute<char>* a = node->first_attribute(); a; a = a->next_attribute())
    count++;
  return count;
}

// The capacities of the empty texts an element and an attribute start with
// (a default string; a copy of the empty text).
const uint32_t ELEMENT_EMPTY = GRPSTRING::DEFAULT_CAPACITY;
const uint32_t ATTRIBUTE_EMPTY = 2;

uint32_t CountChildren(const NODE* node)
{
  uint32_t count = 0;
  for (const NODE* child = node->first_node(); child; child = child->next_sibling())
    count++;
  return count;
}
} // namespace

// Copies the parsed document into the empty document element, converting
// straight into the elements' own strings. The arrays are sized once from
// the counts, so a wide element's children are not copied at every growth
// step.
void RAPIDXML::Build(const rapidxml::xml_node<char>* document, RAPIDXMLELEMENT* element)
{
  SetFromUTF8(*element->GetName(), document->name(), document->name_size());
  SetFromUTF8(*element->GetValue(), document->value(), document->value_size());
  Reserve(element->children, CountChildren(document));
  for (const NODE* child = document->first_node(); child; child = child->next_sibling())
    AddBuilt(child, element);
}

// A node and all below it as a new child of father, made in one go from the
// arena, with the texts and capacities SetFromUTF8 would give. The depth
// was measured before the parse, so the recursion is bounded.
void RAPIDXML::AddBuilt(const rapidxml::xml_node<char>* node, RAPIDXMLELEMENT* father)
{
  if (node->type() == rapidxml::node_data)
  {
    AddText(father, node->value(), node->value_size());
    return;
  }
  if (node->type() != rapidxml::node_element)
  {
    father->Adopt(NewElement(nullptr, 0, nullptr, 0, 0));
    return;
  }
  RAPIDXMLELEMENT* element = NewElement(node->name(), node->name_size(), node->value(), node->value_size(), 0);
  father->Adopt(element);
  KVECTOR<XML::ELEMENT::ATTRIBUTE*>& attributes = element->attributes;
  Lend(attributes, CountAttributes(node));
  for (const rapidxml::xml_attribute<char>* a = node->first_attribute(); a; a = a->next_attribute())
    attributes.data[attributes.size++] = new (arena) XML::ELEMENT::ATTRIBUTE(
        Borrow(a->name(), a->name_size(), ATTRIBUTE_EMPTY), Borrow(a->value(), a->value_size(), ATTRIBUTE_EMPTY));
  uint32_t count = CountChildren(node);
  for (const NODE* child = node->first_node(); child; child = child->next_sibling())
    count += BlankBefore(child) ? 1 : 0;
  Lend(element->children, count);
  for (const NODE* child = node->first_node(); child; child = child->next_sibling())
  {
    if (size_t blanks = BlankBefore(child))
      AddText(element, child->name() - 1 - blanks - parsed + original.c_str(), blanks);
    AddBuilt(child, element);
  }
}

// A text as the parser gives one: an empty element holding a text element.
void RAPIDXML::AddText(RAPIDXMLELEMENT* father, const char* text, size_t size)
{
  RAPIDXMLELEMENT* holder = NewElement(nullptr, 0, nullptr, 0, 0);
  father->Adopt(holder);
  Lend(holder->children, holder->children.step); // as the first Add grows it
  Put(holder, NewElement(nullptr, 0, text, size, 3));
}

// With blanks kept: the length of the run of blanks between the end of a
// tag and this element's start tag, which the parser drops (0 when none,
// or when a text before it holds them).
size_t RAPIDXML::BlankBefore(const rapidxml::xml_node<char>* node) const
{
  if (!keepBlanks || !parsed || node->type() != rapidxml::node_element)
    return 0;
  const NODE* previous = node->previous_sibling();
  if (previous && previous->type() == rapidxml::node_data)
    return 0;
  // The start tag's '<' in the untouched text.
  size_t at = (size_t)(node->name() - parsed) - 1;
  size_t start = at;
  while (start > 0 && IsBlank(original[start - 1]))
    start--;
  if (start == at || start == 0 || original[start - 1] != '>')
    return 0;
  return at - start;
}

// Adopt into a new element whose children have their room already: the
// same father and entry without the calls.
void RAPIDXML::Put(RAPIDXMLELEMENT* father, RAPIDXMLELEMENT* child)
{
  child->father = father;
  father->children.data[father->children.size++] = child;
}

RAPIDXMLELEMENT* RAPIDXML::NewElement(const char* name, size_t nameSize, const char* text, size_t textSize, int kind)
{
  return new (arena)
      RAPIDXMLELEMENT(Borrow(name, nameSize, ELEMENT_EMPTY), Borrow(text, textSize, ELEMENT_EMPTY), kind);
}

// A text from the parser in arena units, as SetFromUTF8 leaves a string
// that was empty with emptyCapacity units: converted into a buffer of the
// size AllocBuffer gives for its units, or left empty when it makes none.
// Room is taken for one unit a byte, which the units of a text that is not
// all ASCII leave partly unused.
GRPSTRING::BORROWED RAPIDXML::Borrow(const char* utf8, size_t size, uint32_t emptyCapacity)
{
  auto capacityFor = [emptyCapacity](uint32_t n) { return n + 1 >= emptyCapacity ? 2 * (n + 1) : emptyCapacity; };
  const uint8_t* bytes = (const uint8_t*)utf8;
  char16_t* units = arena.AllocateUnits(capacityFor((uint32_t)size));
  uint32_t n = 0;
  while (n < size && bytes[n] < 0x80)
  {
    units[n] = bytes[n];
    n++;
  }
  units[n] = 0;
  if (n < size)
    n = GRPSTRING::DecodeUTF8(bytes, (int)size, units, (uint32_t)size);
  return {units, n, capacityFor(n)};
}

template <typename T>
void RAPIDXML::Reserve(KVECTOR<T>& list, uint32_t more)
{
  if (list.size + more > list.capacity)
    list.Resize(list.size + more);
}

// Arena slots for the count entries an empty array of a new element gets
// (the capacity Reserve gives it).
template <typename T>
void RAPIDXML::Lend(KVECTOR<T>& list, uint32_t count)
{
  if (count)
    list.Borrow((T*)arena.Allocate(count * sizeof(T)), count);
}

RAPIDXML::RAPIDXML() = default;

RAPIDXML::~RAPIDXML()
{
  delete document;
}

XML::ELEMENT* RAPIDXML::Parse(const char16_t* text)
{
  return ParseText(text, true);
}

XML::ELEMENT* RAPIDXML::ParseText(const char16_t* text, bool translateReferences)
{
  if (!text)
    return nullptr;
  documentElement.SetName(u"root");
  if (!document)
    document = new (std::nothrow) rapidxml::xml_document<char>();
  // Refused memory is the caller's to say (it names the file).
  refused = !document;
  if (refused)
    return nullptr;

  size_t length = std::char_traits<char16_t>::length(text);
  if (length > KREADERLIMITS::XML_MAX_TEXT_UNITS)
  {
    KLOGSINK::Log("XML::Parse", 4, "text of %zu units is above the limit", length);
    return nullptr;
  }
  // The parser works in place: it writes into the text it reads.
  std::string utf8 = KFORMATTER::ToUTF8(text, length);
  int depth = NestingDepth(utf8.c_str());
  if (depth > KREADERLIMITS::XML_MAX_DEPTH)
  {
    KLOGSINK::Log("XML::Parse", 4, "elements nested %d deep, above the limit", depth);
    return nullptr;
  }
  // The untouched copy is needed while the tree is built, on every way out.
  struct FORGET
  {
    RAPIDXML* xml;
    ~FORGET()
    {
      xml->original = std::string();
      xml->parsed = nullptr;
    }
  } forget{this};
  if (keepBlanks)
  {
    original = utf8;
    parsed = utf8.c_str();
  }
  try
  {
    document->clear(); // the last parse's nodes and memory
    BlankDoctype(utf8);
    if (translateReferences)
      document->parse<0>(&utf8[0]);
    else
      document->parse<rapidxml::parse_no_entity_translation>(&utf8[0]);
    // Each text is read into an empty tree.
    documentElement.DeleteAllElements();
    root = nullptr;
    Build(document, &documentElement);
  }
  catch (const rapidxml::parse_error& error)
  {
    const char* where = error.where<char>();
    // The parser wrote into the text: the element left open is looked for
    // in a fresh copy.
    std::string open;
    if (strcmp(error.what(), "unexpected end of data") == 0)
      open = FirstUnclosed(KFORMATTER::ToUTF8(text, length).c_str());
    if (where >= utf8.c_str() && where <= utf8.c_str() + utf8.size() && !open.empty())
      KLOGSINK::Log("XML::Parse", 4, "%s at byte %zu: %s is not closed", error.what(),
                    (size_t)(where - utf8.c_str()), open.c_str());
    else if (where >= utf8.c_str() && where <= utf8.c_str() + utf8.size())
      KLOGSINK::Log("XML::Parse", 4, "%s at byte %zu", error.what(), (size_t)(where - utf8.c_str()));
    else
      KLOGSINK::Log("XML::Parse", 4, "%s", error.what());
    return nullptr;
  }
  catch (const std::bad_alloc&)
  {
    // Refused memory is the caller's to say, as above.
    refused = true;
    return nullptr;
  }
  catch (const std::exception& error)
  {
    KLOGSINK::Log("XML::Parse", 4, "%s", error.what());
    return nullptr;
  }
  root = documentElement.GetElement(0);
  return root;
}

void RAPIDXML::Clear()
{
  delete document;
  document = nullptr;
  root = nullptr;
}
