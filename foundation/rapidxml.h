#ifndef MOPRA_FOUNDATION_RAPIDXML_H
#define MOPRA_FOUNDATION_RAPIDXML_H

#include <string>

#include "foundation/karena.h"
#include "foundation/rapidxmlelement.h"
#include "foundation/xml.h"

namespace rapidxml
{
template <class Ch>
class xml_document;
template <class Ch>
class xml_node;
} // namespace rapidxml

// XML over the RapidXML parser, which reads UTF-8: wide text is converted
// before the parse and names and values back after it. The tree is copied
// out of the parser, so nothing points into the text.
//
// A parse that succeeds replaces the tree of the one before: its elements
// are deleted.
//
// The elements and attributes a parse makes, and the units of their texts,
// come from one arena that the object frees at once when it goes; each is
// still an element of its own that can be changed or deleted like any other.
class RAPIDXML : public XML
{
public:
  RAPIDXML();
  ~RAPIDXML() override;

  using XML::Parse;
  ELEMENT* Parse(const char16_t* text) override;
  void Clear() override;
  // The last parse failed for want of memory (it logged nothing).
  bool WasRefused() const { return refused; }
  // Blanks alone between a tag's end and an element's start tag, which the
  // parser drops, are kept as texts before that element (pages need them:
  // a blank between two elements parts them). Off by default.
  void KeepBlankTexts(bool keep) { keepBlanks = keep; }

protected:
  ELEMENT* ParseText(const char16_t* text, bool translateReferences) override;

private:
  rapidxml::xml_document<char>* document = nullptr;
  bool refused = false;
  bool keepBlanks = false;
  // While a parse with kept blanks is built: the text as it was before the
  // parser wrote into it, and where the parsed copy starts.
  std::string original;
  const char* parsed = nullptr;
  // Outlives the tree: declared before the element that owns it.
  KARENA arena;
  // Stands for the whole document: the top-level elements are its children.
  RAPIDXMLELEMENT documentElement;

  void Build(const rapidxml::xml_node<char>* document, RAPIDXMLELEMENT* element);
  void AddBuilt(const rapidxml::xml_node<char>* node, RAPIDXMLELEMENT* father);
  size_t BlankBefore(const rapidxml::xml_node<char>* node) const;
  void AddText(RAPIDXMLELEMENT* father, const char* text, size_t size);
  static void Put(RAPIDXMLELEMENT* father, RAPIDXMLELEMENT* child);
  RAPIDXMLELEMENT* NewElement(const char* name, size_t nameSize, const char* text, size_t textSize, int kind);
  GRPSTRING::BORROWED Borrow(const char* utf8, size_t size, uint32_t emptyCapacity);
  template <typename T>
  static void Reserve(KVECTOR<T>& list, uint32_t more);
  template <typename T>
  void Lend(KVECTOR<T>& list, uint32_t count);
};

#endif
