#include <gtest/gtest.h>

#include <new>

#include "foundation/knomemory.h"

namespace
{
struct LOADS;
struct OTHERS;

// A load under one tag, its work nesting another.
template <class TAG, class INNER> int Load(INNER inner, int* answered)
{
  return KNOMEMORY::Outermost<TAG>([&] { return inner(); }, [&] {
    ++*answered;
    return -1;
  });
}
} // namespace

// Memory refused in a nested call of one tag ends the outermost call only,
// whatever work each runs; a call under another tag answers at its own.
TEST(KNOMEMORY, OutermostAnswersOnceAtTheOutermostCallOfItsTag)
{
  const struct
  {
    const char* what;
    bool otherTag;
    int outerAnswers;
    int innerAnswers;
    int result;
  } cases[] = {{"same tag", false, 1, 0, -1}, {"other tag", true, 0, 1, 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    int outer = 0, inner = 0;
    auto refuse = []() -> int { throw std::bad_alloc(); };
    int result = Load<LOADS>(
        [&] {
          int got = c.otherTag ? Load<OTHERS>(refuse, &inner) : Load<LOADS>(refuse, &inner);
          return got == -1 ? 1 : 0;
        },
        &outer);
    EXPECT_EQ(outer, c.outerAnswers);
    EXPECT_EQ(inner, c.innerAnswers);
    EXPECT_EQ(result, c.result);
  }
}
