// Holders that follow a node, given another with memory running out
// (tests/support/refusal.h): each request refused in turn. The holder
// watches the new node and takes it, or (std::bad_alloc) keeps the one it
// had, still watched; the node it holds deleted next, it holds none of it,
// and a retry with memory takes the new one.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/grpfont.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grpskin.h"
#include "geometry/grpskinpose.h"
#include "geometry/grptextbox.h"
#include "graphics/grpelement.h"
#include "graphics/grpnode.h"
#include "graphics/grpscene.h"
#include "tests/geometry/fonthelpers.h"
#include "tests/support/refusal.h"

namespace
{
const int KINDS = REFUSAL::EVERY | REFUSAL::THROWING_NEW;

// Watches a subject and asks for nothing.
class WATCHER : public GRPOBSERVER
{
public:
  bool Notify(int, GRPSUBJECT*) override { return true; }
};

bool Watches(GRPOBSERVER* observer, GRPSUBJECT* subject)
{
  return observer->GetSubjects()->Find(subject) >= 0 && subject->Lists(observer);
}

// The call made on a holder made anew for each count of its requests
// (the first run counting them); check() is given whether it threw.
template <typename MADE, typename CALL, typename CHECK>
void SweepSet(MADE made, CALL call, CHECK check)
{
  uint64_t requests = 0;
  {
    auto objects = made();
    requests = CountRequests([&] { call(objects); }, KINDS);
    check(objects, false);
  }
  for (uint64_t n = 1; n <= requests + 1; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    auto objects = made();
    bool threw = false;
    try
    {
      Refused(n, [&] { call(objects); return true; }, KINDS);
    }
    catch (const std::bad_alloc&)
    {
      threw = true;
    }
    check(objects, threw);
  }
}

// A text box in a scene, the root it hangs on before, and the root it is
// given, which others watch.
struct BOXROOTS
{
  GRPSCENE* scene;
  GRPTEXTBOX* box;
  GRPNODE* before;
  GRPNODE* root;
  std::vector<WATCHER>* watchers;
};
} // namespace

// A text box on root R1 given R2, which 8 or 9 others watch already (its
// list full). R1 then deleted by its owner, the box holds no root; an
// element added hangs on nothing freed (AddressSanitizer).
TEST(WatchRefusal, TextBoxTakesANewRootOnlyWatched)
{
  for (int observers : {8, 9})
  {
    SCOPED_TRACE(std::to_string(observers) + " observers of the new root");
    SweepSet(
        [observers] {
          BOXROOTS made{new GRPSCENE(), nullptr, new GRPNODE(), new GRPNODE(), new std::vector<WATCHER>(observers)};
          made.box = new GRPTEXTBOX(made.scene);
          made.box->SetRootNode(made.before);
          for (WATCHER& watcher : *made.watchers)
            EXPECT_TRUE(watcher.Subscribe(made.root));
          return made;
        },
        [](BOXROOTS& made) { made.box->SetRootNode(made.root); },
        [](BOXROOTS& made, bool threw) {
          GRPTEXTBOX* box = made.box;
          GRPNODE* held = threw ? made.before : made.root;
          GRPNODE* other = threw ? made.root : made.before;
          EXPECT_EQ(box->GetRootNode(), held);
          EXPECT_TRUE(Watches(box, held));
          EXPECT_FALSE(Watches(box, other));
          delete made.before;
          if (threw)
          {
            EXPECT_EQ(box->GetRootNode(), nullptr);
            // Asked again with memory, it takes the new root.
            box->SetRootNode(made.root);
            EXPECT_EQ(box->GetRootNode(), made.root);
            EXPECT_TRUE(Watches(box, made.root));
          }
          GRPELEMENT* element = new GRPELEMENT();
          EXPECT_TRUE(box->AddElement(element));
          EXPECT_EQ(element->GetNode()->GetAttachedTo(), made.root);
          delete box;
          delete made.root;
          delete made.watchers;
          delete made.scene;
        });
  }
}

// A pose's entry following a node, given another which 8 others watch: it
// follows the new one watched, or keeps the one it had.
TEST(WatchRefusal, PoseEntryTakesANewNodeOnlyWatched)
{
  struct MADE
  {
    GRPSKIN::POSE::NODE* entry;
    GRPNODE* before;
    GRPNODE* node;
    std::vector<WATCHER>* watchers;
  };
  SweepSet(
      [] {
        MADE made{new GRPSKIN::POSE::NODE(), new GRPNODE(), new GRPNODE(), new std::vector<WATCHER>(8)};
        made.entry->SetNode(made.before);
        for (WATCHER& watcher : *made.watchers)
          EXPECT_TRUE(watcher.Subscribe(made.node));
        return made;
      },
      [](MADE& made) { made.entry->SetNode(made.node); },
      [](MADE& made, bool threw) {
        GRPNODE* held = threw ? made.before : made.node;
        GRPNODE* other = threw ? made.node : made.before;
        EXPECT_EQ(made.entry->GetNode(), held);
        EXPECT_TRUE(Watches(made.entry, held));
        EXPECT_FALSE(Watches(made.entry, other));
        delete held;
        EXPECT_EQ(made.entry->GetNode(), nullptr);
        delete other;
        delete made.entry;
        delete made.watchers;
      });
}

// A text box of 18 glyphs on root R1 given R2, which 8 others watch: the
// box and every glyph on R2, or std::bad_alloc and the box and every glyph
// still on R1, watched and counted by that root only; the glyphs follow it
// when it moves. The box deleted first, then the scene; or the scene first,
// its nodes going with it, the box then hanging on nothing.
TEST(WatchRefusal, TextBoxMovesEveryGlyphToTheNewRootOrNone)
{
  GRPFONT font;
  std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  static const uint32_t glyphs = 18;
  for (bool boxFirst : {true, false})
  {
    SCOPED_TRACE(boxFirst ? "box deleted first" : "scene deleted first");
    // Every glyph hangs on the root, watched and counted by it only, and
    // follows it when it moves.
    auto hangs = [](GRPTEXTBOX* box, GRPNODE* on, GRPNODE* off) {
      EXPECT_EQ(box->GetRootNode(), on);
      EXPECT_TRUE(Watches(box, on));
      EXPECT_FALSE(Watches(box, off));
      EXPECT_EQ(on->GetChildCount(), (int32_t)glyphs);
      EXPECT_EQ(off->GetChildCount(), 0);
      on->SetPosition(3.0f, 0.0f, 0.0f);
      on->Update();
      KVECTOR<GRPELEMENT*>* list = box->GetElements();
      ASSERT_EQ(list->size, glyphs);
      for (uint32_t i = 0; i < list->size; i++)
      {
        GRPNODE* node = list->data[i]->GetNode();
        EXPECT_EQ(node->GetAttachedTo(), on) << i;
        EXPECT_TRUE(Watches(node, on)) << i;
        EXPECT_FALSE(Watches(node, off)) << i;
        node->Update();
        node->UpdateWorldMatrix();
        EXPECT_FLOAT_EQ(node->GetWorldPosition().x, 3.0f + node->GetPosition()->x) << i;
      }
    };
    SweepSet(
        [&font] {
          BOXROOTS made{new GRPSCENE(), nullptr, nullptr, nullptr, new std::vector<WATCHER>(8)};
          made.before = made.scene->CreateNode();
          made.root = made.scene->CreateNode();
          made.box = font.CreateTextBox(made.scene, made.before, u"", 0);
          made.box->GetText()->Set(u"Score 1234 of 5678");
          EXPECT_TRUE(made.box->Rebuild(false));
          for (WATCHER& watcher : *made.watchers)
            EXPECT_TRUE(watcher.Subscribe(made.root));
          return made;
        },
        [](BOXROOTS& made) { made.box->SetRootNode(made.root); },
        [&](BOXROOTS& made, bool threw) {
          if (threw)
          {
            hangs(made.box, made.before, made.root);
            // Asked again with memory, it moves.
            made.box->SetRootNode(made.root);
          }
          hangs(made.box, made.root, made.before);
          if (boxFirst)
            delete made.box;
          delete made.scene;
          if (!boxFirst)
          {
            EXPECT_EQ(made.box->GetRootNode(), nullptr);
            delete made.box;
          }
          delete made.watchers;
        });
  }
  GRPOBJECTBUILDER::DelInstance();
}
