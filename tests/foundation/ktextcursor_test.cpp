#include <string_view>

#include <gtest/gtest.h>

#include "foundation/ktextcursor.h"

// TakeUntilEither: the text before the first of two stops (or all of it),
// the cursor left on the stop; a text without a terminator is never read
// past its end.
TEST(KTextCursor, TakeUntilEitherStopsAtTheFirstOfTwo)
{
  struct CASE
  {
    std::string_view text;
    std::string_view taken;
    char next;
  };
  const CASE cases[] = {
      {"12,34}", "12", ','}, {"12}34,", "12", '}'}, {",12", "", ','}, {"}", "", '}'},
      {"1234", "1234", 0},   {"", "", 0},           {"a b\n,c", "a b\n", ','},
  };
  for (const CASE& c : cases)
  {
    KTEXTCURSOR cursor(c.text);
    EXPECT_EQ(cursor.TakeUntilEither(',', '}'), c.taken) << c.text;
    EXPECT_EQ(cursor.Peek(), c.next) << c.text;
  }
  // The stops past the cursor's end are not seen.
  const char text[] = "12,}";
  KTEXTCURSOR cut(text, 2);
  EXPECT_EQ(cut.TakeUntilEither(',', '}'), "12");
  EXPECT_TRUE(cut.IsEnd());
}
