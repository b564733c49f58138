/*
 * Holds the parts of XML that need no parser: the texts of attributes, the 8-bit parse entry and
 * the lookups by name. Parsing goes on to ParseText, which a subclass supplies, and lookups start
 * at the shared root unless given an element. They walk the tree through the virtual ELEMENT
 * interface. The GRPSTRING lookups turn a null buffer into an empty name and forward to the
 * char16_t forms.
 */
#include "foundation/xml.h"

//----------------------------------------------------------------------------
// Attribute
//----------------------------------------------------------------------------
XML::ELEMENT::ATTRIBUTE::ATTRIBUTE() : name(u""), value(u"") {}

// Delegating first gives both strings an empty text before the setters run.
XML::ELEMENT::ATTRIBUTE::ATTRIBUTE(const GRPSTRING& name, const GRPSTRING& value) : ATTRIBUTE()
{
  SetName(name);
  SetValue(value);
}

XML::ELEMENT::ATTRIBUTE::ATTRIBUTE(const GRPSTRING& name) : ATTRIBUTE()
{
  SetName(name);
}

XML::ELEMENT::ATTRIBUTE::ATTRIBUTE(const char16_t* name, const char16_t* value) : ATTRIBUTE()
{
  SetName(name);
  SetValue(value);
}

XML::ELEMENT::ATTRIBUTE::ATTRIBUTE(const char16_t* name) : ATTRIBUTE()
{
  SetName(name);
}

XML::ELEMENT::ATTRIBUTE::ATTRIBUTE(const GRPSTRING::BORROWED& name, const GRPSTRING::BORROWED& value)
    : name(name), value(value)
{
}

bool XML::ELEMENT::ATTRIBUTE::SetName(const char16_t* text)
{
  // Null is stored as an empty name, so Set never receives a null pointer.
  name.Set(text ? text : u"");
  return true;
}

bool XML::ELEMENT::ATTRIBUTE::SetName(const GRPSTRING& text)
{
  name.Set(text);
  return true;
}

bool XML::ELEMENT::ATTRIBUTE::SetValue(const char16_t* text)
{
  value.Set(text ? text : u"");
  return true;
}

bool XML::ELEMENT::ATTRIBUTE::SetValue(const GRPSTRING& text)
{
  value.Set(text);
  return true;
}

void XML::ELEMENT::ATTRIBUTE::Clear()
{
  name.Set(u"");
  value.Set(u"");
}

//----------------------------------------------------------------------------
// Document
//----------------------------------------------------------------------------
XML::ELEMENT* XML::Parse(const char* text)
{
  if (!text)
    return nullptr;
  // The wide copy dies on return, so the tree must not keep pointers into it.
  GRPSTRING wide(text);
  return ParseText(wide.Get() ? wide.Get() : u"", false);
}

bool XML::SetRoot(ELEMENT* element)
{
  if (!element)
    return false;
  // Just the pointer changes: the former root is not deleted, and null cannot be used to reset it.
  root = element;
  return true;
}

XML::ELEMENT* XML::FindElement(const char16_t* name, ELEMENT* parent)
{
  if (!parent)
    parent = root;
  if (!parent || !name)
    return nullptr;
  for (int i = 0; i < parent->GetNumberOfElements(); i++)
  {
    ELEMENT* child = parent->GetElement(i);
    if (child && *child->GetName() == name)
      return child;
  }
  return nullptr;
}

XML::ELEMENT* XML::FindElement(const char16_t* name, int& position, const char16_t* parentName)
{
  int parentPosition = 0;
  // The parent is searched with a counter of its own, so the caller's position counts matches
  // below that parent alone. Just the first parent of that name is tried, even if a later one
  // holds a match.
  ELEMENT* parent = SearchElement(parentName, parentPosition, nullptr);
  if (!parent)
    return nullptr;
  return SearchElement(name, position, parent);
}

XML::ELEMENT* XML::FindElement(const char16_t* name, int& position, const GRPSTRING& parentName)
{
  return FindElement(name, position, parentName.Get() ? parentName.Get() : u"");
}

XML::ELEMENT* XML::SearchElement(const char16_t* name, int& position, ELEMENT* start)
{
  if (!start)
    start = root;
  if (!start || !name)
    return nullptr;
  // A negative position reads as 0.
  int skip = position > 0 ? position : 0;
  // skip is a copy, so a failed search leaves the caller's position unchanged. A returned position
  // is a sibling index, not a match count, and cannot be passed back to continue the search.
  return SearchBelow(name, skip, position, start);
}

XML::ELEMENT* XML::SearchElement(const GRPSTRING& name, int& position, ELEMENT* start)
{
  return SearchElement(name.Get() ? name.Get() : u"", position, start);
}

// Depth first in document order, passing over skip matches. Recursion is
// bounded by the tree's depth, which the parser limits.
XML::ELEMENT* XML::SearchBelow(const char16_t* name, int& skip, int& position, ELEMENT* start)
{
  for (int i = 0; i < start->GetNumberOfElements(); i++)
  {
    ELEMENT* child = start->GetElement(i);
    if (!child)
      continue;
    // skip drops only on a name match and is shared by the whole recursion. With children b and c,
    // where c holds another b, position 1 passes the first b (skip 1 to 0), then finds the one in
    // c and sets position to 0.
    if (*child->GetName() == name && skip-- == 0)
    {
      position = i;
      return child;
    }
    // A match that was passed over is still descended into, so nested elements of the same name
    // count too.
    if (ELEMENT* found = SearchBelow(name, skip, position, child))
      return found;
  }
  return nullptr;
}

bool XML::GetValueAttribute(ELEMENT* element, const char16_t* name, GRPSTRING& out)
{
  if (!element || !element->GetNumberOfAttributes())
    return false;
  return element->GetValueAttribute(name, out);
}

bool XML::GetValueAttribute(ELEMENT* element, const GRPSTRING& name, GRPSTRING& out)
{
  return GetValueAttribute(element, name.Get() ? name.Get() : u"", out);
}
