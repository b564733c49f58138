#include <gtest/gtest.h>

#include <random>
#include <rapidxml/rapidxml.hpp>
#include <string>

#include "foundation/kreaderlimits.h"
#include "foundation/rapidxml.h"
#include "tests/support/logcapture.h"

namespace
{
std::u16string Wide(const std::string& utf8)
{
  GRPSTRING text;
  text.ConvertFromUTF8(utf8);
  return std::u16string(text.Get() ? text.Get() : u"", text.GetSize());
}

std::string Narrow(const GRPSTRING* text)
{
  return text ? text->ConvertToStdString() : "(null)";
}

// An element in one line: name, attributes, "=value", then its children.
std::string Dump(XML::ELEMENT* element)
{
  std::string out = Narrow(element->GetName());
  if (element->GetType())
    out += "#" + std::to_string(element->GetType());
  for (int i = 0; i < element->GetNumberOfAttributes(); i++)
    out += " " + Narrow(element->GetAttribute(i)->GetName()) + "=" + Narrow(element->GetAttribute(i)->GetValue());
  if (!element->GetValue()->IsEmpty())
    out += " '" + Narrow(element->GetValue()) + "'";
  if (element->GetNumberOfElements())
  {
    out += " (";
    for (int i = 0; i < element->GetNumberOfElements(); i++)
      out += (i ? ", " : "") + Dump(element->GetElement(i));
    out += ")";
  }
  return out;
}

// Every field of a subtree, capacities of its texts included, with a check
// that each child names its father.
std::string FullDump(XML::ELEMENT* element)
{
  auto text = [](GRPSTRING* s) { return Narrow(s) + "/" + std::to_string(s->GetCapacity()); };
  std::string out = std::to_string(element->GetType()) + ":" + text(element->GetName()) + "=" + text(element->GetValue());
  for (int i = 0; i < element->GetNumberOfAttributes(); i++)
    out += " " + text(element->GetAttribute(i)->GetName()) + "=" + text(element->GetAttribute(i)->GetValue());
  out += " [";
  for (int i = 0; i < element->GetNumberOfElements(); i++)
  {
    XML::ELEMENT* child = element->GetElement(i);
    out += (i ? ", " : "") + FullDump(child) + (child->GetFather() == element ? "" : " (other father)");
  }
  return out + "]";
}

// The tree as the reader's steps build it, one call at a time through the
// element interface, from RapidXML's own nodes.
void SetFromParser(GRPSTRING& out, const char* text, size_t size)
{
  if (size)
    out.ConvertFromUTF8((const uint8_t*)text, (int)size);
  else
    out.Set(u"");
}

void BuildStepByStep(const rapidxml::xml_node<char>* node, XML::ELEMENT* element)
{
  if (node->type() == rapidxml::node_data)
  {
    XML::ELEMENT* text = element->AddElement(u"", u"");
    text->SetType(3);
    SetFromParser(*text->GetValue(), node->value(), node->value_size());
    return;
  }
  if (node->type() != rapidxml::node_document && node->type() != rapidxml::node_element)
    return;
  SetFromParser(*element->GetName(), node->name(), node->name_size());
  SetFromParser(*element->GetValue(), node->value(), node->value_size());
  for (const rapidxml::xml_attribute<char>* a = node->first_attribute(); a; a = a->next_attribute())
  {
    XML::ELEMENT::ATTRIBUTE* attribute = element->AddAttribute(u"", u"");
    SetFromParser(*attribute->GetName(), a->name(), a->name_size());
    SetFromParser(*attribute->GetValue(), a->value(), a->value_size());
  }
  int i = 0;
  for (const rapidxml::xml_node<char>* child = node->first_node(); child; child = child->next_sibling(), i++)
  {
    element->AddElement();
    BuildStepByStep(child, element->GetElement(i));
  }
}

std::string Repeat(const std::string& text, int times)
{
  std::string out;
  for (int i = 0; i < times; i++)
    out += text;
  return out;
}
} // namespace

TEST(RAPIDXML, ParseTable)
{
  struct CASE
  {
    const char* name;
    std::string text;
    const char* tree; // the document element's dump
  } cases[] = {
      {"element with attribute and text", "<page a=\"1\">hi</page>", "page a=1 'hi' ( (#3 'hi'))"},
      {"two top-level elements", "<a/><b x='2'/>", "a, b x=2"},
      {"CDATA reaches no element", "<a><![CDATA[x<y]]></a>", "a ()"},
      {"entity and character references", "<a v=\"&amp;lt;&#233;&#x4E2D;\">&gt;&quot;</a>",
       "a v=&lt;\xc3\xa9\xe4\xb8\xad '>\"' ( (#3 '>\"'))"},
      {"value is the first text", "<a> x <b/>y</a>", "a ' x ' ( (#3 ' x '), b,  (#3 'y'))"},
      {"blank text dropped", "<a>\n  <b/>\n</a>", "a (b)"},
      {"declaration, comment, doctype, instruction skipped",
       "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><!-- c --><?pi x?><a/>", "a"},
      {"brackets in a doctype's literal", "<!DOCTYPE a [<!ENTITY e \"]\">]><a>t</a>", "a 't' ( (#3 't'))"},
      {"brackets in a doctype's literals and comment",
       "<!DOCTYPE doc [<!ENTITY r \"]]\"><!ENTITY l '[>'><!-- ] [ > --><?p ]?>]>\n<doc/>", "doc"},
      {"literal of a doctype's external id", "<!DOCTYPE a SYSTEM \"x>].dtd\"><a/>", "a"},
      {"UTF-8 names and values", "<\xc3\xa9 a=\"\xc3\xbc\">\xe4\xb8\xad</\xc3\xa9>",
       "\xc3\xa9 a=\xc3\xbc '\xe4\xb8\xad' ( (#3 '\xe4\xb8\xad'))"},
      {"closing tags are not compared", "<a></b>", "a"},
  };
  for (const CASE& c : cases)
  {
    RAPIDXML xml;
    std::u16string text = Wide(c.text);
    XML::ELEMENT* root = xml.Parse(text.c_str());
    ASSERT_NE(root, nullptr) << c.name;
    EXPECT_EQ(root, xml.GetRoot());
    XML::ELEMENT* document = root->GetFather();
    ASSERT_NE(document, nullptr) << c.name;
    EXPECT_EQ(document->GetFather(), nullptr);
    EXPECT_TRUE(document->GetName()->IsEmpty()) << c.name;
    std::string tree;
    for (int i = 0; i < document->GetNumberOfElements(); i++)
      tree += (i ? ", " : "") + Dump(document->GetElement(i));
    EXPECT_EQ(tree, c.tree) << c.name;
  }
}

// Asked to, the reader keeps a run of blanks alone between a tag's end and
// a start tag as a text before that element; other blanks read as before.
TEST(RAPIDXML, BlankTextsKeptWhenAsked)
{
  struct CASE
  {
    const char* name;
    const char* text;
    const char* tree; // the root's dump
  } cases[] = {
      {"between two elements", "<a><b>1</b> <i>2</i></a>", "a (b '1' ( (#3 '1')),  (#3 ' '), i '2' ( (#3 '2')))"},
      {"after the start tag, not before the end tag", "<a>\n\t<b/>\n</a>", "a ( (#3 '\n\t'), b)"},
      {"after a comment", "<a><!-- c --> <b/></a>", "a ( (#3 ' '), b)"},
      {"a text holds its own blanks", "<a>x <b/> y</a>", "a 'x ' ( (#3 'x '), b,  (#3 ' y'))"},
      {"a quoted '>' is no tag's end", "<a t='>'><b/></a>", "a t=> (b)"},
  };
  for (const CASE& c : cases)
  {
    RAPIDXML kept;
    kept.KeepBlankTexts(true);
    XML::ELEMENT* root = kept.Parse(c.text);
    ASSERT_NE(root, nullptr) << c.name;
    EXPECT_EQ(Dump(root), c.tree) << c.name;
  }
  // Blanks between top-level elements stay out: the first is the root.
  RAPIDXML kept;
  kept.KeepBlankTexts(true);
  XML::ELEMENT* root = kept.Parse("<a/>\n<b/>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Dump(root->GetFather()), " (a, b)");
}

TEST(RAPIDXML, NarrowTextKeepsReferences)
{
  RAPIDXML xml;
  XML::ELEMENT* root = xml.Parse("<a v=\"&amp;\">&lt;</a>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Narrow(root->GetValue()), "&lt;");
  EXPECT_TRUE(*root->GetAttribute(0)->GetValue() == u"&amp;");
}

TEST(RAPIDXML, Lookups)
{
  RAPIDXML xml;
  std::u16string text = Wide("<root><x id='1'><y id='2'/><z/><y id='3'/></x><y id='4'/></root>");
  XML::ELEMENT* root = xml.Parse(text.c_str());
  ASSERT_NE(root, nullptr);

  // Direct children of the root only.
  XML::ELEMENT* y = xml.FindElement(u"y", nullptr);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->GetIntValueAttribute(u"id"), 4);
  EXPECT_EQ(xml.FindElement(u"z", nullptr), nullptr);

  // Depth first, position set to the index among siblings.
  int position = 0;
  y = xml.SearchElement(u"y", position, nullptr);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->GetIntValueAttribute(u"id"), 2);
  EXPECT_EQ(position, 0);
  position = 2;
  y = xml.SearchElement(GRPSTRING(u"y"), position, nullptr);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->GetIntValueAttribute(u"id"), 4);
  EXPECT_EQ(position, 1);
  position = 0;
  XML::ELEMENT* z = xml.FindElement(u"z", position, u"x");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(position, 1);
  position = 0;
  EXPECT_EQ(xml.FindElement(u"z", position, GRPSTRING(u"missing")), nullptr);
  position = -5;
  EXPECT_NE(xml.SearchElement(u"z", position, nullptr), nullptr);

  GRPSTRING out;
  EXPECT_TRUE(xml.GetValueAttribute(y, u"id", out));
  EXPECT_TRUE(out == u"4");
  EXPECT_FALSE(xml.GetValueAttribute(z, GRPSTRING(u"id"), out));
  EXPECT_FALSE(xml.GetValueAttribute(nullptr, u"id", out));
}

TEST(RAPIDXML, SearchPositionCountsMatchesInDocumentOrder)
{
  // The y elements in document order: 1 (in a), 2 (in a's b), 3, 4 (in c).
  RAPIDXML xml;
  std::u16string text = Wide("<r><a><y id='1'/><b><y id='2'/></b><y id='3'/></a><c><y id='4'/></c></r>");
  ASSERT_NE(xml.Parse(text.c_str()), nullptr);
  const int siblingIndex[] = {0, 0, 2, 0};
  for (int skip = 0; skip < 4; skip++)
  {
    int position = skip;
    XML::ELEMENT* y = xml.SearchElement(u"y", position, nullptr);
    ASSERT_NE(y, nullptr) << skip;
    EXPECT_EQ(y->GetIntValueAttribute(u"id"), skip + 1);
    EXPECT_EQ(position, siblingIndex[skip]) << skip;
  }
  int position = 4;
  EXPECT_EQ(xml.SearchElement(u"y", position, nullptr), nullptr);
  EXPECT_EQ(position, 4);
  // Below a start element the count begins there.
  position = 1;
  XML::ELEMENT* y = xml.FindElement(u"y", position, u"a");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->GetIntValueAttribute(u"id"), 2);
}

TEST(RAPIDXML, AttributeConversions)
{
  RAPIDXML xml;
  std::u16string text =
      Wide("<a t='true' y='yes' s='si' f='5' n='no' z='0' d='2.5' big='99999999999999999999' e=''/>");
  XML::ELEMENT* a = xml.Parse(text.c_str());
  ASSERT_NE(a, nullptr);
  struct CASE
  {
    const char16_t* name;
    bool asBool;
    int asInt;
  } cases[] = {{u"t", true, 0},  {u"y", true, 0},  {u"s", true, 0},       {u"f", true, 5},
               {u"n", false, 0}, {u"z", false, 0}, {u"missing", false, 0}, {u"big", true, 2147483647}};
  for (const CASE& c : cases)
  {
    GRPSTRING name(c.name);
    EXPECT_EQ(a->GetBoolValueAttribute(c.name), c.asBool) << Narrow(&name);
    EXPECT_EQ(a->GetIntValueAttribute(c.name), c.asInt) << Narrow(&name);
  }
  EXPECT_EQ(a->GetDoubleValueAttribute(u"d"), 2.5);
  EXPECT_EQ(a->GetDoubleValueAttribute(u"missing"), 0.0);
  ASSERT_NE(a->GetValueAttribute(u"e"), nullptr);
  EXPECT_EQ(a->GetValueAttribute(u"e")[0], 0);
  EXPECT_EQ(a->GetValueAttribute(GRPSTRING(u"missing")), nullptr);
}

TEST(RAPIDXML, EditingTheTree)
{
  RAPIDXML xml;
  XML::ELEMENT* a = xml.Parse(u"<a x='1'><b/><c/></a>");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetAttribute(-1), nullptr);
  EXPECT_EQ(a->GetElement(-1), nullptr);
  EXPECT_FALSE(a->DeleteElement(a->GetNumberOfElements()));
  EXPECT_EQ(Dump(a), "a x=1 (b, c)");

  EXPECT_EQ(a->AddElement(u"d", u"v")->GetType(), 4);
  EXPECT_EQ(a->AddElement(GRPSTRING(u"e"), GRPSTRING(u"w"))->GetType(), 0);
  EXPECT_EQ(a->AddElement(u"f")->GetType(), 0);
  EXPECT_EQ(a->AddElement(GRPSTRING(u"g"))->GetType(), 4);
  EXPECT_EQ(a->AddElement()->GetFather(), a);
  a->AddAttribute(u"y", u"2");
  EXPECT_EQ(Dump(a), "a x=1 y=2 (b, c, d#4 'v', e 'w', f, g#4, )");

  EXPECT_TRUE(a->DeleteElement(0));
  EXPECT_TRUE(a->DeleteAttribute(0));
  EXPECT_FALSE(a->DeleteAttribute(1));
  EXPECT_EQ(Dump(a), "a y=2 (c, d#4 'v', e 'w', f, g#4, )");
  EXPECT_TRUE(a->DeleteAllElements());
  EXPECT_FALSE(a->DeleteAllElements());
  EXPECT_TRUE(a->DeleteAllAttributes());
  EXPECT_FALSE(a->DeleteAllAttributes());
  EXPECT_EQ(Dump(a), "a");

  XML::ELEMENT::ATTRIBUTE attribute(u"n", u"v");
  attribute.Clear();
  EXPECT_TRUE(attribute.GetName()->IsEmpty() && attribute.GetValue()->IsEmpty());
}

TEST(RAPIDXML, ClearAndSecondParse)
{
  RAPIDXML xml;
  XML::ELEMENT* first = xml.Parse(u"<a x='1'><p/><q/></a>");
  ASSERT_NE(first, nullptr);
  // A second parse on one object reads into an empty tree.
  XML::ELEMENT* second = xml.Parse(u"<b><s/></b>");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Dump(second->GetFather()), " (b (s))");
  EXPECT_EQ(xml.GetRoot(), second);
  int position = 0;
  EXPECT_EQ(xml.SearchElement(u"q", position, nullptr), nullptr);
  xml.Clear();
  EXPECT_EQ(xml.GetRoot(), nullptr);
  EXPECT_FALSE(xml.SetRoot(nullptr));
  EXPECT_TRUE(xml.SetRoot(second));
  EXPECT_EQ(xml.GetRoot(), second);

  RAPIDXML unused; // destroyed without a parse
  EXPECT_EQ(unused.Parse((const char16_t*)nullptr), nullptr);
  EXPECT_EQ(unused.Parse(u""), nullptr);
  EXPECT_EQ(unused.Parse(u"  \n "), nullptr);
}

// Each must give null and one log line, and never throw.
TEST(RAPIDXML, MalformedInputTable)
{
  const int deep = KREADERLIMITS::XML_MAX_DEPTH;
  struct CASE
  {
    const char* name;
    std::string text;
  } cases[] = {
      {"truncated element", "<a><b>"},
      {"truncated start tag", "<a"},
      {"truncated attribute", "<a b=\"1"},
      {"truncated comment", "<a><!-- x"},
      {"truncated CDATA", "<a><![CDATA[x"},
      {"truncated declaration", "<?xml version"},
      {"truncated doctype", "<!DOCTYPE a [ <!ENTITY"},
      {"doctype's literal not closed", "<!DOCTYPE a [<!ENTITY e \"]>]><a/>"},
      {"closing tag first", "</a>"},
      {"unclosed inner element", "<a><b></a>"},
      {"attribute without quotes", "<a b=1/>"},
      {"attribute without value", "<a b/>"},
      {"text before the root", "hello <a/>"},
      {"text after the root", "<a/> junk"},
      {"bad numeric reference", "<a>&#xFFFFFFFF;</a>"},
      {"reference without semicolon", "<a v='&#65'/>"},
      {"nesting past the limit", Repeat("<a>", deep + 1) + Repeat("</a>", deep + 1)},
      {"very deep nesting", Repeat("<a>", 200000)},
      {"deep nesting inside a broken text", "<a>" + Repeat("<b x='1'>", 100000) + "<"},
  };
  for (const CASE& c : cases)
  {
    LOGCAPTURE log;
    RAPIDXML xml;
    std::u16string text = Wide(c.text);
    XML::ELEMENT* root = nullptr;
    EXPECT_NO_THROW(root = xml.Parse(text.c_str())) << c.name;
    EXPECT_EQ(root, nullptr) << c.name;
    ASSERT_EQ(log.GetLines().size(), 1u) << c.name;
    EXPECT_EQ(log.GetLines()[0].source, "XML::Parse") << c.name;
    EXPECT_EQ(log.GetLines()[0].level, 4) << c.name;
  }
}

// A text written with HTML's open tags fails at its end; the line names the
// first element no end tag of its name closes, and the line it opens on.
TEST(RAPIDXML, UnclosedElementIsNamedWithItsLine)
{
  struct CASE
  {
    const char* text;
    const char* named; // "" when the line names none
  } cases[] = {
      {"<html>\n<head>\n<link href=\"a.css\">\n</head>\n<body></body>\n</html>", "<link> of line 3"},
      {"<html><body>\n\n<img src='a.png'>\n<p>x</p>\n<img src='b.png'>\n</body></html>", "<img> of line 3"},
      {"<a>\n<!-- <b> -->\n<c x='<d>'>", "<a> of line 1"},
      {"<a><b>", "<a> of line 1"},
      // Stray end tags close nothing; an end tag closes the elements inside
      // its own, which stay unclosed.
      {"<a></c>\n<b></a>\n<z>", "<b> of line 2"},
      {"<x></y>\n<a><b></a></c>\n<z>", "<x> of line 1"},
      {"<a", ""},
  };
  for (const CASE& c : cases)
  {
    LOGCAPTURE log;
    RAPIDXML xml;
    std::u16string text = Wide(c.text);
    EXPECT_EQ(xml.Parse(text.c_str()), nullptr) << c.text;
    ASSERT_EQ(log.GetLines().size(), 1u) << c.text;
    const std::string& line = log.GetLines()[0].message;
    if (*c.named)
      EXPECT_NE(line.find(std::string(": ") + c.named + " is not closed"), std::string::npos) << line;
    else
      EXPECT_EQ(line.find("is not closed"), std::string::npos) << line;
  }
}

// Markup that does not nest elements does not count towards the limit.
TEST(RAPIDXML, DepthCountsOnlyElements)
{
  const int deep = KREADERLIMITS::XML_MAX_DEPTH;
  const std::string level = "<e a=\"/>\" b='>'><!-- <x> --><![CDATA[<y>]]><?p <z>?><w/>";
  for (int extra = 0; extra <= 1; extra++)
  {
    LOGCAPTURE log;
    RAPIDXML xml;
    std::u16string text = Wide(Repeat(level, deep + extra) + Repeat("</e>", deep + extra));
    XML::ELEMENT* root = xml.Parse(text.c_str());
    EXPECT_EQ(root != nullptr, extra == 0);
    EXPECT_EQ(log.GetLines().size(), extra == 0 ? 0u : 1u);
  }
}

// Random texts made of the characters the parser reacts to end without a
// crash, as a tree or as null with one log line.
TEST(RAPIDXML, RandomTextsEnd)
{
  std::mt19937 random(5);
  const char* pieces[] = {"<", ">", "/", "a", "=", "\"", "'", "!", "?", "-", "[", "]", "&", ";", "#x4",
                          " ", "<a>", "</a>", "<!--", "-->", "<![CDATA[", "]]>", "<?xml ", "<!DOCTYPE "};
  for (int i = 0; i < 3000; i++)
  {
    std::string text;
    int length = (int)(random() % 30);
    for (int j = 0; j < length; j++)
      text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
    LOGCAPTURE log;
    RAPIDXML xml;
    std::u16string wide = Wide(text);
    XML::ELEMENT* root = xml.Parse(wide.c_str());
    ASSERT_LE(log.GetLines().size(), root ? 0u : 1u) << text;
  }
}

// A random well-formed text: nested elements with names, attributes and
// character data of any length, non-ASCII units, references, CDATA and
// comments.
std::u16string RandomDocument(std::mt19937& random, int depth)
{
  const char16_t* names[] = {u"a", u"item", u"\u00e9l\u00e9ment", u"\u4e2d", u"x-y.z", u"longer_element_name_of_many_units"};
  const char16_t* pieces[] = {u"a",     u"text ", u"\u00e9",      u"\u4e2d\u6587", u"\xd83d\xde00", u"&amp;",
                              u"&#233;", u"&#x1F600;", u"  ", u"0123456789", u"\n"};
  auto pick = [&](auto& list) { return list[random() % (sizeof(list) / sizeof(list[0]))]; };
  auto text = [&]() {
    std::u16string out;
    for (int n = (int)(random() % 12); n > 0; n--)
      out += pick(pieces);
    return out;
  };
  std::u16string name = pick(names);
  std::u16string out = u"<" + name;
  for (int n = (int)(random() % 4); n > 0; n--)
    out += u" " + std::u16string(pick(names)) + u"=\"" + text() + u"\"";
  out += u">";
  for (int n = depth > 0 ? (int)(random() % 5) : 0; n > 0; n--)
  {
    switch (random() % 5)
    {
    case 0:
      out += text();
      break;
    case 1:
      out += u"<![CDATA[" + text() + u"]]>";
      break;
    case 2:
      out += u"<!-- " + text() + u" -->";
      break;
    default:
      out += RandomDocument(random, depth - 1);
    }
  }
  return out + u"</" + name + u">";
}

// The reader's tree is the one its steps give when taken one call at a
// time: same elements, texts, types and text capacities, in the same order.
TEST(RAPIDXML, TreeIsTheOneBuiltStepByStep)
{
  std::vector<std::u16string> texts = {
      u"<a/>",
      u"<page a=\"1\" empty=\"\">hi<b>x</b>tail</page>",
      u"<a><![CDATA[x<y]]><!-- c --></a>",
      u"<a v=\"a value of twenty-four\" w=\"a value of twenty-three\">a value of twenty-four u</a>",
      u"<\u00e9 n=\"\u4e2d\u6587\xd83d\xde00\">&#x1F600;&#233;</\u00e9>",
      u"<?xml version=\"1.0\"?><first/><second x='1'/>",
  };
  std::mt19937 random(38);
  for (int i = 0; i < 200; i++)
    texts.push_back(RandomDocument(random, 4));
  for (const std::u16string& text : texts)
  {
    RAPIDXML xml;
    XML::ELEMENT* root = xml.Parse(text.c_str());
    GRPSTRING wide(text.c_str());
    std::string utf8 = wide.ConvertToStdString();
    ASSERT_NE(root, nullptr) << utf8;
    rapidxml::xml_document<char> document;
    document.parse<0>(&utf8[0]);
    RAPIDXMLELEMENT expected;
    expected.SetName(u"root");
    BuildStepByStep(&document, &expected);
    EXPECT_EQ(FullDump(root->GetFather()), FullDump(&expected)) << utf8;
  }
}

// Parsed elements, attributes and texts change, go and come like any
// others, and what is moved out of them outlives the document.
TEST(RAPIDXML, ParsedTreeCanBeChangedAndOutlived)
{
  GRPSTRING kept;
  {
    RAPIDXML xml;
    XML::ELEMENT* a = xml.Parse(u"<a x='1' y='2'><b>text</b><c/><d z='3'/></a>");
    ASSERT_NE(a, nullptr);
    a->GetName()->Add(u" with a name longer than its twenty-five units");
    a->GetAttribute(0)->GetValue()->AddCharacter(u'0');
    EXPECT_TRUE(a->DeleteAttribute(1));
    EXPECT_TRUE(a->DeleteElement(1));
    a->AddAttribute(u"n", u"new");
    a->AddElement(u"e")->AddAttribute(u"m", u"4");
    a->AddElement(u"f"); // past the children the parse made room for
    kept = std::move(*a->GetElement(0)->GetElement(0)->GetElement(0)->GetValue());
    EXPECT_EQ(Dump(a), "a with a name longer than its twenty-five units x=10 n=new (b 'text' ( (#3)), d z=3, e m=4, f)");
    xml.Clear(); // the tree stays
    EXPECT_TRUE(a->GetElement(1)->GetName()->IsPrefixEqual(u"d"));
    EXPECT_TRUE(a->DeleteAllElements());
  }
  EXPECT_TRUE(kept == u"text");
}
