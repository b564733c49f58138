#ifndef MOPRA_FOUNDATION_KJSONNODE_H
#define MOPRA_FOUNDATION_KJSONNODE_H

#include <cstdint>
#include <string>

#include "foundation/kjsonchildren.h"
#include "foundation/kjsonitems.h"
#include "foundation/kjsontext.h"

// One node of a JSON document as the engine's lenient reader builds it.
//
// Every value stays text: numbers and truth values are converted only when
// asked for. An object node's value is its whole text with the braces, an
// array node's value is "array"; members are kept by name in byte order,
// array items in text order. A parsed document's top node is keyed "root";
// a text without an object gives an empty node with an empty key, a text the
// reader refuses gives an empty node keyed "invalid json". So a caller tells
// success by a non-empty root value.
//
// The texts read like std::strings; a parsed object's text is a range of the
// document's one copy, not a copy of its own.
class KJSONNODE
{
public:
  typedef KJSONCHILDREN<KJSONNODE> CHILDREN;
  typedef KJSONITEMS<KJSONNODE> ITEMS;

  KJSONTEXT key;
  KJSONTEXT value;
  CHILDREN children;
  ITEMS items;

  KJSONNODE() = default;
  KJSONNODE(const KJSONNODE& other) = default;
  // Moves leave the source empty.
  KJSONNODE(KJSONNODE&& other) noexcept = default;
  KJSONNODE& operator=(const KJSONNODE& other);
  KJSONNODE& operator=(KJSONNODE&& other) noexcept;
  ~KJSONNODE()
  {
    KJSONSOURCE::BATCH batch;
    Dispose(batch);
  }
  // Empties the node; the sources its parts held are released through the
  // batch, so that a tree gives its source back once.
  void Dispose(KJSONSOURCE::BATCH& batch)
  {
    items.Dispose(batch);
    children.Dispose(batch);
    value.Dispose(batch);
    key.Dispose(batch);
  }

  //--- value text
  const KJSONTEXT& GetValue() const { return value; }
  KJSONNODE& SetValue(const std::string& text);
  KJSONNODE& SetValue(const char* text);
  KJSONNODE& SetValue(int32_t number);
  KJSONNODE& SetValue(uint32_t number);
  KJSONNODE& SetValue(float number);  // "%f"
  KJSONNODE& SetValue(double number); // "%f"
  bool operator==(const std::string& text) const { return value == text; }
  bool operator!=(const std::string& text) const { return value != text; }
  bool operator==(const char* text) const { return text && value == std::string_view(text); }
  bool operator!=(const char* text) const { return !(*this == text); }

  //--- conversions: 0 (or false) for text they cannot read, never a throw
  int32_t GetInt() const;
  int32_t GetLong() const;
  uint32_t GetUnsignedLong() const;
  int64_t GetLongLong() const;
  uint64_t GetUnsignedLongLong() const;
  float GetFloat() const;
  // False for the empty text, "no" and "false"; true for any other text.
  bool GetBoolean() const;

  //--- children
  // The child with that key, inserted empty when missing.
  KJSONNODE& operator[](const char* name);
  KJSONNODE& operator[](const std::string& name);
  // Walks 'a.b.c' one key at a time with operator[].
  KJSONNODE& Get(const std::string& path);
  // The child at that position in key order; null past the last.
  KJSONNODE* GetChild(uint32_t index);
  CHILDREN::iterator begin() { return children.begin(); }
  CHILDREN::iterator end() { return children.end(); }
  CHILDREN::const_iterator begin() const { return children.begin(); }
  CHILDREN::const_iterator end() const { return children.end(); }
  void DeleteChildren() { children.clear(); }

  //--- reading
  static KJSONNODE Parse(std::string text);
};

#endif
