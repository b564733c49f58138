/*
 * Checks the table of named colours, first as a plain object and then through the shared instance.
 * Find gives null for an absent name, while Get adds it, so the expected size depends on the calls
 * made before.
 */
#include <gtest/gtest.h>

#include "foundation/grpcolortable.h"

TEST(GRPCOLORTABLE, HoldsTheCssNamedColours)
{
  GRPCOLORTABLE table;
  EXPECT_EQ(table.GetSize(), 149u); // 148 names and "none"
  const GRPCOLOR* none = table.Find("none");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(*none, GRPCOLOR(0.0f, 0.0f, 0.0f, 0.0f));

  // Spot checks, among them the names where CSS and X11 differ.
  struct CASE
  {
    const char* name;
    int r, g, b;
  } cases[] = {{"darkslategray", 47, 79, 79}, {"gray", 128, 128, 128},   {"grey", 128, 128, 128},
               {"green", 0, 128, 0},           {"maroon", 128, 0, 0},     {"purple", 128, 0, 128},
               {"rebeccapurple", 102, 51, 153}, {"aliceblue", 240, 248, 255}, {"yellowgreen", 154, 205, 50},
               {"lightgoldenrodyellow", 250, 250, 210}};
  for (const CASE& c : cases)
  {
    const GRPCOLOR* color = table.Find(c.name);
    ASSERT_NE(color, nullptr) << c.name;
    EXPECT_EQ(*color, GRPCOLOR(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f)) << c.name;
    EXPECT_EQ(color->GetName(), "");
  }
  for (const auto& entry : table.GetColors())
    for (char ch : entry.first)
      EXPECT_TRUE(ch >= 'a' && ch <= 'z') << entry.first;
  EXPECT_EQ(table.Find("DarkSlateGray"), nullptr); // keys are lower case
}

TEST(GRPCOLORTABLE, InstanceAddsMissingNamesAsWhite)
{
  GRPCOLORTABLE* table = GRPCOLORTABLE::GetInstance();
  EXPECT_EQ(GRPCOLORTABLE::GetInstance(), table);
  // Get stores the unknown name as opaque white, so the count goes from 149 to 150.
  EXPECT_EQ(table->Get("nosuchcolour"), GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(table->GetSize(), 150u);
  // Destroying the instance drops the added name too. The pointer in table must not be used after
  // this; GetInstance has to be asked again.
  GRPCOLORTABLE::DestroyInstance();
  EXPECT_EQ(GRPCOLORTABLE::GetInstance()->GetSize(), 149u); // made again
  GRPCOLORTABLE::DestroyInstance();
  GRPCOLORTABLE::DestroyInstance(); // harmless when absent
}
