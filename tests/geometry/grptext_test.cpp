// Text layout, number formats, glyph elements and the text element made
// from a font and from a node's user data.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "geometry/grparrayaligntool.h"
#include "geometry/grpfilettf.h"
#include "geometry/grpfont.h"
#include "geometry/grpfontmanager.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextbox.h"
#include "geometry/grptextelement.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "graphics/grpuserdatacontainer.h"
#include "tests/geometry/fonthelpers.h"
#include "tests/support/deadlockwatch.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

namespace
{
// An object with one element per advance; every element's box carries the
// advance, the extra advance and the line height.
void FillRow(GRPOBJECT& object, const std::vector<float>& advances, float extra, float lineHeight)
{
  for (float advance : advances)
  {
    GRPELEMENT* element = new GRPELEMENT();
    float* e = element->GetBoundingBox()->extents;
    e[GRPAABB_ADVANCE] = advance;
    e[GRPAABB_EXTRA] = extra;
    e[GRPAABB_LINEHEIGHT] = lineHeight;
    object.AddElement(element);
  }
}

std::vector<std::pair<float, float>> Positions(GRPOBJECT& object)
{
  std::vector<std::pair<float, float>> out;
  KVECTOR<GRPELEMENT*>* list = object.GetElements();
  for (uint32_t i = 0; i < list->size; i++)
    out.push_back({list->data[i]->GetNode()->GetPosition()->x, list->data[i]->GetNode()->GetPosition()->y});
  return out;
}

GRPFONT* LoadLiberation(GRPFONT& font, const char* file = "LiberationSans-Regular.ttf")
{
  std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + file);
  return font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf") ? &font : nullptr;
}

class Text : public ::testing::Test
{
protected:
  void TearDown() override { GRPOBJECTBUILDER::DelInstance(); }
};
} // namespace

//---------------------------------------------------------------- layout

TEST(GrpArrayAlignTool, LayoutTable)
{
  struct CASE
  {
    const char* what;
    std::vector<float> advances;
    float extra;
    float wrapWidth; // < 0: no wrap box
    uint32_t alignment;
    std::vector<std::pair<float, float>> expected;
  };
  const float lh = 1.5f;
  const CASE cases[] = {
      {"wrap 10, advance 4", {4, 4, 4, 4}, 0, 10, 1, {{0, 0}, {4, 0}, {8, 0}, {0, lh}}},
      {"wrap 1, advance 0.6", {0.6f, 0.6f, 0.6f}, 0, 1, 1, {{0, 0}, {0.6f, 0}, {0, lh}}},
      {"left", {1, 2, 3}, 0, -1, 1, {{0, 0}, {1, 0}, {3, 0}}},
      {"right: the row ends at 0", {1, 2}, 0, -1, 8, {{-3, 0}, {-2, 0}}},
      {"centred", {1, 3}, 0, -1, 64, {{-2, 0}, {-1, 0}}},
      {"kerning adds to the advance", {1, 1, 1}, -0.25f, -1, 1, {{0, 0}, {0.75f, 0}, {1.5f, 0}}},
      {"empty", {}, 0, -1, 8, {}},
  };
  for (const CASE& c : cases)
  {
    GRPOBJECT object;
    FillRow(object, c.advances, c.extra, lh);
    GRPARRAYALIGNTOOL tool;
    tool.flags = GRPARRAYALIGNTOOL_ADVANCE;
    tool.alignment = c.alignment;
    GRPBB wrap;
    wrap.min = GRPPOINT(0, 0, 0);
    wrap.max = GRPPOINT(c.wrapWidth, 1, 0);
    wrap.Update();
    tool.AlignAll(&object, c.wrapWidth < 0 ? nullptr : &wrap);
    std::vector<std::pair<float, float>> got = Positions(object);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); i++)
    {
      EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-5) << c.what << " glyph " << i;
      EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-5) << c.what << " glyph " << i;
    }
  }
}

TEST(GrpArrayAlignTool, FlagsOfTheRow)
{
  GRPOBJECT object;
  FillRow(object, {1, 1}, 0, 1);
  for (uint32_t i = 0; i < 2; i++)
    object.GetElements()->data[i]->GetBoundingBox()->size[0] = 2; // width, not advance
  GRPARRAYALIGNTOOL tool;
  tool.flags = GRPARRAYALIGNTOOL_START | GRPARRAYALIGNTOOL_SPACING;
  tool.startoffset = GRPPOINT(5, 0, 0);
  tool.spacing = GRPPOINT(0.5f, 0, 0);
  tool.Align(&object);
  EXPECT_EQ(Positions(object), (std::vector<std::pair<float, float>>{{5, 0}, {7.5f, 0}}));
  tool.flags = GRPARRAYALIGNTOOL_STEP;
  tool.axis = 1;
  tool.step = GRPPOINT(0, 3, 0);
  tool.Align(&object);
  EXPECT_EQ(Positions(object), (std::vector<std::pair<float, float>>{{0, 0}, {0, -3}}));
}

//---------------------------------------------------------------- number formats

TEST(GrpTextContainer, NumberFormats)
{
  const struct
  {
    const char16_t* format;
    char16_t conversion;
  } cases[] = {
      {u"%.02f", u'f'}, {u"%d", u'd'},     {u"%i points", u'i'}, {u"%+08.3e", u'e'}, {u"%g", u'g'},
      {u"%.0f%%", u'f'}, {u"%s", 0},       {u"%ls", 0},          {u"%d %d", 0},       {u"", 0},
      {u"score", 0},    {u"%n", 0},        {u"%*d", 0},          {u"%lld", 0},        {u"%", 0},
      {u"%x", 0},       {u"%.f%", 0},      {nullptr, 0},
  };
  int row = 0;
  for (const auto& c : cases)
    EXPECT_EQ(GRPTEXTCONTAINER::GetNumberConversion(c.format), c.conversion) << "row " << row++;
}

//---------------------------------------------------------------- glyphs

TEST_F(Text, GlyphMetricsInTheBox)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  float advance = 0, bearing = 0, ascent = 0, descent = 0, gap = 0;
  ASSERT_TRUE(font.GetFileTTF()->GetGlyphMetrics('H', &advance, &bearing, &ascent, &descent, &gap));

  GRPELEMENT* h = font.CreateGlyphElement('H');
  ASSERT_NE(h, nullptr);
  const float* e = h->GetBoundingBox()->extents;
  EXPECT_FLOAT_EQ(e[GRPAABB_BEARING], bearing);
  EXPECT_FLOAT_EQ(e[GRPAABB_ADVANCE], advance);
  EXPECT_FLOAT_EQ(e[GRPAABB_ASCENT], ascent);
  EXPECT_FLOAT_EQ(e[GRPAABB_DESCENT], descent);
  EXPECT_FLOAT_EQ(e[GRPAABB_LINEHEIGHT], font.GetLineHeight());
  EXPECT_EQ(e[GRPAABB_EMPTY], 0.0f);
  EXPECT_EQ(h->GetName()->Compare(u"[H]"), 0);
  EXPECT_EQ(h->GetMesh()->GetName()->Compare(u"[H]"), 0);
  EXPECT_FALSE(h->IsMeshShared());
  // The ink starts at the bearing (flat front face at z 0).
  EXPECT_NEAR(h->GetBoundingBox()->min.x, bearing, 1e-4);
  EXPECT_EQ(h->GetBoundingBox()->min.z, 0.0f);
  EXPECT_EQ(h->GetBoundingBox()->max.z, 0.0f);
  delete h;

  // A blank: empty mesh, the empty flag and the advance.
  GRPELEMENT* space = font.CreateGlyphElement(' ');
  ASSERT_NE(space, nullptr);
  ASSERT_TRUE(font.GetFileTTF()->GetGlyphMetrics(' ', &advance, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(space->GetMesh()->GetVertexCount(), 0);
  EXPECT_EQ(space->GetBoundingBox()->extents[GRPAABB_EMPTY], 1.0f);
  EXPECT_FLOAT_EQ(space->GetBoundingBox()->extents[GRPAABB_ADVANCE], advance);
  delete space;

  // A character the face does not map: glyph 0, named after the character,
  // metrics 0.
  GRPELEMENT* missing = font.CreateGlyphElement(0x4E00);
  ASSERT_NE(missing, nullptr);
  EXPECT_GT(missing->GetMesh()->GetVertexCount(), 0);
  EXPECT_EQ(missing->GetBoundingBox()->extents[GRPAABB_ADVANCE], 0.0f);
  EXPECT_EQ(missing->GetBoundingBox()->extents[GRPAABB_ASCENT], 0.0f);
  EXPECT_EQ(missing->GetName()->Compare(u"[\u4E00]"), 0);
  delete missing;
}

TEST_F(Text, ExtrudedGlyphIsASolid)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  GRPFONTATTRIBUTES solid;
  solid.back = 1;
  solid.extrude = 0.2f;
  font.SetAttributes(solid);
  GRPELEMENT* o = font.CreateGlyphElement('o');
  ASSERT_NE(o, nullptr);
  GRPMESH* mesh = o->GetMesh();
  int front = 0, back = 0, facingFront = 0, facingBack = 0, side = 0;
  for (int32_t i = 0; i < mesh->GetVertexCount(); i++)
  {
    const float* v = mesh->GetVertexData() + (size_t)i * GRPMESH_VERTEX_FLOATS;
    front += std::fabs(v[2]) < 1e-6f;
    back += std::fabs(v[2] - 0.2f) < 1e-6f;
    facingFront += v[5] > 0.99f;
    facingBack += v[5] < -0.99f;
    side += std::fabs(v[5]) < 0.01f;
    EXPECT_TRUE(std::fabs(v[2]) < 1e-6f || std::fabs(v[2] - 0.2f) < 1e-6f) << v[2];
  }
  EXPECT_GT(front, 0);
  EXPECT_GT(back, 0);
  EXPECT_GT(facingFront, 0);
  EXPECT_GT(facingBack, 0);
  EXPECT_GT(side, 0);
  delete o;
}

//---------------------------------------------------------------- text elements

TEST_F(Text, TextIsShownLiterally)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  GRPNODE node;
  for (const char16_t* text : {u"50%", u"%s %n %ls %d", u"100%%"})
  {
    GRPTEXTELEMENT* element = font.CreateTextElement(&node, text, 0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetText()->Compare(text), 0);
    EXPECT_GT(element->GetMesh()->GetVertexCount(), 0);
    element->SetText(text);
    EXPECT_EQ(element->GetText()->Compare(text), 0);
    delete element;
  }
}

TEST_F(Text, ValueOnChannel22)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  GRPNODE node;
  GRPTEXTELEMENT* element = font.CreateTextElement(&node, u"", 0);
  ASSERT_NE(element, nullptr);
  EXPECT_TRUE(element->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_USERVALUE, 0, 3.14159, 0));
  EXPECT_EQ(element->GetText()->Compare(u"3.14"), 0);
  EXPECT_DOUBLE_EQ(element->GetValue(), 3.14159);
  GRPMESH* mesh = element->GetMesh();
  uint32_t made = GRPMESH::GetCreatedCount();
  // The same text again: no rebuild.
  element->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_USERVALUE, 0, 3.14159, 0);
  element->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_USERVALUE, 0, 3.141, 0);
  EXPECT_EQ(GRPMESH::GetCreatedCount(), made);
  EXPECT_EQ(element->GetMesh(), mesh);

  EXPECT_TRUE(element->SetNumberFormat(u"%d pts"));
  element->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_USERVALUE, 0, 7.9, 0);
  EXPECT_EQ(element->GetText()->Compare(u"7 pts"), 0);

  // A format that would read what was never passed is refused.
  LOGCAPTURE log;
  EXPECT_FALSE(element->SetNumberFormat(u"%s%s%s"));
  EXPECT_EQ(log.GetLines().size(), 1u);
  EXPECT_EQ(element->GetNumberFormat()->Compare(u"%d pts"), 0);

  // Other channels go to the node.
  element->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_POSITION, GRPANIMATABLE_COMPONENT_X, 2.5, 0);
  EXPECT_FLOAT_EQ(node.GetPosition()->x, 2.5f);
  delete element;
}

TEST_F(Text, AlignmentAndWrapping)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  GRPNODE node;
  float last = 0;
  ASSERT_TRUE(font.GetFileTTF()->GetGlyphMetrics('e', &last, nullptr, nullptr, nullptr, nullptr));

  // Right: the last glyph's advance ends at the origin.
  GRPTEXTELEMENT* right = font.CreateTextElement(&node, u"Hee", 2);
  ASSERT_NE(right, nullptr);
  const GRPBB* box = right->GetBoundingBox();
  GRPELEMENT* e = font.CreateGlyphElement('e');
  ASSERT_NE(e, nullptr);
  const GRPBB* glyph = e->GetBoundingBox();
  float rightBearing = last - glyph->extents[GRPAABB_BEARING] - glyph->size[0];
  EXPECT_NEAR(box->max.x, -rightBearing, 1e-4f);
  EXPECT_FLOAT_EQ(box->extents[GRPAABB_ADVANCE], last);
  EXPECT_FLOAT_EQ(box->extents[GRPAABB_TRAILINGX], last - glyph->size[0]);
  delete e;
  delete right;

  // Centred on the origin (H and e have near equal bearings at both ends).
  GRPTEXTELEMENT* centred = font.CreateTextElement(&node, u"HH", 1);
  ASSERT_NE(centred, nullptr);
  EXPECT_NEAR(centred->GetBoundingBox()->min.x + centred->GetBoundingBox()->max.x, 0.0f, 1e-3f);
  delete centred;

  // A narrow wrap box: one glyph a line, lines one line height apart.
  GRPBB wrap;
  wrap.max = GRPPOINT(0.01f, 1, 0);
  wrap.Update();
  GRPTEXTELEMENT* wrapped = font.CreateWrappedTextElement(&node, u"HHH", &wrap);
  ASSERT_NE(wrapped, nullptr);
  GRPBB* w = wrapped->GetBoundingBox();
  float single = w->max.x - w->min.x;
  GRPTEXTELEMENT* one = font.CreateTextElement(&node, u"H", 0);
  EXPECT_NEAR(single, one->GetBoundingBox()->max.x - one->GetBoundingBox()->min.x, 1e-4f);
  EXPECT_NEAR(w->max.y - w->min.y, 2 * font.GetLineHeight() + (one->GetBoundingBox()->max.y - one->GetBoundingBox()->min.y),
              1e-4f);
  delete one;
  delete wrapped;
}

// An element shows the text it holds: emptied or blank, nothing.
TEST_F(Text, EmptyTextAndBlanksGiveAnEmptyMesh)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  GRPNODE node;
  GRPTEXTELEMENT* element = font.CreateTextElement(&node, u"AB", 0);
  ASSERT_NE(element, nullptr);
  EXPECT_GT(element->GetMesh()->GetVertexCount(), 0);
  element->SetText(u"");
  ASSERT_NE(element->GetMesh(), nullptr);
  EXPECT_EQ(element->GetMesh()->GetVertexCount(), 0);
  element->SetText(u"AB");
  EXPECT_GT(element->GetMesh()->GetVertexCount(), 0);
  element->SetText(u"  ");
  EXPECT_EQ(element->GetMesh()->GetVertexCount(), 0);
  element->SetText(u"A B");
  EXPECT_GT(element->GetMesh()->GetVertexCount(), 0);
  delete element;
}

TEST_F(Text, MeasureFit)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  float h = 0;
  font.GetFileTTF()->GetGlyphMetrics('H', &h, nullptr, nullptr, nullptr, nullptr);
  GRPSTRING fitting, rest;
  EXPECT_TRUE(font.MeasureFit(100, u"HHH", &fitting, &rest));
  EXPECT_EQ(fitting.Compare(u"HHH"), 0);
  EXPECT_TRUE(rest.IsEmpty());
  EXPECT_FALSE(font.MeasureFit(h * 1.5f, u"HHHH", &fitting, &rest));
  EXPECT_EQ(fitting.Compare(u"HH"), 0);
  EXPECT_EQ(rest.Compare(u"HH"), 0);
  EXPECT_FALSE(font.MeasureFit(100, u"H\nHH", &fitting, &rest));
  EXPECT_EQ(fitting.Compare(u"H"), 0);
  EXPECT_EQ(rest.Compare(u"HH"), 0);
}

// Two threads (as the loader thread and the main thread) build texts from
// one font at once: its glyph cache is shared.
TEST_F(Text, TwoThreadsShareTheGlyphCache)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  GRPOBJECTBUILDER::GetInstance();
  auto build = [&font](const char16_t* text, int* made) {
    for (int i = 0; i < 150; i++)
    {
      GRPNODE node;
      GRPTEXTELEMENT* element = font.CreateTextElement(&node, text, i % 3);
      *made += element && element->GetMesh() && element->GetMesh()->GetVertexCount() > 0;
      delete element;
    }
  };
  int first = 0, second = 0;
  std::thread other(build, u"eeeeeeee", &first);
  build(u"eeeeeeee", &second);
  other.join();
  EXPECT_EQ(first, 150);
  EXPECT_EQ(second, 150);
}

//---------------------------------------------------------------- from user data

TEST_F(Text, ObjectMakesTextElementsFromUserData)
{
  TESTFOLDER folder;
  std::filesystem::copy_file(std::string(LIBERATION) + "LiberationSans-Regular.ttf", MakeFontsFolder() / "arial.ttf");
  GRPOBJECT object;
  GRPNODE* score = object.CreateNode();
  score->SetName(u"score");
  score->GetUserData()->Add(u"font", u"arial");
  score->GetUserData()->Add(u"UserValue", u"Done 50%");
  score->GetUserData()->Add(u"UserMask", u"%d");
  score->GetUserData()->Add(u"Align", u"2");
  object.CreateNode()->SetName(u"plain");

  ASSERT_TRUE(object.CreateTextElements());
  ASSERT_EQ(object.GetTextElements()->size, 1u);
  GRPTEXTELEMENT* text = dynamic_cast<GRPTEXTELEMENT*>(object.GetTextElements()->data[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetNode(), score);
  EXPECT_NE(object.GetElements()->Find(text), -1);
  EXPECT_EQ(text->GetText()->Compare(u"Done 50%"), 0);
  EXPECT_EQ(text->GetNumberFormat()->Compare(u"%d"), 0);
  EXPECT_EQ(text->GetAlignment(), 2);
  EXPECT_NE(text->GetFont(), nullptr);
  EXPECT_GT(text->GetMesh()->GetVertexCount(), 0);
  // Once per node.
  ASSERT_TRUE(object.CreateTextElements());
  EXPECT_EQ(object.GetTextElements()->size, 1u);
  // A deleted text element leaves both lists.
  delete text;
  EXPECT_EQ(object.GetTextElements()->size, 0u);
  EXPECT_EQ(object.GetElements()->Find(text), -1);

  // No mask, or a font that cannot be loaded: nothing is made.
  GRPNODE* bad = object.CreateNode();
  bad->GetUserData()->Add(u"UserValue", u"x");
  EXPECT_EQ(object.CreateTextElement(bad), nullptr);
  bad->GetUserData()->Add(u"UserMask", u"%d");
  bad->GetUserData()->Add(u"Font", u"missing");
  EXPECT_EQ(object.CreateTextElement(bad), nullptr);
}

// One text element a name: nodes of a name that has one get none, however
// many come and wherever they stand.
TEST_F(Text, ObjectMakesOneTextElementPerName)
{
  TESTFOLDER folder;
  std::filesystem::copy_file(std::string(LIBERATION) + "LiberationSans-Regular.ttf", MakeFontsFolder() / "arial.ttf");
  GRPOBJECT object;
  auto labelled = [&object](const char16_t* name) {
    GRPNODE* node = object.CreateNode();
    node->SetName(name);
    node->GetUserData()->Add(u"UserValue", u"7");
    node->GetUserData()->Add(u"UserMask", u"%d");
    return node;
  };
  GRPNODE* first = labelled(u"score");
  labelled(u"score");
  GRPNODE* other = labelled(u"time");
  ASSERT_TRUE(object.CreateTextElements());
  ASSERT_EQ(object.GetTextElements()->size, 2u);
  EXPECT_EQ(object.GetTextElements()->data[0]->GetNode(), first);
  EXPECT_EQ(object.GetTextElements()->data[1]->GetNode(), other);
  // A later node of either name, and a second pass, make nothing more.
  labelled(u"time");
  labelled(u"score");
  ASSERT_TRUE(object.CreateTextElements());
  EXPECT_EQ(object.GetTextElements()->size, 2u);
  // The name freed by a deleted text element is taken by its first node.
  delete object.GetTextElements()->data[0];
  ASSERT_TRUE(object.CreateTextElements());
  ASSERT_EQ(object.GetTextElements()->size, 2u);
  EXPECT_EQ(object.GetTextElements()->data[1]->GetNode(), first);
}

//---------------------------------------------------------------- text box

TEST_F(Text, TextBoxGlyphsHangOnItsRoot)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  GRPSCENE scene;
  GRPTEXTBOX* box = font.CreateTextBoxInScene(&scene, u"", 0);
  ASSERT_NE(box, nullptr);
  box->GetText()->Set(u"Hi 5");
  ASSERT_TRUE(box->Rebuild(false));
  KVECTOR<GRPELEMENT*>* glyphs = box->GetElements();
  ASSERT_EQ(glyphs->size, 4u);
  for (uint32_t i = 0; i < glyphs->size; i++)
    EXPECT_EQ(glyphs->data[i]->GetNode()->GetAttachedTo(), box->GetRootNode()) << i;
  EXPECT_LT(glyphs->data[0]->GetNode()->GetPosition()->x, glyphs->data[1]->GetNode()->GetPosition()->x);
  EXPECT_FLOAT_EQ(box->GetLineHeight(), font.GetLineHeight());
  // Merged: one element with the ink of all glyphs.
  ASSERT_TRUE(box->Rebuild(true));
  ASSERT_EQ(glyphs->size, 1u);
  EXPECT_GT(glyphs->data[0]->GetMesh()->GetVertexCount(), 0);
  // A value shown puts the box in its scene, which owns it from then on.
  EXPECT_TRUE(box->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_USERVALUE, 0, 2.5, 0));
  EXPECT_EQ(box->GetText()->Compare(u"2.50"), 0);
  EXPECT_NE(scene.GetObjects()->Find(box), -1);
}

// A box kept across its scene's teardown (a level change) holds no node of
// the scene any more: rebuilt, it makes its glyphs anew in the scene, and
// deleting it afterwards frees nothing twice (AddressSanitizer sees both).
TEST_F(Text, ABoxKeptAcrossItsScenesTeardown)
{
  struct CASE
  {
    const char* what;
    bool mergedBefore;
    bool rebuildAfter;
    bool mergeAfter;
  };
  const CASE cases[] = {
      {"deleted after the teardown", false, false, false},
      {"rebuilt after the teardown", false, true, false},
      {"merged, then rebuilt merged after the teardown", true, true, true},
  };
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  for (const CASE& c : cases)
  {
    GRPSCENE* scene = new GRPSCENE();
    GRPTEXTBOX* box = font.CreateTextBoxInScene(scene, u"", 0);
    ASSERT_NE(box, nullptr) << c.what;
    box->GetText()->Set(u"Score 345");
    ASSERT_TRUE(box->Rebuild(c.mergedBefore)) << c.what;
    scene->DeleteAll();
    EXPECT_EQ(box->GetRootNode(), nullptr) << c.what;
    KVECTOR<GRPELEMENT*>* glyphs = box->GetElements();
    for (uint32_t i = 0; i < glyphs->size; i++)
      EXPECT_EQ(glyphs->data[i]->GetNode(), nullptr) << c.what << " glyph " << i;
    if (c.rebuildAfter)
    {
      box->GetText()->Set(u"Score 12");
      ASSERT_TRUE(box->Rebuild(c.mergeAfter)) << c.what;
      // "Score12" has seven inked glyphs and a blank; merged, one element.
      ASSERT_EQ(glyphs->size, c.mergeAfter ? 1u : 8u) << c.what;
      for (uint32_t i = 0; i < glyphs->size; i++)
      {
        GRPNODE* node = glyphs->data[i]->GetNode();
        ASSERT_NE(node, nullptr) << c.what << " glyph " << i;
        EXPECT_NE(scene->GetNodes()->Find(node), -1) << c.what << " glyph " << i;
      }
      if (!c.mergeAfter)
      {
        EXPECT_LT(glyphs->data[0]->GetNode()->GetPosition()->x, glyphs->data[7]->GetNode()->GetPosition()->x)
            << c.what;
      }
    }
    delete box;
    delete scene;
  }
}

// A box whose scene is deleted (not emptied) holds nothing of it: no scene,
// no root, no glyph node. Rebuilt it makes no glyph nodes, a value shown
// puts it in no scene, and deleting it frees nothing twice (AddressSanitizer
// sees every step).
TEST_F(Text, ABoxWhoseSceneIsDeleted)
{
  enum AFTER
  {
    DELETED,
    REBUILT,
    REBUILT_MERGED,
    VALUE_SHOWN
  };
  const struct
  {
    const char* what;
    bool mergedBefore;
    // The scene emptied first (a teardown drops its observers untold), and
    // the box then rebuilt in it or not.
    bool emptiedBefore, rebuiltInIt;
    AFTER after;
  } cases[] = {
    {"deleted", false, false, false, DELETED},
    {"text changed and rebuilt", false, false, false, REBUILT},
    {"merged, then text changed and rebuilt merged", true, false, false, REBUILT_MERGED},
    {"a value shown", false, false, false, VALUE_SHOWN},
    {"emptied, then deleted; text changed and rebuilt", false, true, false, REBUILT},
    {"emptied, rebuilt in it, then deleted; text changed and rebuilt", false, true, true, REBUILT},
  };
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    GRPSCENE* scene = new GRPSCENE();
    GRPTEXTBOX* box = font.CreateTextBoxInScene(scene, u"Score 345", 0);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->Rebuild(c.mergedBefore));
    if (c.emptiedBefore)
      scene->DeleteAll();
    if (c.rebuiltInIt)
    {
      box->SetRootNode(scene->CreateNode());
      ASSERT_TRUE(box->Rebuild(c.mergedBefore));
    }
    ASSERT_GT(box->GetElements()->size, 0u);
    delete scene;
    EXPECT_EQ(box->GetScene(), nullptr);
    EXPECT_EQ(box->GetRootNode(), nullptr);
    KVECTOR<GRPELEMENT*>* glyphs = box->GetElements();
    for (uint32_t i = 0; i < glyphs->size; i++)
      EXPECT_EQ(glyphs->data[i]->GetNode(), nullptr) << "glyph " << i;
    if (c.after == REBUILT || c.after == REBUILT_MERGED)
    {
      box->GetText()->Set(u"Score 12");
      EXPECT_TRUE(box->Rebuild(c.after == REBUILT_MERGED));
      EXPECT_EQ(glyphs->size, 0u);
    }
    if (c.after == VALUE_SHOWN)
    {
      EXPECT_TRUE(box->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_USERVALUE, 0, 2.5, 0));
      EXPECT_EQ(box->GetText()->Compare(u"2.50"), 0);
      EXPECT_EQ(box->GetScene(), nullptr);
    }
    delete box;
  }
}

// A worker rebuilds a long text box of a scene while the main thread tears
// the scene down (it owns both boxes): each waits for the other's turn, and
// the teardown ends (a deadlock ends the program).
TEST_F(Text, ASceneTornDownWhileABoxOfItRebuildsOnAnotherThread)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  GRPSCENE* scene = new GRPSCENE();
  GRPTEXTBOX* shown = font.CreateTextBoxInScene(scene, u"", 0);
  GRPTEXTBOX* busy = font.CreateTextBoxInScene(scene, u"", 0);
  ASSERT_TRUE(shown && busy);
  shown->GetText()->Set(u"Hi 5");
  ASSERT_TRUE(shown->Rebuild(false));
  scene->AddObject(shown);
  scene->AddObject(busy);
  std::u16string longText;
  for (int i = 0; i < 300; i++)
    longText += u"Score 345 ";
  busy->GetText()->Set(longText.c_str());
  // The node list is read under the scene's lock, as the worker writes it.
  auto nodeCount = [scene] {
    scene->Lock();
    const uint32_t count = scene->GetNodes()->size;
    scene->Unlock();
    return count;
  };
  const uint32_t nodes = nodeCount();
  std::thread worker([busy] { busy->Rebuild(false); });
  // Once the worker has made glyph nodes, the teardown starts.
  for (int i = 0; i < 60000 && nodeCount() <= nodes + 1; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  DEADLOCKWATCH watch("the scene's teardown and the box's rebuild wait for each other");
  scene->DeleteAll();
  watch.End();
  worker.join();
  EXPECT_EQ(scene->GetObjects()->size, 0u);
  EXPECT_EQ(scene->GetNodes()->size, 0u);
  delete scene;
}

namespace
{
// A worker that changes a box's text and rebuilds it, up to count times or
// until it is joined, pausing between rebuilds (none for 0); its rebuilds
// counted.
struct REBUILDER
{
  std::atomic<int> rebuilds{0};
  std::atomic<bool> stop{false};
  std::thread thread;

  REBUILDER(GRPTEXTBOX* box, int count, std::chrono::microseconds pause)
    : thread([this, box, count, pause] {
        for (int i = 0; i < count && !stop; i++)
        {
          box->GetText()->Set(i % 2 ? u"Score 345" : u"Score 12");
          box->Rebuild(false);
          rebuilds++;
          if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
        }
      })
  {
  }
  void Join()
  {
    stop = true;
    thread.join();
  }
};
} // namespace

// A box of a scene (not owned by it) has its text changed and rebuilt again
// and again on a worker, as a loader building its text would; the main thread
// deletes the scene once the worker has made glyph nodes, at a point of the
// rebuilds that moves from run to run. Every run ends (a deadlock ends the
// program), the box holds nothing of the scene afterwards, rebuilt it makes no
// glyphs, and nothing is freed twice or read after it is freed (the sanitizer
// builds see every run).
TEST_F(Text, ASceneDeletedWhileAWorkerRebuildsABoxOfIt)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  const int RUNS = 300, LEAST_RUNS = 50;
  // A loaded machine makes each run slower: the runs stop early, not the test.
  const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  DEADLOCKWATCH watch("the scene's deletion and the box's rebuild wait for each other");
  int runs = 0;
  for (; runs < RUNS && (runs < LEAST_RUNS || std::chrono::steady_clock::now() < budget); runs++)
  {
    SCOPED_TRACE(runs);
    GRPSCENE* scene = new GRPSCENE();
    GRPTEXTBOX* box = font.CreateTextBoxInScene(scene, u"", 0);
    ASSERT_NE(box, nullptr);
    // Other work of the loader between rebuilds: the main thread gets its turn.
    REBUILDER worker(box, 40, std::chrono::microseconds(20));
    // Glyph nodes are made by the first rebuild; the deletion comes a few
    // microseconds later each run, to meet the rebuilds at another step.
    for (int i = 0; i < 600000 && worker.rebuilds == 0; i++)
      std::this_thread::sleep_for(std::chrono::microseconds(10));
    std::this_thread::sleep_for(std::chrono::microseconds(runs % 25 * 40));
    delete scene;
    worker.Join();
    EXPECT_EQ(box->GetScene(), nullptr);
    EXPECT_EQ(box->GetRootNode(), nullptr);
    KVECTOR<GRPELEMENT*>* glyphs = box->GetElements();
    for (uint32_t i = 0; i < glyphs->size; i++)
      ASSERT_EQ(glyphs->data[i]->GetNode(), nullptr) << "glyph " << i;
    box->GetText()->Set(u"Score 7");
    EXPECT_TRUE(box->Rebuild(false));
    EXPECT_EQ(glyphs->size, 0u);
    delete box;
  }
  watch.End();
  EXPECT_GE(runs, LEAST_RUNS);
}

// A worker rebuilds a box of a scene in a loop, taking the box again at
// once after each rebuild; the scene's deletion gets its turn: it returns
// while the worker is still looping, its time counted in the worker's
// rebuilds rather than in seconds. A deletion that waited for the loop
// would see all of it; on a loaded machine the deleting thread loses the
// processor for some tens of rebuilds, so the median of seven runs is held
// to a tenth of the loop.
TEST_F(Text, ASceneDeletionReturnsWhileAWorkerKeepsRebuildingABoxOfIt)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  const int LOOP = 2000;
  std::vector<int> during;
  for (int run = 0; run < 7; run++)
  {
    SCOPED_TRACE(run);
    GRPSCENE* scene = new GRPSCENE();
    GRPTEXTBOX* box = font.CreateTextBoxInScene(scene, u"", 0);
    ASSERT_NE(box, nullptr);
    REBUILDER worker(box, LOOP, std::chrono::microseconds(0));
    while (worker.rebuilds < 2)
      std::this_thread::yield();
    DEADLOCKWATCH watch("the scene's deletion and the box's rebuild wait for each other");
    const int before = worker.rebuilds;
    delete scene;
    const int after = worker.rebuilds;
    watch.End();
    worker.Join();
    EXPECT_LT(after, LOOP) << "the deletion waited for the worker's whole loop";
    during.push_back(after - before);
    EXPECT_EQ(box->GetScene(), nullptr);
    delete box;
  }
  std::sort(during.begin(), during.end());
  EXPECT_LE(during[during.size() / 2], LOOP / 10) << "rebuilds during the deletion, the median of seven runs";
}

// Two workers make the first texts of the process at once: one object
// builder is made, with the one glyph lock both rebuilds take
// (ThreadSanitizer sees the making).
TEST_F(Text, TwoFirstTextsAtOnceMakeOneBuilder)
{
  GRPFONT font;
  ASSERT_TRUE(LoadLiberation(font));
  for (int run = 0; run < 20; run++)
  {
    SCOPED_TRACE(run);
    GRPSCENE* scenes[2] = {new GRPSCENE(), new GRPSCENE()};
    GRPTEXTBOX* boxes[2] = {font.CreateTextBoxInScene(scenes[0], u"", 0), font.CreateTextBoxInScene(scenes[1], u"", 0)};
    ASSERT_TRUE(boxes[0] && boxes[1]);
    GRPOBJECTBUILDER::DelInstance();
    std::atomic<int> ready{0};
    GRPOBJECTBUILDER* builders[2] = {nullptr, nullptr};
    bool built[2] = {false, false};
    auto make = [&](int i) {
      ready++;
      while (ready < 2)
        std::this_thread::yield();
      builders[i] = GRPOBJECTBUILDER::GetInstance();
      boxes[i]->GetText()->Set(i ? u"Score 12" : u"Hi 5");
      built[i] = boxes[i]->Rebuild(false);
    };
    std::thread first(make, 0), second(make, 1);
    first.join();
    second.join();
    ASSERT_NE(builders[0], nullptr);
    EXPECT_EQ(builders[0], builders[1]);
    EXPECT_EQ(builders[0], GRPOBJECTBUILDER::GetInstance());
    for (int i = 0; i < 2; i++)
    {
      EXPECT_TRUE(built[i]);
      EXPECT_GT(boxes[i]->GetElements()->size, 0u);
      delete boxes[i];
      delete scenes[i];
    }
  }
}

// A font that goes while a box and an element show it, through each road
// that deletes a font: the glyphs drawn stay, the next text change draws
// nothing and answers false with one line, as a text without glyphs; a new
// font set draws again. AddressSanitizer sees a font read after it went.
TEST_F(Text, AFontThatGoesWhileItsTextsShowIt)
{
  enum ROAD
  {
    DELETED,
    REGISTRY_CLEARED,
    BUILDER_DELETED
  };
  const struct
  {
    const char* what;
    ROAD road;
    bool merged;
  } cases[] = {
    {"deleted by its user", DELETED, false},
    {"deleted by its user, box merged", DELETED, true},
    {"registry cleared", REGISTRY_CLEARED, false},
    {"registry's builder deleted", BUILDER_DELETED, true},
  };
  GRPFONT other;
  ASSERT_TRUE(LoadLiberation(other));
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::unique_ptr<GRPFONT> own(new GRPFONT());
    GRPFONT* font = LoadLiberation(*own);
    ASSERT_NE(font, nullptr);
    // Filed in the registry, which owns it from then on.
    if (c.road != DELETED)
      (*GRPOBJECTBUILDER::GetInstance()->GetFontManagerCreate()->GetFontMap())["arial.ttf"] = own.release();
    GRPSCENE scene;
    GRPTEXTBOX* box = font->CreateTextBoxInScene(&scene, u"Score 345", 0);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->Rebuild(c.merged));
    GRPNODE node;
    std::unique_ptr<GRPTEXTELEMENT> element(font->CreateTextElement(&node, u"Score 345", 0));
    ASSERT_NE(element, nullptr);
    ASSERT_GT(box->GetElements()->size, 0u);
    ASSERT_GT(element->GetMesh()->GetIndexCount(), 0);

    if (c.road == DELETED)
      own.reset();
    else if (c.road == REGISTRY_CLEARED)
      GRPOBJECTBUILDER::GetInstance()->GetFontManager()->Clear();
    else
      GRPOBJECTBUILDER::DelInstance();
    EXPECT_EQ(box->GetFont(), nullptr);
    EXPECT_EQ(element->GetFont(), nullptr);
    // The glyphs drawn before stay until the next rebuild.
    EXPECT_GT(box->GetElements()->size, 0u);
    EXPECT_GT(element->GetMesh()->GetIndexCount(), 0);

    {
      LOGCAPTURE log;
      EXPECT_FALSE(box->SetText(u"Score 12"));
      EXPECT_FALSE(element->SetText(u"Score 12"));
      EXPECT_EQ(log.CountFrom("GRPTEXTBOX::Rebuild"), 1u);
      EXPECT_EQ(log.CountFrom("GRPTEXTELEMENT::Rebuild"), 1u);
    }
    // As the same texts built without glyphs.
    EXPECT_EQ(box->GetElements()->size, 0u);
    EXPECT_EQ(element->GetMesh() ? element->GetMesh()->GetIndexCount() : 0, 0);

    ASSERT_TRUE(box->SetFont(&other));
    ASSERT_TRUE(element->SetFont(&other));
    EXPECT_TRUE(box->SetText(u"Score 1"));
    EXPECT_TRUE(element->SetText(u"Score 1"));
    EXPECT_GT(box->GetElements()->size, 0u);
    EXPECT_GT(element->GetMesh()->GetIndexCount(), 0);
    delete box;
    GRPOBJECTBUILDER::DelInstance();
  }
}
