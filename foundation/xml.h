#ifndef MOPRA_FOUNDATION_XML_H
#define MOPRA_FOUNDATION_XML_H

#include "foundation/grpstring.h"
#include "foundation/karena.h"
#include "foundation/kvector.h"

// An XML document read into a tree of elements that own wide copies of every
// name and value. RAPIDXML is the implementation; users walk the tree from
// the root, look elements up by name and read attribute values.
//
// Names match exactly (same UTF-16 units, case-sensitive). Each run of
// character data stands in the tree as an empty element holding one text
// element (type 3) whose value is the text.
class XML
{
public:
  class ELEMENT
  {
  public:
    class ATTRIBUTE
    {
    public:
      ATTRIBUTE();
      ATTRIBUTE(const GRPSTRING& name, const GRPSTRING& value);
      explicit ATTRIBUTE(const GRPSTRING& name);
      ATTRIBUTE(const char16_t* name, const char16_t* value);
      explicit ATTRIBUTE(const char16_t* name);
      // Texts in units borrowed from a document's arena.
      ATTRIBUTE(const GRPSTRING::BORROWED& name, const GRPSTRING::BORROWED& value);
      virtual ~ATTRIBUTE() = default;

      // From the heap, or from an arena with new (arena); delete suits both.
      static void* operator new(size_t bytes) { return KARENA::NewObject(bytes, nullptr); }
      static void* operator new(size_t bytes, KARENA& arena) { return KARENA::NewObject(bytes, &arena); }
      static void operator delete(void* object) { KARENA::DeleteObject(object); }
      static void operator delete(void* object, KARENA&) { KARENA::DeleteObject(object); }

      virtual GRPSTRING* GetName() { return &name; }
      virtual bool SetName(const char16_t* text);
      virtual bool SetName(const GRPSTRING& text);
      virtual GRPSTRING* GetValue() { return &value; }
      virtual bool SetValue(const char16_t* text);
      virtual bool SetValue(const GRPSTRING& text);
      virtual void Clear();

    private:
      GRPSTRING name;
      GRPSTRING value;
    };

    // Frees only the arrays: the implementation deletes what they hold.
    virtual ~ELEMENT() = default;

    // From the heap, or from an arena with new (arena); delete suits both.
    static void* operator new(size_t bytes) { return KARENA::NewObject(bytes, nullptr); }
    static void* operator new(size_t bytes, KARENA& arena) { return KARENA::NewObject(bytes, &arena); }
    static void operator delete(void* object) { KARENA::DeleteObject(object); }
    static void operator delete(void* object, KARENA&) { KARENA::DeleteObject(object); }

    virtual GRPSTRING* GetName() = 0;
    virtual bool SetName(const char16_t* text) = 0;
    virtual bool SetName(const GRPSTRING& text) = 0;

    //--- attributes
    virtual ATTRIBUTE* AddAttribute(const char16_t* name, const char16_t* text) = 0;
    virtual ATTRIBUTE* AddAttribute(const GRPSTRING& name, const GRPSTRING& text) = 0;
    virtual KVECTOR<ATTRIBUTE*>* GetAttributes() = 0;
    virtual int GetNumberOfAttributes() = 0;
    virtual ATTRIBUTE* GetAttribute(int index) = 0;
    // The first attribute of that name: its value copied out, or its text
    // (null when there is none); 0 or false for the number forms.
    virtual bool GetValueAttribute(const char16_t* name, GRPSTRING& out) = 0;
    virtual bool GetValueAttribute(const GRPSTRING& name, GRPSTRING& out) = 0;
    virtual const char16_t* GetValueAttribute(const char16_t* name) = 0;
    virtual const char16_t* GetValueAttribute(const GRPSTRING& name) = 0;
    virtual int GetIntValueAttribute(const char16_t* name) = 0;
    virtual int GetIntValueAttribute(const GRPSTRING& name) = 0;
    virtual bool GetBoolValueAttribute(const char16_t* name) = 0;
    virtual double GetDoubleValueAttribute(const char16_t* name) = 0;
    virtual bool DeleteAttribute(int index) = 0;
    virtual bool DeleteAllAttributes() = 0;

    //--- value
    virtual GRPSTRING* GetValue() = 0;
    virtual bool SetValue(const char16_t* text) = 0;
    virtual bool SetValue(const GRPSTRING& text) = 0;

    //--- children (each new child gets this element as its father)
    virtual ELEMENT* AddElement(const char16_t* name, const char16_t* text) = 0; // type 4
    virtual ELEMENT* AddElement(const GRPSTRING& name, const GRPSTRING& text) = 0; // type 0
    virtual ELEMENT* AddElement(const char16_t* name) = 0;                        // type 0
    virtual ELEMENT* AddElement(const GRPSTRING& name) = 0;                       // type 4
    virtual ELEMENT* AddElement() = 0;                                            // type 0
    virtual int GetNumberOfElements() = 0;
    virtual ELEMENT* GetElement(int index) = 0;
    virtual bool DeleteElement(int index) = 0;
    virtual bool DeleteAllElements() = 0;

    virtual ELEMENT* GetFather() = 0;
    virtual bool SetFather(ELEMENT* element) = 0;
    virtual int GetType() = 0;
    virtual bool SetType(int kind) = 0;

  protected:
    ELEMENT() = default;
    // Name and value in units borrowed from a document's arena.
    ELEMENT(const GRPSTRING::BORROWED& name, const GRPSTRING::BORROWED& value, int kind)
        : type(kind), name(name), value(value)
    {
    }

    int type = 0; // 0 element, 3 text, 4 made by two AddElement forms
    ELEMENT* father = nullptr;
    GRPSTRING name;
    KVECTOR<ATTRIBUTE*> attributes;
    GRPSTRING value;
    KVECTOR<ELEMENT*> children;
  };

  virtual ~XML() = default;

  // Reads the text into the tree and gives the root (its first top-level
  // element), or null for a null text, a text without elements, or a text
  // the parser refuses (then with one log line). Never throws.
  virtual ELEMENT* Parse(const char16_t* text) = 0;
  // 8-bit text, each byte one unit; references are left as written.
  ELEMENT* Parse(const char* text);
  // Wide text; with translateReferences false, references are left as
  // written for the caller to decode.
  ELEMENT* Parse(const char16_t* text, bool translateReferences) { return ParseText(text, translateReferences); }

  virtual ELEMENT* GetRoot() { return root; }
  virtual bool SetRoot(ELEMENT* element);

  //--- lookups
  // The first direct child of parent (of the root when null) with that name.
  virtual ELEMENT* FindElement(const char16_t* name, ELEMENT* parent);
  // Below the first element named parentName, as SearchElement.
  virtual ELEMENT* FindElement(const char16_t* name, int& position, const char16_t* parentName);
  virtual ELEMENT* FindElement(const char16_t* name, int& position, const GRPSTRING& parentName);
  // Depth first below start (the root when null): the match after as many
  // matches in document order as the position's entry value; on success the
  // position is the found element's index among its siblings. The start
  // itself is never compared.
  virtual ELEMENT* SearchElement(const char16_t* name, int& position, ELEMENT* start);
  virtual ELEMENT* SearchElement(const GRPSTRING& name, int& position, ELEMENT* start);
  virtual bool GetValueAttribute(ELEMENT* element, const char16_t* name, GRPSTRING& out);
  virtual bool GetValueAttribute(ELEMENT* element, const GRPSTRING& name, GRPSTRING& out);

  // Releases the parser's memory and forgets the root; the tree stays.
  virtual void Clear() = 0;

protected:
  ELEMENT* root = nullptr;

  // The parse behind both entries.
  virtual ELEMENT* ParseText(const char16_t* text, bool translateReferences) = 0;

private:
  ELEMENT* SearchBelow(const char16_t* name, int& skip, int& position, ELEMENT* start);
};

#endif
