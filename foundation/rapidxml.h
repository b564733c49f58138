#ifndef MOPRA_FOUNDATION_RAPIDXML_H
#define MOPRA_FOUNDATION_RAPIDXML_H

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
// Use one object per text: a second parse on the same object writes into
// the tree of the first (the document element keeps its children).
class RAPIDXML : public XML
{
public:
  RAPIDXML();
  ~RAPIDXML() override;

  using XML::Parse;
  ELEMENT* Parse(const char16_t* text) override;
  void Clear() override;

protected:
  ELEMENT* ParseText(const char16_t* text, bool translateReferences) override;

private:
  rapidxml::xml_document<char>* document = nullptr;
  // Stands for the whole document: the top-level elements are its children.
  RAPIDXMLELEMENT documentElement;

  static void Build(const rapidxml::xml_node<char>* node, RAPIDXMLELEMENT* element);
  template <typename T>
  static void Reserve(KVECTOR<T>& list, uint32_t more);
};

#endif
