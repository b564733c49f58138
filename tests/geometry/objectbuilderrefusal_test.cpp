// The object builder made with memory running out (tests/support/refusal.h):
// each request refused in turn (both forms of new and the malloc family).
// It is made whole, with its lock and font registry, or not at all with one
// line and nothing left behind (LeakSanitizer); the next ask makes it.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/grpobjectbuilder.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"

TEST(ObjectBuilderRefusal, MadeWholeOrNotAtAll)
{
  const int kinds = REFUSAL::EVERY | REFUSAL::THROWING_NEW;
  auto make = [] { return GRPOBJECTBUILDER::GetInstance(); };
  GRPOBJECTBUILDER::DelInstance();
  const std::vector<REFUSALCOUNT> counts = SweepCounts([&] { make(); GRPOBJECTBUILDER::DelInstance(); }, kinds);
  EXPECT_GE(counts.size(), 2u);
  for (const REFUSALCOUNT& count : counts)
  {
    LOGCAPTURE log;
    GRPOBJECTBUILDER* builder = nullptr;
    EXPECT_NO_THROW(builder = Refused(count.n, make, count.kinds)) << count.Trace();
    // Refused, it said so once, and the next ask makes it.
    const size_t lines = log.GetLines().size();
    const bool refused = builder == nullptr;
    if (refused)
      builder = make();
    ASSERT_NE(builder, nullptr) << count.Trace();
    EXPECT_NE(builder->GetMutex(), nullptr) << count.Trace();
    EXPECT_EQ(lines, refused ? 1u : 0u) << count.Trace();
    GRPOBJECTBUILDER::DelInstance();
  }
}
