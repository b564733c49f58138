/*
 * Keeps one node of an XML tree: a name, a value, a kind number, a link to its father and two
 * owning lists of attributes and child elements. The Add methods make each object on the heap and
 * append it; elements pass through Adopt, which sets the father link first. Attribute reads go
 * through one linear search by name, and typed reads convert the text found at each call. Removal
 * by index and removal of a whole list each share one template. Deleting an element takes its
 * whole subtree with it.
 */
#include "foundation/rapidxmlelement.h"

namespace
{
// A string without a buffer reads as empty text. A lookup by such a name therefore searches for
// the empty name instead of taking FindAttribute's early return for null.
const char16_t* Text(const GRPSTRING& text)
{
  return text.Get() ? text.Get() : u"";
}
} // namespace

//----------------------------------------------------------------------------
// Construction
//----------------------------------------------------------------------------
RAPIDXMLELEMENT::RAPIDXMLELEMENT()
{
  name.Set(u"");
  value.Set(u"");
}

RAPIDXMLELEMENT::RAPIDXMLELEMENT(const GRPSTRING& name, const GRPSTRING& text) : RAPIDXMLELEMENT()
{
  SetName(name);
  SetValue(text);
}

RAPIDXMLELEMENT::RAPIDXMLELEMENT(const GRPSTRING& name, int kind) : RAPIDXMLELEMENT()
{
  SetName(name);
  type = kind;
}

RAPIDXMLELEMENT::RAPIDXMLELEMENT(const char16_t* name, const char16_t* text, int kind) : RAPIDXMLELEMENT()
{
  SetName(name);
  SetValue(text);
  type = kind;
}

RAPIDXMLELEMENT::RAPIDXMLELEMENT(const char16_t* name) : RAPIDXMLELEMENT()
{
  SetName(name);
}

// Recursion is bounded by the tree's depth, which the parser limits.
RAPIDXMLELEMENT::~RAPIDXMLELEMENT()
{
  // KVECTOR's destructor frees slots only, never pointees, so the attributes and children have to
  // be deleted here.
  DeleteAll(attributes);
  DeleteAll(children);
}

bool RAPIDXMLELEMENT::SetName(const char16_t* text)
{
  name.Set(text ? text : u"");
  return true;
}

bool RAPIDXMLELEMENT::SetName(const GRPSTRING& text)
{
  name.Set(text);
  return true;
}

//----------------------------------------------------------------------------
// Attributes
//----------------------------------------------------------------------------
XML::ELEMENT::ATTRIBUTE* RAPIDXMLELEMENT::AddAttribute(const char16_t* name, const char16_t* text)
{
  ATTRIBUTE* attribute = new ATTRIBUTE(name, text);
  attributes.Add(attribute);
  return attribute;
}

XML::ELEMENT::ATTRIBUTE* RAPIDXMLELEMENT::AddAttribute(const GRPSTRING& name, const GRPSTRING& text)
{
  ATTRIBUTE* attribute = new ATTRIBUTE(name, text);
  attributes.Add(attribute);
  return attribute;
}

XML::ELEMENT::ATTRIBUTE* RAPIDXMLELEMENT::GetAttribute(int index)
{
  // The cast turns a negative index into a huge one, so a single comparison covers both ends: -1
  // becomes 4294967295 and gives null.
  return (uint32_t)index < attributes.GetSize() ? attributes[(uint32_t)index] : nullptr;
}

// With duplicate names the one added first wins.
XML::ELEMENT::ATTRIBUTE* RAPIDXMLELEMENT::FindAttribute(const char16_t* name)
{
  if (!name)
    return nullptr;
  for (uint32_t i = 0; i < attributes.GetSize(); i++)
    if (attributes[i] && *attributes[i]->GetName() == name)
      return attributes[i];
  return nullptr;
}

bool RAPIDXMLELEMENT::GetValueAttribute(const char16_t* name, GRPSTRING& out)
{
  ATTRIBUTE* attribute = FindAttribute(name);
  // When the attribute is missing, out keeps its previous content.
  if (!attribute)
    return false;
  out.Set(*attribute->GetValue());
  return true;
}

bool RAPIDXMLELEMENT::GetValueAttribute(const GRPSTRING& name, GRPSTRING& out)
{
  return GetValueAttribute(Text(name), out);
}

// Null means that the attribute is missing; one that is present without text gives empty text. The
// caller doesn't own the result, which must not be used after the attribute is changed or deleted.
const char16_t* RAPIDXMLELEMENT::GetValueAttribute(const char16_t* name)
{
  ATTRIBUTE* attribute = FindAttribute(name);
  return attribute ? Text(*attribute->GetValue()) : nullptr;
}

const char16_t* RAPIDXMLELEMENT::GetValueAttribute(const GRPSTRING& name)
{
  return GetValueAttribute(Text(name));
}

// A missing attribute reads as 0; use FindAttribute where that must be told from a stored 0.
int RAPIDXMLELEMENT::GetIntValueAttribute(const char16_t* name)
{
  ATTRIBUTE* attribute = FindAttribute(name);
  return attribute ? attribute->GetValue()->ConvertToInt() : 0;
}

int RAPIDXMLELEMENT::GetIntValueAttribute(const GRPSTRING& name)
{
  return GetIntValueAttribute(Text(name));
}

bool RAPIDXMLELEMENT::GetBoolValueAttribute(const char16_t* name)
{
  ATTRIBUTE* attribute = FindAttribute(name);
  return attribute ? attribute->GetValue()->ConvertToBoolean() : false;
}

double RAPIDXMLELEMENT::GetDoubleValueAttribute(const char16_t* name)
{
  ATTRIBUTE* attribute = FindAttribute(name);
  return attribute ? attribute->GetValue()->ConvertToDouble() : 0.0;
}

template <typename T>
bool RAPIDXMLELEMENT::DeleteAt(KVECTOR<T*>& list, int index)
{
  if (!list.data || (uint32_t)index >= list.GetSize() || !list[(uint32_t)index])
    return false;
  T* item = list[(uint32_t)index];
  // The entry leaves the list before its object is deleted. Later entries move down: after index 1
  // of three goes, the former index 2 answers to 1, so a loop that deletes by rising index would
  // skip entries.
  list.DeleteIndex((uint32_t)index);
  delete item;
  return true;
}

template <typename T>
bool RAPIDXMLELEMENT::DeleteAll(KVECTOR<T*>& list)
{
  if (!list.GetSize())
    return false;
  // Every entry was made by this element, once: no pointer is listed twice,
  // so a plain loop does (KVECTOR::DeleteContents looks for repeats, which
  // costs the square of the count on wide elements).
  for (uint32_t i = 0; i < list.GetSize(); i++)
    delete list[i];
  // Until this line the slots still hold deleted pointers. A size of 0 allocates nothing, gives up
  // the slots (borrowed ones are just let go) and leaves the list ready for new entries.
  list.Resize(0);
  return true;
}

bool RAPIDXMLELEMENT::DeleteAttribute(int index)
{
  return DeleteAt(attributes, index);
}

bool RAPIDXMLELEMENT::DeleteAllAttributes()
{
  return DeleteAll(attributes);
}

//----------------------------------------------------------------------------
// Value
//----------------------------------------------------------------------------
bool RAPIDXMLELEMENT::SetValue(const char16_t* text)
{
  value.Set(text ? text : u"");
  return true;
}

bool RAPIDXMLELEMENT::SetValue(const GRPSTRING& text)
{
  value.Set(text);
  return true;
}

//----------------------------------------------------------------------------
// Children
//----------------------------------------------------------------------------
XML::ELEMENT* RAPIDXMLELEMENT::Adopt(RAPIDXMLELEMENT* child)
{
  child->SetFather(this);
  children.Add(child);
  return child;
}

XML::ELEMENT* RAPIDXMLELEMENT::AddElement(const char16_t* name, const char16_t* text)
{
  return Adopt(new RAPIDXMLELEMENT(name, text, 4));
}

XML::ELEMENT* RAPIDXMLELEMENT::AddElement(const GRPSTRING& name, const GRPSTRING& text)
{
  return Adopt(new RAPIDXMLELEMENT(name, text));
}

XML::ELEMENT* RAPIDXMLELEMENT::AddElement(const char16_t* name)
{
  return Adopt(new RAPIDXMLELEMENT(name));
}

XML::ELEMENT* RAPIDXMLELEMENT::AddElement(const GRPSTRING& name)
{
  return Adopt(new RAPIDXMLELEMENT(name, 4));
}

XML::ELEMENT* RAPIDXMLELEMENT::AddElement()
{
  return Adopt(new RAPIDXMLELEMENT());
}

XML::ELEMENT* RAPIDXMLELEMENT::GetElement(int index)
{
  return (uint32_t)index < children.GetSize() ? children[(uint32_t)index] : nullptr;
}

bool RAPIDXMLELEMENT::DeleteElement(int index)
{
  return DeleteAt(children, index);
}

// RAPIDXML calls this before building each new tree, so element pointers from an earlier parse end
// here.
bool RAPIDXMLELEMENT::DeleteAllElements()
{
  return DeleteAll(children);
}

// Changes the link alone; neither father's list of children is touched, so ownership stays where
// it was.
bool RAPIDXMLELEMENT::SetFather(ELEMENT* element)
{
  father = element;
  return true;
}

bool RAPIDXMLELEMENT::SetType(int kind)
{
  type = kind;
  return true;
}
