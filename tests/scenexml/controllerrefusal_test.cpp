// A controller given its states and overlays with memory running out
// (tests/support/refusal.h): each request refused in turn. It lists and
// watches the part and answers true, or neither and answers false; the part
// it was refused is then the caller's, deleted before or after the
// controller (AddressSanitizer), and given again with memory it is taken.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "scenexml/aicontroller.h"
#include "scenexml/aioverlay.h"
#include "scenexml/aistate.h"
#include "tests/support/refusal.h"

namespace
{
const int KINDS = REFUSAL::NEW;

// Sweeps add(controller, part) over a new part of each kind; found(part)
// tells whether the controller lists it.
template <typename PART, typename MAKE, typename ADD, typename FOUND>
void SweepAdd(MAKE make, ADD add, FOUND found)
{
  uint64_t requests = 0;
  {
    AI::CONTROLLER controller;
    PART* part = make();
    requests = CountRequests([&] { add(controller, part); }, KINDS);
  }
  ASSERT_GE(requests, 1u);
  for (bool partFirst : {true, false})
    for (uint64_t n = 1; n <= requests + 1; n++)
    {
      SCOPED_TRACE(std::string(partFirst ? "part" : "controller") + " deleted first, request " + std::to_string(n) +
                   " of " + std::to_string(requests));
      AI::CONTROLLER* controller = new AI::CONTROLLER();
      PART* part = make();
      bool added = false;
      EXPECT_NO_THROW(added = Refused(n, [&] { return add(*controller, part); }, KINDS));
      const bool watched = controller->GetSubjects()->Find(part) >= 0;
      const bool watching = part->GetObservers()->Find(controller) >= 0;
      EXPECT_EQ(found(*controller, part), added);
      EXPECT_EQ(watched, added);
      EXPECT_EQ(watching, added);
      if (!added)
      {
        if (partFirst)
        {
          delete part;
          part = make();
          EXPECT_TRUE(add(*controller, part));
          EXPECT_TRUE(found(*controller, part));
        }
        else
        {
          delete controller;
          controller = nullptr;
          delete part;
        }
      }
      delete controller;
    }
}
} // namespace

TEST(ControllerRefusal, AddStateListsAndWatchesOrNeither)
{
  SweepAdd<AI::STATE>([] { return new AI::STATE(7); },
                      [](AI::CONTROLLER& controller, AI::STATE* state) { return controller.AddState(7, state); },
                      [](AI::CONTROLLER& controller, AI::STATE* state) { return controller.FindState(7) == state; });
}

TEST(ControllerRefusal, AddOverlayListsAndWatchesOrNeither)
{
  SweepAdd<AI::OVERLAY>(
      [] { return new AI::OVERLAY(); },
      [](AI::CONTROLLER& controller, AI::OVERLAY* overlay) { return controller.AddOverlay(4, overlay); },
      [](AI::CONTROLLER& controller, AI::OVERLAY* overlay) {
        return controller.GetOverlays()->Get(4, nullptr) == overlay;
      });
}
