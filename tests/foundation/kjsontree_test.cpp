#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/kjsonnode.h"

// A parsed tree keeps its longer texts as ranges of the document and its
// members and items in the document's memory: every part must read the same
// however it is kept, and outlive the tree it came from.

namespace
{
// Long enough to be kept out of place, with a short one between.
const char* const DOCUMENT = R"({"name":"a name longer than fifteen","short":"x",)"
                             R"("nested":{"deeper":{"list":[1,"a string item long enough",{"k":"v"}]}},)"
                             R"("a key longer than fifteen characters":true})";
} // namespace

TEST(KJSONTREE, PartsOutliveTheTree)
{
  KJSONNODE nested, name, item;
  KJSONNODE::CHILDREN members;
  {
    KJSONNODE root = KJSONNODE::Parse(DOCUMENT);
    nested = std::move(root["nested"]);
    name = root["name"];
    item = root["nested"]; // made empty by the move above, and now looked up
    members = root.children;
  }
  EXPECT_EQ(nested.GetValue(), R"({"deeper":{"list":[1,"a string item long enough",{"k":"v"}]}})");
  KJSONNODE& list = nested["deeper"]["list"];
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[1].GetValue(), "a string item long enough");
  EXPECT_EQ(list.items[2]["k"].GetValue(), "v");
  EXPECT_EQ(name.GetValue(), "a name longer than fifteen");
  EXPECT_EQ(name.key, "name");
  EXPECT_TRUE(item.GetValue().empty() && item.children.empty());
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members.begin()->first, "a key longer than fifteen characters");
  EXPECT_EQ(members.begin()->second.key, "a key longer than fifteen characters");
}

TEST(KJSONTREE, MembersStayWhereTheyAreWhileOthersAreAdded)
{
  KJSONNODE root = KJSONNODE::Parse(DOCUMENT);
  std::vector<KJSONNODE*> before;
  for (auto& member : root.children)
    before.push_back(&member.second);
  KJSONNODE& added = root["added"];
  added.SetValue(7);
  for (int i = 0; i < 40; i++)
    root["k" + std::to_string(i)].SetValue(i);
  size_t at = 0;
  for (const char* name : {"a key longer than fifteen characters", "name", "nested", "short"})
    EXPECT_EQ(&root[name], before[at++]) << name;
  EXPECT_EQ(&root["added"], &added);
  EXPECT_EQ(added.GetInt(), 7);
  // Still in byte order of the names.
  std::string last;
  for (const auto& member : root.children)
  {
    EXPECT_LT(last, std::string(member.first));
    last = member.first;
  }
}

// The same text gives the same answers whether it is kept in place, on the
// heap or as a range of a document.
TEST(KJSONTREE, TextsReadAlikeHoweverKept)
{
  const std::string texts[] = {"", "15 characters..", "sixteen characters", std::string(300, 'q')};
  for (const std::string& text : texts)
  {
    KJSONNODE parsed = KJSONNODE::Parse("{\"v\":\"" + text + "\"}");
    KJSONNODE set;
    set.SetValue(text);
    const KJSONTEXT& fromDocument = parsed["v"].GetValue();
    EXPECT_EQ(fromDocument, set.GetValue()) << text;
    EXPECT_EQ(fromDocument.size(), text.size());
    EXPECT_EQ(std::string(fromDocument), text);
    EXPECT_EQ(fromDocument + "!", text + "!");
    EXPECT_EQ("<" + fromDocument, "<" + text);
    EXPECT_FALSE(fromDocument != text);
    KJSONTEXT copy = fromDocument;
    copy = copy; // itself
    EXPECT_EQ(copy, text);
    copy = copy.View().substr(copy.size() / 2); // a part of itself
    EXPECT_EQ(copy, text.substr(text.size() / 2));
  }
}
