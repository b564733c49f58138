// The FBX text tokenizer, its arrays and numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "entity/moprafbxblock.h"

using MOPRA::FBX::BLOCK;

namespace
{
// Feeds short FBX texts to BLOCK and checks the tree it builds: keywords, values, bodies, nesting,
// number arrays and kinds. A test calls ParseBlocks on an empty root, which yields the top-level
// blocks; the body of a block stays plain text until ParseChildren is called on that block. Array
// readers such as ReadDoubles work straight from a top-level block, with no ParseChildren before
// them. Most tests walk a table with a new root for each text, and a failed check prints the text
// it was reading.
struct LINECASE
{
  const char* text;
  const char* keyword;
  // Quoted and bare values alike arrive as text, in file order and without their quotes: a bare
  // 1000 is "1000".
  std::vector<std::string> values;
  bool body;
};

TEST(FbxBlock, LinesGiveKeywordValuesAndBody)
{
  const LINECASE cases[] = {
    {"Model: 123, \"Model::Body\", \"Mesh\" {\n\tVersion: 232\n}\n", "Model:", {"123", "Model::Body", "Mesh"}, true},
    {"\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1,2,3\n", "P:",
     {"Lcl Translation", "Lcl Translation", "", "A", "1", "2", "3"}, false},
    // An unquoted empty field adds nothing.
    {"P: \"Lcl Translation\", \"Lcl Translation\", , \"A\",1,2,3\n", "P:",
     {"Lcl Translation", "Lcl Translation", "A", "1", "2", "3"}, false},
    {"C: \"OO\",1000,0", "C:", {"OO", "1000", "0"}, false},           // no final line feed
    {"C: \"OO\",1000,0\r\n", "C:", {"OO", "1000", "0"}, false},       // CR LF
    {"Name: \"caf\xC3\xA9\"\n", "Name:", {"caf\xC3\xA9"}, false},      // UTF-8 kept as is
    {"Open: \"unclosed\n", "Open:", {"unclosed"}, false},
    {"Objects:  {", "Objects:", {}, true},                            // truncated body
    {"; comment only\n\tKey: 1\n", "Key:", {"1"}, false},
  };
  for (const LINECASE& c : cases)
  {
    BLOCK root;
    root.ParseBlocks(c.text);
    // An assert, because element 0 is read next and an empty list has none.
    ASSERT_EQ(root.GetChildren().size(), 1u) << c.text;
    const BLOCK& block = *root.GetChildren()[0];
    EXPECT_EQ(block.GetKeyword(), c.keyword) << c.text;
    EXPECT_EQ(block.GetValues(), c.values) << c.text;
    EXPECT_EQ(block.HasBody(), c.body) << c.text;
  }
}

TEST(FbxBlock, BodiesNestAndParseLazily)
{
  BLOCK root;
  root.ParseBlocks("A: {\n\tB: {\n\t\tC: 1\n\t} \n\tD: \"}{\"\n}\nE: 2\n");
  ASSERT_EQ(root.GetChildren().size(), 2u);
  BLOCK* a = root.FindChild("A:");
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->GetChildren().empty());
  a->ParseChildren();
  a->ParseChildren(); // once only
  // A second parse that appended again would leave four children here instead of two.
  ASSERT_EQ(a->GetChildren().size(), 2u);
  EXPECT_EQ(a->GetChildren()[1]->GetValue(0), "}{");
  BLOCK* b = a->FindChild("B:");
  b->ParseChildren();
  ASSERT_EQ(b->GetChildren().size(), 1u);
  EXPECT_EQ(b->GetChildren()[0]->GetValue(0), "1");
  EXPECT_EQ(root.FindChild("E:")->GetValue(0), "2");
}

TEST(FbxBlock, BodyEndsAtItsOwnBraceOutsideQuotes)
{
  const struct
  {
    const char* text;
    const char* body;
    // Top-level blocks found in the whole text. It shows where parsing resumes: after "1,2,3}E: 2"
    // the E on the same line is a second block, while a body that never closes swallows the rest
    // and leaves one.
    size_t blocks;
  } cases[] = {
    {"A: {\n\tD: \"}{\"\n}\nE: 2\n", "\n\tD: \"}{\"\n", 2},
    {"A: {\n\tD: \"open {\n}\nE: 2\n", "\n\tD: \"open {\n", 2}, // a quote left open ends with its line
    {"A: {\"x}\"}\n", "\"x}\"", 1},
    {"A: {\n\ta: 1,2,3}E: 2\n", "\n\ta: 1,2,3", 2},
    {"A: {\n\tB: {\n}\n", "\n\tB: {\n}\n", 1}, // never closed: the rest
    {"A: {{}{\"\"}}", "{}{\"\"}", 1},
  };
  for (auto& c : cases)
  {
    BLOCK root;
    root.ParseBlocks(c.text);
    ASSERT_EQ(root.GetChildren().size(), c.blocks) << c.text;
    EXPECT_EQ(root.GetChildren()[0]->GetBody(), c.body) << c.text;
  }
}

// Gives the first block of the text, or null when the text holds none. The root owns the block, so
// the pointer is good only as long as the caller's root lives.
BLOCK* ParseArray(BLOCK& root, const char* text)
{
  root.ParseBlocks(text);
  BLOCK* array = root.GetChildren().empty() ? nullptr : root.GetChildren()[0].get();
  return array;
}

struct DOUBLECASE
{
  const char* text;
  std::vector<double> expected;
};

TEST(FbxBlock, RealArraysReadEveryExporterForm)
{
  const DOUBLECASE cases[] = {
    {"V: *2 {\n\ta: -1.5e-2,4\n}\n", {-0.015, 4}},
    {"V: *6 {\n\ta: 1E2,+3,.5,1e+2,-.25,2.\n}\n", {100, 3, 0.5, 100, -0.25, 2}},
    // Non-numbers and values past the exponent limit read as 0, in place.
    {"V: *4 {\n\ta: abc,1e400,7,nan\n}\n", {0, 0, 7, 0}},
    // Continued on further lines.
    {"V: *4 {\n\ta: 1,2,\n\t3,\n4\n}\n", {1, 2, 3, 4}},
    // Every element present is read, whatever the count says.
    {"V: *1000000000 {\n\ta: 1,2\n}\n", {1, 2}},
    {"V: *-5 {\n\ta: 1,2\n}\n", {1, 2}},
    {"V: *0 {\n\ta: 1,2\n}\n", {1, 2}},
    {"V: *nan {\n\ta: 1,2\n}\n", {1, 2}},
    {"V: *2 {\n\ta: 9,8,7\n}\n", {9, 8, 7}},
    {"V: *3 {\n", {}},
    {"V: *3 {\n\ta: 1,", {1}},
  };
  for (const DOUBLECASE& c : cases)
  {
    BLOCK root;
    BLOCK* array = ParseArray(root, c.text);
    ASSERT_TRUE(array) << c.text;
    std::vector<double> got = array->ReadDoubles();
    // The sizes must agree before the loop indexes both lists. This is also what shows that the
    // trailing comma in "a: 1," adds no second element.
    ASSERT_EQ(got.size(), c.expected.size()) << c.text;
    for (size_t i = 0; i < got.size(); i++)
      EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << c.text << " element " << i;
  }
}

TEST(FbxBlock, IntegerArraysKeepPositions)
{
  BLOCK root;
  BLOCK* array = ParseArray(root, "I: *5 {\n\ta: 0,1,-3,99999999999,x\n}\n");
  // An index no 32-bit integer holds names no element.
  EXPECT_EQ(array->ReadIntegers(), (std::vector<int32_t>{0, 1, -3, INT32_MAX, INT32_MAX}));
  // The two readers differ on what they cannot hold or read: 99999999999 is past INT32_MAX and
  // becomes INT32_MAX above but is kept here, and x is INT32_MAX above but 0 here.
  EXPECT_EQ(array->ReadInt64s(), (std::vector<int64_t>{0, 1, -3, 99999999999LL, 0}));
}

// Plain digits and every other form read as a number does.
TEST(FbxBlock, IntegersReadLikeNumbers)
{
  // A number outside the 64-bit range gives 0, not the nearest limit: 9223372036854775807 is kept,
  // one more is 0. Reading ends at the first character that cannot continue the number, so "1-2"
  // is 1 and "--1" is 0.
  const struct
  {
    const char* text;
    int64_t expected;
  } cases[] = {
      {"0", 0}, {"-0", 0}, {"00012", 12}, {"-123", -123}, {"999999999999999999", 999999999999999999LL},
      {"-999999999999999999", -999999999999999999LL}, {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", 0}, {"12345678901234567890123", 0},
      {" 12", 12}, {"+12", 12}, {"12a", 12}, {"1-2", 1}, {"-", 0}, {"", 0}, {"--1", 0}, {"a1", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BLOCK::ParseInt64(c.text), c.expected) << c.text;
}

TEST(FbxBlock, KindsComeFromKeywordAndType)
{
  // Keyword and third value decide together: "Mesh" is 1 under Model but 11 under Geometry. A
  // Model of a type not known, such as "Other", gets the same kind as a Null, and a keyword not
  // known gets 0.
  struct
  {
    const char* line;
    int32_t kind;
  } cases[] = {
    {"Model: 1, \"Model::A\", \"Mesh\"", 1},   {"Model: 1, \"Model::A\", \"Null\"", 2},
    {"Model: 1, \"Model::A\", \"LimbNode\"", 25}, {"Geometry: 1, \"Geometry::\", \"Mesh\"", 11},
    {"Material: 1, \"Material::m\", \"\"", 13}, {"Deformer: 1, \"Deformer::\", \"Cluster\"", 29},
    {"Model: 1, \"Model::A\", \"Other\"", 2},  {"Implementation: 1, \"x\", \"\"", 0},
  };
  for (auto& c : cases)
  {
    BLOCK root;
    root.ParseBlocks(c.line);
    EXPECT_EQ(root.GetChildren()[0]->GetKind(), c.kind) << c.line;
  }
}
} // namespace
