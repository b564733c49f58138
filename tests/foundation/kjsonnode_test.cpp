/*
 * Reads JSON texts into trees with KJSONNODE::Parse and compares what comes out in two ways: with
 * trees written by hand as one-line dumps, and with the tree of a second, slower reader written
 * here that works on copies of the text. Refused texts are recognised by the key of the root they
 * give, and a log capture, opened before the parse it watches, shows how many lines were logged.
 * The remaining tests take nodes through conversions, lookups, copies and moves, and read files
 * made in the test output directory, down to a FIFO and a device.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>    // open
#include <sys/stat.h> // mkfifo
#include <unistd.h>   // write, close
#include <random>
#include <stdexcept>
#include <string>

#include "foundation/kjsonfile.h"
#include "foundation/kjsonnode.h"
#include "foundation/kreaderlimits.h"
#include "tests/support/logcapture.h"

using namespace std::string_literals;

namespace
{
// A tree in one line: key, then {children} or [items], or =value for a leaf.
std::string Dump(const KJSONNODE& node)
{
  // Children are looked at before items, and a node with neither is a leaf. An empty object
  // therefore shows its own text, as root={}, and the tree of an empty text is a bare "=".
  std::string out = node.key;
  if (!node.children.empty())
  {
    out += "{";
    for (const auto& child : node.children)
    {
      // The map's name and the child's own key are kept separately, and only the key is printed,
      // so a mismatch would not show in the dump.
      EXPECT_EQ(child.first, child.second.key);
      out += (out.back() == '{' ? "" : ",") + Dump(child.second);
    }
    return out + "}";
  }
  if (!node.items.empty())
  {
    out += "[";
    for (const KJSONNODE& item : node.items)
      out += (out.back() == '[' ? "" : ",") + Dump(item);
    return out + "]";
  }
  return out + "=" + node.value;
}

// Nest("[", "]", 2) gives "[[]]". An empty close leaves every level open.
std::string Nest(const std::string& open, const std::string& close, int levels)
{
  std::string out;
  for (int i = 0; i < levels; i++)
    out += open;
  for (int i = 0; i < levels; i++)
    out += close;
  return out;
}
} // namespace

// Some rows pin lenient results that follow from the order of steps in REFERENCEREADER below. In
// {"a" : 1 , "b" : ...} the blank after 1 hides the comma from the comma step, so the name is read
// from the comma on: what lies between it and the next quote, a single blank, becomes the key. In
// {"a":1,"b" 2,"c":3} the member b takes the next colon anywhere, and with it the value 3.
TEST(KJSONNODE, ParseTable)
{
  struct CASE
  {
    const char* name;
    std::string text;
    const char* tree;
  } cases[] = {
      {"empty object", "{}", "root={}"},
      {"members of every kind", R"({"a":1,"b":"x\"y","c":[1,"two",[3],{"d":true}],"e":{"f":null}})",
       R"(root{a=1,b=x\"y,c[0=1,1=two,array[0=3],{d=true}],e{f=null}})"},
      {"line breaks and tabs vanish", "{\n\t\"a\": 1,\r\n\t\"b\": \"xy\"\n}", "root{a=1,b=xy}"},
      {"line break inside a string", "{\n\t\"a\": 1,\r\n\t\"b\": \"x\ny\"\n}", "invalid json="},
      {"top-level array", "[1,2,3]", "="},
      {"words around the object", "junk {\"a\":1} trailing", "root{a=1}"},
      {"array from the first object", "[{\"a\":1},{\"b\":2}]", "root{a=1}"},
      {"quoted item then closing comma", "{\"a\":[\"x\",]}", "invalid json="},
      {"bare items then closing comma", "{\"a\":[1,2,]}", "root{a[0=1,1=2]}"},
      {"bare item, blank, closing comma", "{\"a\":[1 ,]}", "invalid json="},
      {"later member wins", "{\"a\":1,\"a\":2}", "root{a=2}"},
      {"keys in byte order", "{\"b\":1,\"B\":2,\"\xc3\xa9\":3,\"a\":4}", "root{B=2,a=4,b=1,\xc3\xa9=3}"},
      {"escaped backslash ends a string", R"({"a":"x\\","b":2})", R"(root{a=x\\,b=2})"},
      {"odd backslashes escape the quote", R"({"a":"\\\"q","b":2})", R"(root{a=\\\"q,b=2})"},
      {"blank before a comma names a member", "{\"a\" : 1 , \"b\" : [ 1 , 2 ] }", "root{ [0=1,1=2],a=1}"},
      {"unclosed object in an array takes its rest", "{\"a\":[{\"b\":1,\"c\":2],\"d\":3}}", "root{a[{b=1,c=2}],d=3}"},
      {"empty bare value", "{\"a\":+1}", "root{a=}"},
      {"exponents with a plus", "{ \"min\": -1.0e+28, \"max\": 1.0E+28 }", "root{max=1.0E+28,min=-1.0e+28}"},
      {"exponent with a plus in an array", "{\"a\":[1e+2,3]}", "root{a[0=1e+2,1=3]}"},
      {"plus after a value", "{\"a\":[1+2]}", "root{a[0=1,1=2]}"},
      {"colon found further on", "{\"a\":1,\"b\" 2,\"c\":3}", "root{a=1,b=3}"},
      {"member without colon ends the object", "{\"a\":1,\"b\"}", "root{a=1}"},
      {"empty text", "", "="},
      {"no closing brace", "{\"a\":1", "invalid json="},
      {"closing brace first", "}{", "invalid json="},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(Dump(KJSONNODE::Parse(c.text)), c.tree) << c.name;
}

// An object's value is its text with the braces, but an array's is only the word "array": its
// content is reached through items.
TEST(KJSONNODE, ObjectValueIsItsText)
{
  KJSONNODE root = KJSONNODE::Parse(R"({"e":{"f":null},"c":[1]})");
  EXPECT_EQ(root.GetValue(), R"({"e":{"f":null},"c":[1]})");
  EXPECT_EQ(root["e"].GetValue(), R"({"f":null})");
  EXPECT_EQ(root["c"].GetValue(), "array");
}

// Each must end, without a crash under the sanitizers, in one of the three
// outcomes the reader knows.
TEST(KJSONNODE, MalformedInputTable)
{
  // The root object is level 1. Nesting deep - 2 objects in it reaches level deep - 1, which is
  // accepted; nesting deep of them reaches deep + 1, which is refused.
  const int deep = KREADERLIMITS::JSON_MAX_DEPTH;
  struct CASE
  {
    const char* name;
    std::string text;
    const char* key; // expected root key, or null for any of the three
  } cases[] = {
      {"truncated string", "{\"a\":\"abc", "invalid json"},
      {"truncated string, closed", "{\"a\":\"abc}", "root"},
      {"truncated array", "{\"a\":[1,2}", "root"},
      {"truncated member", "{\"a\"}", "root"},
      {"lone quote", "{\"}", "root"},
      {"stray closers", "{\"a\":]]]}}}", "root"},
      {"stray openers", "{{{{[[[[}", nullptr},
      {"closing bracket first", "{\"a\":][}", "root"},
      {"bad escapes", "{\"a\":\"\\u12\",\"b\":\"\\\",\"c\":\"\\x\\", nullptr},
      {"backslash at the end", "{\"a\":\"\\}", "root"},
      {"zero bytes", "{\"a\":\"xy\",\0\"b\":1}"s, "root"},
      {"zero byte inside a string", "{\"a\":\"x\0y\",\"b\":1}"s, "invalid json"},
      {"huge number", "{\"a\":999999999999999999999999999999999,\"b\":1e99999}", "root"},
      {"deep objects within the limit", "{" + Nest("\"a\":{", "}", deep - 2) + "}", "root"},
      {"deep objects past the limit", "{" + Nest("\"a\":{", "}", deep) + "}", "invalid json"},
      {"deep arrays past the limit", "{\"a\":" + Nest("[", "]", deep) + "}", "invalid json"},
      {"deep arrays of objects", "{\"a\":" + Nest("[{\"a\":", "}]", deep) + "}", "invalid json"},
      {"many unclosed objects", "{" + Nest("\"a\":{", "", 60) + "}", "invalid json"},
      {"unclosed objects, distinct names", "{\"a\":{\"b\":{\"c\":{\"d\":{}", "invalid json"},
      {"unclosed inner objects", "{\"a\":[{\"b\":{\"c\":{],\"d\":1}}}}", "root"},
  };
  for (const CASE& c : cases)
  {
    LOGCAPTURE log;
    KJSONNODE root = KJSONNODE::Parse(c.text);
    if (c.key)
    {
      EXPECT_EQ(root.key, c.key) << c.name;
    }
    else
    {
      EXPECT_TRUE(root.key == "root" || root.key.empty() || root.key == "invalid json") << c.name;
    }
    // A tree must come without any log line. The other outcomes may have one at most, since an
    // empty root can come without one.
    EXPECT_LE(log.GetLines().size(), root.key == "root" ? 0u : 1u) << c.name;
  }
}

// A description cut anywhere before its last brace leaves its first object
// open, though the objects inside it close: refused with one line.
TEST(KJSONNODE, TextCutShortIsRefused)
{
  const std::string whole = "{\n  \"model\": \"m.fbx\",\n  \"animations\": [\n    {\"id\": 1, \"loop\": true},\n"
                            "    {\"id\": 3, \"file\": \"d.fbx\"}\n  ],\n  \"scale\": {\"x\": 2}\n}\n";
  EXPECT_EQ(Dump(KJSONNODE::Parse(whole)), "root{animations[{id=1,loop=true},{file=d.fbx,id=3}],model=m.fbx,scale{x=2}}");
  size_t last = whole.rfind('}');
  // Every prefix from the first brace up to, but without, the last one is tried: substr(0, last)
  // ends just before it. The text starts with '{', so no prefix falls into the case of a text
  // without an object.
  for (size_t length = 1; length <= last; length++)
  {
    LOGCAPTURE log;
    KJSONNODE root = KJSONNODE::Parse(whole.substr(0, length));
    EXPECT_EQ(root.key, "invalid json") << length;
    ASSERT_EQ(log.GetLines().size(), 1u) << length;
    EXPECT_EQ(log.GetLines()[0].message, "invalid json: the text ends before its object is closed") << length;
  }
}

// A string holds no raw control character: one in a string (most often a
// line break where its closing quote was lost) refuses the text with its
// line, as Python's json module finds it ("Invalid control character at:
// line 2"). Escapes keep their text; what stands before the first '{' and
// after the last '}' is not read.
TEST(KJSONNODE, ControlCharacterInStringIsRefusedWithItsLine)
{
  struct CASE
  {
    const char* name;
    std::string text;
    const char* line; // the log line, or null for a tree
    const char* tree;
  } cases[] = {
      {"quote lost", "{\n  \"a\": \"x,\n  \"b\": 1\n}", "invalid json: line 2: a string is not closed", nullptr},
      {"quote lost, CR LF", "{\r\n  \"a\": 1,\r\n  \"b\": \"x,\r\n  \"c\": 2\r\n}",
       "invalid json: line 3: a string is not closed", nullptr},
      {"escaped quote at the line's end", "{\"a\": \"x\\\"\n, \"b\": 1}", "invalid json: line 1: a string is not closed",
       nullptr},
      {"backslash before the line break", "{\"a\": \"x\\\n\", \"b\": 1}",
       "invalid json: line 1: a string is not closed", nullptr},
      {"tab in a string", "{\n\"a\": \"x\ty\"}", "invalid json: line 2: a string holds the control character 0x09",
       nullptr},
      {"escaped backslash closes", "{\"a\": \"x\\\\\",\n\"b\": 1}", nullptr, "root{a=x\\\\,b=1}"},
      {"escapes of control characters", "{\"a\": \"x\\ny\\t\\u0001\"}", nullptr, "root{a=x\\ny\\t\\u0001}"},
      {"line breaks after the last brace", "{\"a\": 1}\n\"tail\nmore", nullptr, "root{a=1}"},
      {"line breaks before the first brace", "\"note\n{\"a\": 1}", nullptr, "root{a=1}"},
  };
  for (const CASE& c : cases)
  {
    LOGCAPTURE log;
    KJSONNODE root = KJSONNODE::Parse(c.text);
    // A row without a log line expects a tree, and then the log must be empty too.
    if (!c.line)
    {
      EXPECT_EQ(Dump(root), c.tree) << c.name;
      EXPECT_TRUE(log.GetLines().empty()) << c.name;
      continue;
    }
    EXPECT_EQ(root.key, "invalid json") << c.name;
    ASSERT_EQ(log.GetLines().size(), 1u) << c.name;
    EXPECT_EQ(log.GetLines()[0].message, c.line) << c.name;
  }
}

// The comma after the quoted item is found wrong inside an array below the root, yet the whole
// text is refused, with one line rather than one for each level.
TEST(KJSONNODE, MalformedFailureLogsOneLine)
{
  LOGCAPTURE log;
  KJSONNODE root = KJSONNODE::Parse("{\"a\":[\"x\",]}");
  EXPECT_EQ(root.key, "invalid json");
  ASSERT_EQ(log.GetLines().size(), 1u);
  EXPECT_EQ(log.GetLines()[0].source, "KJSONNODE::Parse");
  EXPECT_EQ(log.GetLines()[0].level, 4);
}

namespace
{
// The reader's rules written out literally, on copies of the text, as a
// reference for the real reader: both must give the same tree.
class REFERENCEREADER
{
public:
  static KJSONNODE Parse(std::string text)
  {
    // Line breaks and tabs are dropped before anything is read, also between tokens, so the steps
    // below have only blanks to skip. Other control characters stay.
    std::string copy;
    for (char c : text)
      if (c != '\n' && c != '\t' && c != '\r')
        copy += c;
    size_t open = copy.find('{');
    if (open == std::string::npos)
      return KJSONNODE();
    // The scan starts behind the first '{' at depth 1 and fails if that object is never closed.
    // Past this point a '}' surely exists, which ControlInString and the rfind below rely on.
    if (Scan(copy, '{', '}', open + 1, 1) == std::string::npos)
      return Invalid();
    // This looks at the original text, as the copy has already lost the line breaks that are to be
    // found.
    if (ControlInString(text))
      return Invalid();
    copy.erase(0, open + 1);
    // The cut is at the last '}', not at the one matching the first '{'. For [{"a":1},{"b":2}] the
    // body is "a":1},{"b":2 and Object stops at the stray '}', which leaves root{a=1}.
    size_t close = copy.rfind('}');
    copy.erase(close);
    // Too deep a level and an array ending in a comma are thrown from any depth and end here, so a
    // partly read tree is never returned.
    try
    {
      KJSONNODE root = Object(copy, 1);
      root.key = "root";
      return root;
    }
    catch (const std::exception&)
    {
      return Invalid();
    }
  }

private:
  static KJSONNODE Invalid()
  {
    KJSONNODE invalid;
    invalid.key = "invalid json";
    return invalid;
  }
  // A character below 32 inside a string, from the first '{' to the last
  // '}'; a backslash takes the next character unless that is one.
  static bool ControlInString(const std::string& text)
  {
    bool inside = false;
    // The loop ends before the last '}', so text[i + 1] exists when a backslash is met. A
    // backslash before a line break does not skip it, and the break is still found in the next
    // round.
    for (size_t i = text.find('{'); i < text.rfind('}'); i++)
    {
      // Without the cast, bytes of UTF-8 letters could be negative where char is signed and would
      // count as below 32.
      unsigned char c = (unsigned char)text[i];
      if (!inside)
        inside = c == '"';
      else if (c < 32)
        return true;
      else if (c == '"')
        inside = false;
      else if (c == '\\' && (unsigned char)text[i + 1] >= 32)
        i++;
    }
    return false;
  }
  // Takes what lies between the first character and the next unescaped quote, without checking
  // that the first character is a quote. Object depends on this for oddly spaced names: from , "b"
  // it gives a single blank.
  static std::string Quoted(const std::string& s)
  {
    for (size_t i = 1; i < s.size(); i++)
    {
      if (s[i] != '"')
        continue;
      // An even run of backslashes before a quote escapes only itself, so the quote closes: "x\\"
      // ends there, while in "a\"b" the single backslash keeps the string going. The count stops
      // short of the opening character.
      size_t backslashes = 0;
      while (i - backslashes > 1 && s[i - backslashes - 1] == '\\')
        backslashes++;
      if (backslashes % 2 == 0)
        return s.substr(1, i - 1);
    }
    // A string without a closing quote takes all the rest.
    return s.size() < 2 ? std::string() : s.substr(1);
  }
  static std::string Bare(const std::string& s)
  {
    size_t n = 0;
    // A plus belongs to the value only right after e or E: 1.0e+28 is taken whole, 1+2 gives 1.
    // The result is empty if the first character does not fit.
    while (n < s.size() && (isalnum((unsigned char)s[n]) || s[n] == '.' || s[n] == '-' ||
                            (s[n] == '+' && n > 0 && (s[n - 1] == 'e' || s[n - 1] == 'E'))))
      n++;
    return s.substr(0, n);
  }
  // Returns the index of the bracket that brings depth to zero, or npos. Callers pass 0 and 0 to
  // have the opening bracket counted, or a position behind it and depth 1. Strings are not
  // skipped: in {"w":"}"} the brace inside the quotes ends the object.
  static size_t Scan(const std::string& s, char open, char close, size_t from, long depth)
  {
    for (size_t i = from; i < s.size(); i++)
    {
      depth += s[i] == open ? 1 : s[i] == close ? -1 : 0;
      if ((s[i] == open || s[i] == close) && depth == 0)
        return i;
    }
    return std::string::npos;
  }
  // Asking for more than is left empties the string. An unclosed string needs this: for "abc
  // without its end, five characters are asked for and four are there.
  static void Erase(std::string& s, size_t n) { s.erase(0, std::min(n, s.size())); }
  static void TrimFront(std::string& s, const char* blanks)
  {
    size_t n = s.find_first_not_of(blanks);
    Erase(s, n == std::string::npos ? s.size() : n);
  }
  static void Enter(int depth)
  {
    if (depth > KREADERLIMITS::JSON_MAX_DEPTH)
      throw std::runtime_error("deep");
  }
  static KJSONNODE Object(const std::string& body, int depth)
  {
    Enter(depth);
    KJSONNODE node;
    // The body comes without its braces; they are put back so that the value is the object's text.
    node.value = "{" + body + "}";
    std::string s = body;
    while (!s.empty())
    {
      // A '}' at the start of a member is a stray one, and whatever follows it is not read.
      if (s[0] == '}')
        break;
      // One comma is dropped, and only if it comes first. Blanks are trimmed after this, so a
      // comma behind a blank stays and is taken into the next name.
      if (s[0] == ',')
      {
        Erase(s, 1);
        if (s.empty())
          break;
      }
      TrimFront(s, " \t");
      if (s.empty())
        break;
      std::string name = Quoted(s);
      // Removes the opening quote and the name but not the closing quote, which goes with the
      // colon below. A colon inside the name is thus not taken for the separator.
      if (!name.empty())
        Erase(s, name.size() + 1);
      size_t colon = s.find(':');
      // Without a colon the object ends here and keeps the members read so far; this is no error.
      if (colon == std::string::npos)
        break;
      Erase(s, colon + 1);
      if (s.empty())
        break;
      TrimFront(s, " \t");
      if (s.empty())
        break;
      KJSONNODE child;
      if (s[0] == '[')
      {
        size_t i = Scan(s, '[', ']', 0, 0);
        // An array that is not closed takes the rest of the text, and the object ends after it.
        i = i == std::string::npos ? s.size() : i;
        child = Array(s.substr(1, i - 1), depth + 1);
        Erase(s, i + 1);
      }
      else if (s[0] == '{')
      {
        size_t i = Scan(s, '{', '}', 1, 1);
        // An object that is not closed is read twice. With i at 0, i - 1 wraps to the largest
        // size_t, so the child gets all the rest, while only the '{' is erased. From {"b":1 the
        // child gets b, and then the parent gets b as well.
        i = i == std::string::npos ? 0 : i;
        child = Object(s.substr(1, i - 1), depth + 1);
        Erase(s, i + 1);
      }
      else if (s[0] == '"')
      {
        child.value = Quoted(s);
        Erase(s, child.value.size() + 2);
      }
      else
      {
        child.value = Bare(s);
        Erase(s, child.value.size());
      }
      // The child is stored only once it is complete, and by assignment, so a repeated name
      // replaces the earlier member whole.
      child.key = name;
      node.children[name] = child;
    }
    return node;
  }
  static KJSONNODE Array(const std::string& body, int depth)
  {
    Enter(depth);
    KJSONNODE node;
    std::string s = body;
    while (!s.empty())
    {
      if (s[0] == ' ')
      {
        Erase(s, 1);
        continue;
      }
      if (s[0] == ',')
        Erase(s, 1);
      // A comma must be followed by an item, while a body that is empty or only blank gives an
      // array without items.
      if (s.empty())
        throw std::runtime_error("comma");
      TrimFront(s, " ");
      if (s.empty())
        throw std::runtime_error("comma");
      KJSONNODE item;
      if (s[0] == '[' || s[0] == '{')
      {
        char open = s[0], close = open == '[' ? ']' : '}';
        size_t i = Scan(s, open, close, 0, 0);
        i = i == std::string::npos ? s.size() : i;
        item = open == '[' ? Array(s.substr(1, i - 1), depth + 1) : Object(s.substr(1, i - 1), depth + 1);
        item.key = open == '[' ? "array" : "";
        Erase(s, i + 1);
      }
      else
      {
        // The key is the position among all items, nested ones included, though those carry
        // "array" or an empty key instead: [1,"x",[2],3] has the keys 0, 1, array and 3.
        item.key = std::to_string(node.items.size());
        item.value = s[0] == '"' ? Quoted(s) : Bare(s);
        // A bare item also takes the character behind it, usually its comma, so [1,2,] passes.
        // After [1 ,] it has taken the blank, the comma is left with nothing behind it, and the
        // text is refused; ["x",] fails likewise, as a quoted item takes only its quotes. The
        // extra character also keeps the loop moving when the item is empty.
        Erase(s, item.value.size() + (s[0] == '"' ? 2 : 1));
      }
      node.items.push_back(item);
    }
    node.value = "array";
    return node;
  }
};

// Every field of every node.
std::string FullDump(const KJSONNODE& node)
{
  // Unlike Dump, this prints the value of objects and arrays too, so a difference in an object's
  // kept text shows even when its members agree.
  std::string out = "<" + node.key + "=" + node.value;
  for (const auto& child : node.children)
    out += " " + child.first + ":" + FullDump(child.second);
  out += " [";
  for (const KJSONNODE& item : node.items)
    out += FullDump(item);
  return out + "]>";
}

// A random document, mostly well formed, then damaged in a few places.
std::string RandomDocument(std::mt19937& random, int depth)
{
  auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
  // The last two words, a lone plus and nothing at all, are not JSON values; they exercise the
  // empty bare value.
  const char* words[] = {"1", "-2.5e3", "true", "null", "\"x\"", "\"a\\\"b\"", "\"c\\\\\"", "\"\"", "+", ""};
  std::string out;
  bool object = pick(3) > 0;
  out += object ? "{" : "[";
  int n = pick(4);
  for (int i = 0; i < n; i++)
  {
    out += i ? (pick(4) ? "," : " , ") : (pick(3) ? "" : " ");
    // Only three names are used, so repeated members are common.
    if (object)
      out += "\"" + std::string(1, (char)('a' + pick(3))) + "\"" + (pick(3) ? ":" : " : ");
    // Nesting stops at depth 4, so the recursion ends. The word list must keep ten entries to
    // match pick(10).
    out += depth < 4 && pick(3) == 0 ? RandomDocument(random, depth + 1) : words[pick(10)];
  }
  // One document in eight ends in a comma, half of those with a blank before it, since the two are
  // read differently after a bare item.
  out += pick(8) ? "" : (pick(2) ? "," : " ,");
  out += object ? "}" : "]";
  return out;
}
} // namespace

TEST(KJSONNODE, SameTreeAsTheRulesWrittenOut)
{
  // The seed is fixed, so a failing text comes up again on the next run.
  std::mt19937 random(11);
  const char alphabet[] = "{}[]\",:\\ a1-.\n+e";
  for (int i = 0; i < 4000; i++)
  {
    std::string text;
    // Odd rounds use up to 49 characters drawn at random; even rounds use a document with none to
    // two characters removed or put in.
    if (i % 2)
    {
      int length = (int)(random() % 50);
      for (int j = 0; j < length; j++)
        text += alphabet[random() % (sizeof(alphabet) - 1)];
    }
    else
    {
      text = "{\"d\":" + RandomDocument(random, 0) + "}";
      for (int damage = (int)(random() % 3); damage > 0; damage--)
      {
        // The shortest document, {"d":[]}, has eight characters and at most two are removed, so
        // the modulus is never zero.
        size_t at = random() % text.size();
        if (random() % 2)
          text.erase(at, 1);
        else
          text.insert(at, 1, alphabet[random() % (sizeof(alphabet) - 1)]);
      }
    }
    LOGCAPTURE log;
    KJSONNODE root = KJSONNODE::Parse(text);
    // Unclosed objects may make the real reader stop at its copy limit.
    if (!log.GetLines().empty() && log.GetLines()[0].message.find("beyond the limit") != std::string::npos)
      continue;
    ASSERT_EQ(FullDump(root), FullDump(REFERENCEREADER::Parse(text))) << text;
  }
}

// Long arrays take another path (they are counted before they are read).
TEST(KJSONNODE, LongArraysSameTreeAsTheRulesWrittenOut)
{
  std::mt19937 random(3);
  const char* snippets[] = {
      "1", "-2.5", "true", "", "\"s\"", "\"q\\\"\"", "{\"a\":1,\"b\":[1,2]}", "[1,\"x\",[2]]", "{\"u\":{\"v\":[]}}",
      "[ {\"w\":\"}\"} ]", // a brace inside a string counts
  };
  for (int i = 0; i < 12; i++)
  {
    std::string items;
    while (items.size() < 6000)
      items += (items.empty() ? "" : (random() % 3 ? "," : ", ")) + std::string(snippets[random() % 10]);
    // Every fourth round ends the list with a blank and a comma, for which a refusal is expected;
    // the others must give a tree.
    std::string text = "{\"list\":[" + items + (i % 4 ? "]" : " ,]") + ",\"n\":1}";
    KJSONNODE root = KJSONNODE::Parse(text);
    EXPECT_EQ(root.key, i % 4 ? "root" : "invalid json");
    ASSERT_EQ(FullDump(root), FullDump(REFERENCEREADER::Parse(text))) << i;
  }
}

// Integers read the leading digits and stop: 1.5 gives 1 and -1.0e+28 gives -1. What does not fit
// gives 0 rather than the nearest limit, as 99999999999 does in 32 bits and 1e999 as a float.
// Negative values wrap when read unsigned, so -17 becomes 4294967296 - 17 = 4294967279. For
// booleans the rows "no", "false" and the empty text are false, while "0" and "False" are true.
TEST(KJSONNODE, Conversions)
{
  struct CASE
  {
    const char* text;
    int32_t asInt;
    uint32_t asUnsigned;
    int64_t asLongLong;
    uint64_t asUnsignedLongLong;
    float asFloat;
    bool asBoolean;
  } cases[] = {
      {"-17", -17, 4294967279u, -17, 18446744073709551599ull, -17.0f, true},
      {"12abc", 12, 12, 12, 12, 12.0f, true},
      {"abc", 0, 0, 0, 0, 0.0f, true},
      {"99999999999", 0, 0, 99999999999ll, 99999999999ull, 99999999999.0f, true},
      {"1.5", 1, 1, 1, 1, 1.5f, true},
      {"-0.25e1", 0, 0, 0, 0, -2.5f, true},
      {"-1.0e+28", -1, 4294967295u, -1, 18446744073709551615ull, -1e28f, true},
      {".5", 0, 0, 0, 0, 0.0f, true},
      {"+3", 0, 0, 0, 0, 0.0f, true},
      {"-x", 0, 0, 0, 0, 0.0f, true},
      {"1e999", 1, 1, 1, 1, 0.0f, true},
      {"0", 0, 0, 0, 0, 0.0f, true},
      {"yes", 0, 0, 0, 0, 0.0f, true},
      {"False", 0, 0, 0, 0, 0.0f, true},
      {"no", 0, 0, 0, 0, 0.0f, false},
      {"false", 0, 0, 0, 0, 0.0f, false},
      {"", 0, 0, 0, 0, 0.0f, false},
  };
  for (const CASE& c : cases)
  {
    KJSONNODE node;
    node.SetValue(c.text);
    EXPECT_EQ(node.GetInt(), c.asInt) << c.text;
    // GetLong is held to the 32-bit answer whatever the platform's long is; larger numbers need
    // GetLongLong.
    EXPECT_EQ(node.GetLong(), c.asInt) << c.text;
    EXPECT_EQ(node.GetUnsignedLong(), c.asUnsigned) << c.text;
    EXPECT_EQ(node.GetLongLong(), c.asLongLong) << c.text;
    EXPECT_EQ(node.GetUnsignedLongLong(), c.asUnsignedLongLong) << c.text;
    EXPECT_EQ(node.GetFloat(), c.asFloat) << c.text;
    EXPECT_EQ(node.GetBoolean(), c.asBoolean) << c.text;
  }
}

TEST(KJSONNODE, SetValue)
{
  KJSONNODE node;
  EXPECT_EQ(node.SetValue(1.5f).GetValue(), "1.500000");
  EXPECT_EQ(node.SetValue(-3).GetValue(), "-3");
  EXPECT_EQ(node.SetValue(4000000000u).GetValue(), "4000000000");
  EXPECT_EQ(node.SetValue(0.1).GetValue(), "0.100000");
  EXPECT_TRUE(node == "0.100000");
  // Comparison is by text, not by number: 0.1 was stored with six decimals.
  EXPECT_TRUE(node != "0.1");
}

TEST(KJSONNODE, LookupsCreateEmptyChildren)
{
  KJSONNODE root = KJSONNODE::Parse("{\"a\":{\"b\":7}}");
  KJSONNODE& missing = root["missing"];
  EXPECT_EQ(root.children.size(), 2u);
  // The child made by a lookup has an empty key, although the map holds it under its name.
  EXPECT_TRUE(missing.key.empty());
  EXPECT_FALSE(missing.GetBoolean());
  EXPECT_EQ(missing.GetInt(), 0);
  EXPECT_EQ(root.Get("a.b").GetInt(), 7);
  // The empty part between the two dots is a name like any other, so x gets a child called "".
  root.Get("x..y");
  EXPECT_EQ(root["x"].children.count(""), 1u);
  ASSERT_NE(root.GetChild(0), nullptr);
  EXPECT_EQ(root.GetChild(0)->GetValue(), "{\"b\":7}");
  // The lookups above have left three children, a, missing and x, so index 3 is the first one past
  // the end.
  EXPECT_EQ(root.GetChild(3), nullptr);
  root.DeleteChildren();
  EXPECT_TRUE(root.children.empty());
}

TEST(KJSONNODE, CopyAndMove)
{
  KJSONNODE root = KJSONNODE::Parse("{\"a\":[1,{\"b\":2}]}");
  KJSONNODE copy(root);
  // The change is made in the original after copying; the copy must own its nested items to keep
  // the 2.
  root["a"].items[1]["b"].SetValue("changed");
  EXPECT_EQ(copy["a"].items[1]["b"].GetValue(), "2");
  KJSONNODE moved(std::move(copy));
  // A moved-from node must be completely empty, more than the standard library promises for its
  // own strings.
  EXPECT_TRUE(copy.key.empty() && copy.value.empty() && copy.children.empty() && copy.items.empty());
  EXPECT_EQ(moved.key, "root");
  copy = moved;
  copy = copy;
  EXPECT_EQ(Dump(copy), "root{a[0=1,{b=2}]}");

  // A node given one of its own descendants.
  copy = copy["a"].items[1];
  // The source lay inside the tree being replaced, so it had to outlast the release of the old
  // children. The key is empty because an object in an array has none.
  EXPECT_EQ(Dump(copy), "{b=2}");
  // The same with a move: the node takes over its own child, whose key "a" comes along.
  moved = std::move(moved["a"]);
  EXPECT_EQ(Dump(moved), "a[0=1,{b=2}]");
}

TEST(KJSONFILE, Load)
{
  std::string lf = std::string(MOPRA_TEST_OUT) + "/lf.json";
  std::string crlf = std::string(MOPRA_TEST_OUT) + "/crlf.json";
  std::string zero = std::string(MOPRA_TEST_OUT) + "/zero.json";
  auto write = [](const std::string& path, const std::string& text) {
    // Binary mode keeps the CR LF pairs as given, and writing by size carries the zero byte
    // through.
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
  };
  write(lf, "{\n  \"a\": \"x y\",\n  \"b\": [1, 2]\n}\n");
  write(crlf, "{\r\n  \"a\": \"x y\",\r\n  \"b\": [1, 2]\r\n}\r\n");
  // The s suffix makes a string of the full length; a plain literal would end at the zero byte.
  write(zero, "{\"a\":1}\0{\"b\":2}"s);

  EXPECT_EQ(Dump(KJSONFILE(lf).Load()), "root{a=x y,b[0=1,1=2]}");
  EXPECT_EQ(Dump(KJSONFILE(crlf.c_str()).Load()), Dump(KJSONFILE(lf).Load()));
  EXPECT_EQ(KJSONFILE(crlf).ReadFile(), KJSONFILE(lf).ReadFile());
  // The text ends at the first zero byte, so the second object is not seen.
  EXPECT_EQ(KJSONFILE(zero).ReadFile(), "{\"a\":1}");

  // The capture starts after the successful reads, so the one line counted belongs to the missing
  // file. That file gives an empty node, not an "invalid json" one.
  LOGCAPTURE log;
  KJSONNODE missing = KJSONFILE(std::string(MOPRA_TEST_OUT) + "/missing.json").Load();
  EXPECT_TRUE(missing.key.empty() && missing.value.empty());
  EXPECT_EQ(log.GetLines().size(), 1u);
}

// Without the platform's reader (this program has only the foundation) a
// FIFO (given a writer, so that nothing waits) and a device are one line,
// not a text.
TEST(KJSONFILE, SpecialFilesAreOneLine)
{
  std::string fifo = std::string(MOPRA_TEST_OUT) + "/special.json";
  // mkfifo fails if the path exists, as it would after a run that stopped early.
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened for reading and writing, since on Linux this does not wait for another end as opening
  // for writing alone would.
  int writer = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  // The two bytes waiting would make a valid object, so the empty result below shows that the FIFO
  // was not taken for a text.
  ASSERT_EQ(::write(writer, "{}", 2), 2);
  for (const std::string& path : {fifo, std::string("/dev/zero")})
  {
    LOGCAPTURE log;
    EXPECT_EQ(KJSONFILE(path).ReadFile(), "") << path;
    ASSERT_EQ(log.GetLines().size(), 1u) << path;
    EXPECT_NE(log.GetLines()[0].message.find("not a regular file"), std::string::npos) << log.GetLines()[0].message;
  }
  ::close(writer);
  std::remove(fifo.c_str());
}
