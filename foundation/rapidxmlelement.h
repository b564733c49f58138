/*
 * Fills in the element interface of XML over the name, value, attributes and children that the
 * base class stores. The inline getters hand out pointers to those members, so a caller reads and
 * changes the element itself, not a copy. Ownership runs down the tree through the two arrays,
 * while the father pointer runs back up without owning. Pointers obtained from an element
 * therefore end with it, and deleting the root ends those taken from anywhere below.
 */
#ifndef MOPRA_FOUNDATION_RAPIDXMLELEMENT_H
#define MOPRA_FOUNDATION_RAPIDXMLELEMENT_H

#include "foundation/xml.h"

// The element of RAPIDXML's trees. It owns its attributes and children: its
// destructor deletes the whole subtree.
class RAPIDXMLELEMENT : public XML::ELEMENT
{
public:
  RAPIDXMLELEMENT();
  RAPIDXMLELEMENT(const GRPSTRING& name, const GRPSTRING& text);
  RAPIDXMLELEMENT(const GRPSTRING& name, int kind);
  RAPIDXMLELEMENT(const char16_t* name, const char16_t* text, int kind);
  explicit RAPIDXMLELEMENT(const char16_t* name);
  ~RAPIDXMLELEMENT() override;

  GRPSTRING* GetName() override { return &name; }
  bool SetName(const char16_t* text) override;
  bool SetName(const GRPSTRING& text) override;

  ATTRIBUTE* AddAttribute(const char16_t* name, const char16_t* text) override;
  ATTRIBUTE* AddAttribute(const GRPSTRING& name, const GRPSTRING& text) override;
  // This is the live array of owned pointers: an entry taken out through it is no longer deleted
  // with the element.
  KVECTOR<ATTRIBUTE*>* GetAttributes() override { return &attributes; }
  int GetNumberOfAttributes() override { return (int)attributes.GetSize(); }
  ATTRIBUTE* GetAttribute(int index) override;
  bool GetValueAttribute(const char16_t* name, GRPSTRING& out) override;
  bool GetValueAttribute(const GRPSTRING& name, GRPSTRING& out) override;
  const char16_t* GetValueAttribute(const char16_t* name) override;
  const char16_t* GetValueAttribute(const GRPSTRING& name) override;
  int GetIntValueAttribute(const char16_t* name) override;
  int GetIntValueAttribute(const GRPSTRING& name) override;
  bool GetBoolValueAttribute(const char16_t* name) override;
  double GetDoubleValueAttribute(const char16_t* name) override;
  bool DeleteAttribute(int index) override;
  bool DeleteAllAttributes() override;

  GRPSTRING* GetValue() override { return &value; }
  bool SetValue(const char16_t* text) override;
  bool SetValue(const GRPSTRING& text) override;

  ELEMENT* AddElement(const char16_t* name, const char16_t* text) override;
  ELEMENT* AddElement(const GRPSTRING& name, const GRPSTRING& text) override;
  ELEMENT* AddElement(const char16_t* name) override;
  ELEMENT* AddElement(const GRPSTRING& name) override;
  ELEMENT* AddElement() override;
  int GetNumberOfElements() override { return (int)children.GetSize(); }
  ELEMENT* GetElement(int index) override;
  bool DeleteElement(int index) override;
  bool DeleteAllElements() override;

  // Null until a father is set, as on the root of a tree.
  ELEMENT* GetFather() override { return father; }
  bool SetFather(ELEMENT* element) override;
  int GetType() override { return type; }
  bool SetType(int kind) override;

private:
  // The reader sizes the arrays once it has counted what it will add, and
  // makes elements whose texts lie in its arena.
  friend class RAPIDXML;

  // Private, so that borrowed units come in through the reader alone. The father stays null here,
  // and the new element belongs to no tree until it is attached.
  RAPIDXMLELEMENT(const GRPSTRING::BORROWED& name, const GRPSTRING::BORROWED& text, int kind)
      : ELEMENT(name, text, kind)
  {
  }

  ATTRIBUTE* FindAttribute(const char16_t* name);
  ELEMENT* Adopt(RAPIDXMLELEMENT* child);
  // A template because the attribute and child arrays differ in their pointer type. Deleting a
  // child through ELEMENT* still reaches this class's destructor, since the base destructor is
  // virtual.
  template <typename T>
  static bool DeleteAt(KVECTOR<T*>& list, int index);
  template <typename T>
  static bool DeleteAll(KVECTOR<T*>& list);
};

#endif
