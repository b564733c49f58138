#include <gtest/gtest.h>

#include "graphics/grpuserdatacontainer.h"

TEST(GRPUSERDATACONTAINER, EqualKeyReplacesValue)
{
  GRPUSERDATACONTAINER data;
  data.Add(u"Font", u"arial.ttf");
  data.Set(u"Font", u"serif.ttf");
  data.Add(u"font", u"other.ttf");
  ASSERT_EQ(data.GetCount(), 2u);
  EXPECT_TRUE(*data.Get(u"Font") == u"serif.ttf");
  EXPECT_TRUE(*data.Get(u"font") == u"other.ttf");
  EXPECT_EQ(data.Get(u"Fon"), nullptr);
  EXPECT_EQ(data.Get(u"Font "), nullptr);
}

TEST(GRPUSERDATACONTAINER, EmptyValueIsKept)
{
  GRPUSERDATACONTAINER data;
  data.Add(u"UserMask", u"");
  ASSERT_NE(data.Get(u"UserMask"), nullptr);
  EXPECT_EQ(data.Get(u"UserMask")->GetSize(), 0u);
}

TEST(GRPUSERDATACONTAINER, CopyFromReplacesEverything)
{
  GRPUSERDATACONTAINER a, b, empty;
  a.Add(u"Align", u"1");
  a.Add(u"Material", u"stone");
  b.Add(u"Old", u"x");
  b.CopyFrom(a);
  ASSERT_EQ(b.GetCount(), 2u);
  EXPECT_TRUE(*b.GetKeys()->data[0] == u"Align");
  EXPECT_TRUE(*b.GetValues()->data[1] == u"stone");
  EXPECT_EQ(b.Get(u"Old"), nullptr);
  b.CopyFrom(empty);
  EXPECT_EQ(b.GetCount(), 0u);
}
