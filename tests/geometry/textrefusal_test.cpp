// Texts updated with memory running out (tests/support/refusal.h): a text
// box's value and clock text, a text element's value and a box's rebuild,
// each with every request refused in turn. The update shows the new text
// whole and answers true, or answers false with one line and shows the
// text it had or nothing; the next updates with memory show theirs whole.
// Then the text goes first, or its owner (the scene, the node) does.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/grpfont.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextbox.h"
#include "geometry/grptextelement.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpscene.h"
#include "tests/geometry/fonthelpers.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"

namespace
{
const int KINDS = REFUSAL::EVERY | REFUSAL::THROWING_NEW;

// What a text shows: its text and the vertices of the meshes drawn for it.
struct SHOWN
{
  std::u16string text;
  int64_t vertices;
  bool operator==(const SHOWN& other) const { return text == other.text && vertices == other.vertices; }
};

int64_t Vertices(GRPELEMENT* element)
{
  return element && element->GetMesh() ? element->GetMesh()->GetVertexCount() : 0;
}

// A text and what owns it: a box in a scene, or an element on a node.
struct MADE
{
  GRPSCENE* scene = nullptr;
  GRPNODE* node = nullptr;
  GRPTEXTBOX* box = nullptr;
  GRPTEXTELEMENT* element = nullptr;

  GRPTEXTCONTAINER* Text() const { return box ? static_cast<GRPTEXTCONTAINER*>(box) : element; }
  SHOWN Shown() const
  {
    GRPSTRING* text = Text()->GetText();
    SHOWN shown{text->Get() ? std::u16string(text->Get()) : std::u16string(), 0};
    if (element)
      shown.vertices = Vertices(element);
    else
      for (uint32_t i = 0; i < box->GetElements()->size; i++)
        shown.vertices += Vertices(box->GetElements()->data[i]);
    return shown;
  }
  // The nodes of the scene that holds the box.
  uint32_t Nodes() const { return scene ? scene->GetNodes()->size : 0; }
  // The text deleted first, then its owner; or the owner first (a box the
  // scene lists goes with it).
  void Delete(bool textFirst)
  {
    if (textFirst)
    {
      delete box;
      delete element;
    }
    const bool owned = box && scene->GetObjects()->Find(box) >= 0;
    delete scene;
    delete node;
    if (!textFirst && !owned)
    {
      delete box;
      delete element;
    }
  }
};

// The update of a case: step 0 before, 1 the one refused, 2 and 3 after.
struct CASE
{
  const char* what;
  bool box;
  std::function<bool(GRPTEXTCONTAINER*, int)> update;
};

bool Value(GRPTEXTCONTAINER* text, int step)
{
  const double values[] = {345, 1234.5, 9876.5, 1234.5};
  return text->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_USERVALUE, 0, values[step], 0);
}

bool Clock(GRPTEXTCONTAINER* text, int step)
{
  const int times[][2] = {{1, 5}, {2, 14}, {3, 15}, {2, 14}};
  return text->SetTextFormatNarrow("%02d:%02d", times[step][0], times[step][1]);
}

bool Rebuilt(GRPTEXTCONTAINER* text, int step)
{
  return step ? text->Rebuild(step == 2) : text->SetText(u"Time 12:34");
}

bool Merged(GRPTEXTCONTAINER* text, int step)
{
  return step ? text->Rebuild(step != 2) : text->SetText(u"Time 12:34");
}

bool Emptied(GRPTEXTCONTAINER* text, int step)
{
  const char16_t* texts[] = {u"Time 12:34", u"", u"12", u""};
  return text->SetText(texts[step]);
}

class TextRefusal : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
    ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  }
  void TearDown() override { GRPOBJECTBUILDER::DelInstance(); }

  MADE Make(const CASE& c)
  {
    MADE made;
    if (c.box)
    {
      made.scene = new GRPSCENE();
      made.box = font.CreateTextBoxInScene(made.scene, u"", 1);
    }
    else
    {
      made.node = new GRPNODE();
      made.element = font.CreateTextElement(made.node, u"", 0);
    }
    EXPECT_TRUE(c.update(made.Text(), 0));
    return made;
  }

  GRPFONT font;
};
} // namespace

TEST_F(TextRefusal, AnUpdateShowsItsTextWholeOrSaysSoAndTakesTheNext)
{
  const CASE cases[] = {
      {"a box's value", true, Value},
      {"a box's clock", true, Clock},
      {"an element's value", false, Value},
      {"a box rebuilt unmerged", true, Rebuilt},
      {"a box rebuilt merged", true, Merged},
      {"a box emptied", true, Emptied},
      {"an element emptied", false, Emptied},
  };
  for (const CASE& c : cases)
    for (bool textFirst : {true, false})
    {
      SCOPED_TRACE(std::string(c.what) + (textFirst ? ", text deleted first" : ", owner deleted first"));
      // What each step shows with memory.
      std::vector<SHOWN> whole;
      uint32_t nodes = 0;
      uint64_t requests = 0;
      {
        MADE made = Make(c);
        whole.push_back(made.Shown());
        requests = CountRequests([&] { EXPECT_TRUE(c.update(made.Text(), 1)); }, KINDS);
        for (int step : {1, 2, 3})
        {
          if (step > 1)
          {
            EXPECT_TRUE(c.update(made.Text(), step));
          }
          whole.push_back(made.Shown());
        }
        nodes = made.Nodes();
        made.Delete(textFirst);
      }
      EXPECT_GT(whole[1].vertices + whole[2].vertices, 0);
      for (uint64_t n = 1; n <= requests + 1; n++)
      {
        SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
        MADE made = Make(c);
        auto log = std::make_unique<LOGCAPTURE>();
        bool answer = false;
        EXPECT_NO_THROW(answer = Refused(n, [&] { return c.update(made.Text(), 1); }, KINDS));
        const SHOWN shown = made.Shown();
        if (answer)
        {
          EXPECT_EQ(log->GetLines().size(), 0u);
          EXPECT_TRUE(shown == whole[1]);
        }
        else
        {
          EXPECT_EQ(log->GetLines().size(), 1u);
          EXPECT_TRUE(shown == whole[0] || shown.vertices == 0);
        }
        log.reset();
        for (int step : {2, 3})
        {
          EXPECT_TRUE(c.update(made.Text(), step)) << step;
          EXPECT_TRUE(made.Shown() == whole[step]) << step;
        }
        // No node of a glyph left over in the scene.
        EXPECT_EQ(made.Nodes(), nodes);
        made.Delete(textFirst);
      }
    }
}
