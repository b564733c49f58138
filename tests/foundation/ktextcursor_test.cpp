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

// SkipWhitespaceAndComments: blanks, line ends and comments from the mark
// to the end of their line, wherever they stand; never past the end.
TEST(KTextCursor, SkipWhitespaceAndCommentsStopsAtTheNextText)
{
  struct CASE
  {
    std::string_view text;
    std::string_view rest;
  };
  const CASE cases[] = {
      {"1,2", "1,2"},   {" \t\r\n1", "1"},  {"; a, b\n1", "1"}, {" ; a\n ; b\r\n\t2", "2"},
      {"; to the end", ""}, {"", ""},       {";\n;\n", ""},     {"x ; y", "x ; y"},
  };
  for (const CASE& c : cases)
  {
    KTEXTCURSOR cursor(c.text);
    cursor.SkipWhitespaceAndComments(';');
    EXPECT_EQ(cursor.GetRest(), c.rest) << c.text;
  }
  const char text[] = " ;a\n5";
  KTEXTCURSOR cut(text, 3);
  cut.SkipWhitespaceAndComments(';');
  EXPECT_TRUE(cut.IsEnd());
}
