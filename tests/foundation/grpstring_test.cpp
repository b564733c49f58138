/*
 * Pins down a UTF-16 string class that keeps a buffer, a size and a capacity, including results a
 * caller might not expect. The tests go from growth and comparison through number and UTF-8
 * conversion, formatting, splitting and editing to sources inside the string itself and strings on
 * lent memory. Several are tables whose rows pair an input or an edit with the expected text, read
 * back through one helper. Having no buffer is a state of its own, so some tests start from a null
 * pointer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "foundation/grpstring.h"

namespace
{
// Takes the length from GetSize, not from the terminator, so a wrong size shows up as wrong text.
// A missing buffer reads as empty text; tests that must tell the two apart check Get() themselves.
std::u16string Text(const GRPSTRING& s)
{
  return s.Get() ? std::u16string(s.Get(), s.GetSize()) : std::u16string();
}
} // namespace

TEST(GrpString, GrowthFollowsDefaultCapacityAndAppendStep)
{
  GRPSTRING s;
  EXPECT_EQ(s.GetCapacity(), 25u);
  s.Add(u"12345678901234567890123"); // 23 characters fit
  EXPECT_EQ(s.GetCapacity(), 25u);
  GRPSTRING t;
  // 24 characters and a terminator would just fill 25 units, yet the string grows here: one unit
  // beyond the terminator stays spare. 25 + 26 = 51.
  t.Add(u"123456789012345678901234"); // the 24th grows by 26
  EXPECT_EQ(t.GetCapacity(), 51u);
  EXPECT_EQ(Text(t), u"123456789012345678901234");
  EXPECT_EQ(t.Get()[t.GetSize()], 0);
}

// The copy does not take over the missing buffer: it gets two units of its own, so Get() is null
// on the source but not on the copy.
TEST(GrpString, CopyOfStringWithoutBufferHasTwoUnitBuffer)
{
  GRPSTRING none((const char16_t*)nullptr);
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_EQ(none.GetCapacity(), 0u);
  GRPSTRING copy(none);
  ASSERT_NE(copy.Get(), nullptr);
  EXPECT_EQ(copy.GetCapacity(), 2u);
  EXPECT_EQ(copy.GetSize(), 0u);
}

TEST(GrpString, ValueSemantics)
{
  GRPSTRING a(u"alpha");
  GRPSTRING b(a);
  b.Add(u"!");
  EXPECT_EQ(Text(a), u"alpha");
  EXPECT_EQ(Text(b), u"alpha!");
  a = b;
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_TRUE(a == b);
}

TEST(GrpString, NarrowTextIsSignExtendedExceptExplicitLength)
{
  GRPSTRING s("\xE9");
  // As a signed char, 0xE9 is -23, which widens to 0xFFE9. The form with an explicit length takes
  // the byte as unsigned and gives 0x00E9.
  EXPECT_EQ(s.Get()[0], 0xFFE9);
  GRPSTRING t;
  t.Set("\xE9", 1);
  EXPECT_EQ(t.Get()[0], 0x00E9);
}

struct COMPARECASE
{
  const char16_t* a;
  // May be null, which compares like empty text; the failure message has to test for it before
  // printing.
  const char16_t* b;
  int expected;
};

// The member form is not alphabetical. A longer text is greater; at equal length the last
// characters decide first, so "ab" against "ba" gives 1 because b is greater than a.
TEST(GrpString, OrderingComparesLengthThenFromLastCharacter)
{
  const COMPARECASE cases[] = {
      {u"ab", u"ba", 1},  {u"abc", u"ab", 1}, {u"ab", u"abc", -1},
      {u"ba", u"ab", -1}, {u"same", u"same", 0}, {u"", nullptr, 0},
  };
  for (const COMPARECASE& c : cases)
    EXPECT_EQ(GRPSTRING(c.a).Compare(c.b), c.expected) << (c.b ? "" : "null");
  EXPECT_EQ(GRPSTRING::Compare(u"ab", u"ac"), 1); // static form: from the first, smaller gives 1
  EXPECT_EQ(GRPSTRING::Compare("abc", "ab"), 1);
}

// IsPrefixEqual compares only as far as the shorter text reaches, so a longer argument such as
// "KaydaraFBX" matches too. An empty argument matches only an empty string. The == operator also
// needs equal lengths, and treats a missing buffer as empty text.
TEST(GrpString, PrefixAndExactEquality)
{
  GRPSTRING k(u"Kaydara");
  EXPECT_TRUE(k.IsPrefixEqual("Kay"));
  EXPECT_TRUE(k.IsPrefixEqual("KaydaraFBX"));
  EXPECT_FALSE(k.IsPrefixEqual(""));
  EXPECT_FALSE(k == "Kay");
  EXPECT_FALSE(k == u"KaydaraFBX");
  EXPECT_TRUE(k == "Kaydara");
  EXPECT_TRUE(GRPSTRING(u"").IsPrefixEqual(u""));
  GRPSTRING none((const char16_t*)nullptr);
  EXPECT_TRUE(none == (const char16_t*)nullptr);
  EXPECT_TRUE(none == GRPSTRING(u""));
}

// Each character must be smaller than its counterpart: "ab" < "bcd" holds through a < b and b < c,
// while "ab" < "bb" fails at the second character. An empty string is even > another empty one, so
// these operators do not give an order fit for sorting.
TEST(GrpString, DominanceOperators)
{
  EXPECT_TRUE(GRPSTRING(u"ab") < u"bcd");
  EXPECT_FALSE(GRPSTRING(u"ab") < u"bb");
  EXPECT_TRUE(GRPSTRING(u"") > GRPSTRING(u""));
  EXPECT_FALSE(GRPSTRING(u"") < GRPSTRING(u""));
}

// Words are matched with their case, so "yes" is true and "Yes" is not. A number is true when it
// is not zero.
TEST(GrpString, BooleanParse)
{
  const std::pair<const char16_t*, bool> cases[] = {
      {u"yes", true}, {u"Yes", false}, {u"2", true}, {u"0", false},
      {u"si", true},  {u"true", true}, {u"", false}, {u"x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GRPSTRING(c.first).ConvertToBoolean(), c.second);
}

TEST(GrpString, NumbersReadAndWrittenInCLocale)
{
  EXPECT_EQ(GRPSTRING(u"  -42x").ConvertToInt(), -42);
  EXPECT_EQ(GRPSTRING(u"4294967295").ConvertToDWord(), 4294967295u);
  EXPECT_FLOAT_EQ(GRPSTRING(u"2.5").ConvertToFloat(), 2.5f);
  // Below the 32-bit minimum of -2147483648, so a conversion that passed through int would lose
  // it.
  EXPECT_EQ(GRPSTRING(u"-9000000000").ConvertToSQWord(), -9000000000LL);
  EXPECT_EQ(GRPSTRING(u"abc").ConvertToInt(), 0);

  GRPSTRING s;
  s << u"v=" << 3 << u" " << 1.5 << u" " << 4000000000u << u" " << -7LL << u" "
    << 18446744073709551615ULL;
  EXPECT_EQ(Text(s), u"v=3 1.5 4000000000 -7 18446744073709551615");
  GRPSTRING d;
  // Above the largest signed 32-bit value, so the text shows whether the number was kept unsigned.
  d.ConvertFromULong(4000000000UL);
  EXPECT_EQ(Text(d), u"4000000000");
}

TEST(GrpString, FormatTakesWideArgumentsAndLimitsLength)
{
  GRPSTRING s;
  EXPECT_TRUE(s.Format(u"%s-%ls-%d-%5.2f|%-4s|", u"a", u"bc", 7, 3.14159, u"z"));
  EXPECT_EQ(Text(s), u"a-bc-7- 3.14|z   |");
  std::u16string longText(401, u'x');
  // One character over the limit of 400; the next case fits it exactly.
  EXPECT_FALSE(s.Format(u"%s", longText.c_str()));
  std::u16string fits(400, u'y');
  EXPECT_TRUE(s.Format(u"%s", fits.c_str()));
  EXPECT_EQ(s.GetSize(), 400u);
  // The limit holds for the formatted piece, not for the whole string: one character and 11 digits
  // bring 400 to 412.
  EXPECT_TRUE(s.AddFormat(u"%c%lld", u'!', 12345678901LL));
  EXPECT_EQ(s.GetSize(), 412u);
  // An empty result also returns false, though the string has been emptied, so false alone does
  // not mean that the text was too long.
  EXPECT_FALSE(s.Format(u"%s", u""));
  EXPECT_EQ(s.GetSize(), 0u);
  // widths and precisions given as arguments: negative, and at the int limits
  EXPECT_TRUE(s.Format(u"%*d|%.*d|%.*f", -3, 7, -1, 8, -5, 0.5));
  // A width of -3 means left-aligned in 3 places. A negative precision counts as not given, so 0.5
  // gets the default six decimals.
  EXPECT_EQ(Text(s), u"7  |8|0.500000");
  // The magnitude of INT_MIN does not fit an int, so a plain negation of this width would
  // overflow.
  EXPECT_FALSE(s.Format(u"%*d", INT_MIN, 7)); // a width past the 400 characters
  EXPECT_FALSE(s.Format(u"%*d", INT_MAX, 7));
}

TEST(GrpString, FormatInPlaceOnStringWithoutBuffer)
{
  GRPSTRING s((const char16_t*)nullptr);
  // There is no buffer to write into yet, so the call has to make one.
  s.FormatInPlace(u"%d", 12);
  ASSERT_NE(s.Get(), nullptr);
  EXPECT_EQ(std::u16string(s.Get()), u"12");
}

TEST(GrpString, ScanReadsWideFields)
{
  GRPSTRING s(u"rgba(1.5, 2, 250) name");
  float a = 0;
  int b = 0;
  unsigned c = 0;
  // %s writes 16-bit units and a terminator here, so the array must have room for the longest word
  // expected plus one.
  char16_t word[16] = {};
  EXPECT_EQ(s.Scan(u"rgba(%f, %d, %u) %s", &a, &b, &c, word), 4);
  EXPECT_FLOAT_EQ(a, 1.5f);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 250u);
  EXPECT_EQ(std::u16string(word), u"name");
  EXPECT_EQ(GRPSTRING(u"abc").Scan(u"%d", &b), 0);
  // Input that ends before the first field gives -1, as sscanf does; text that does not match
  // gives 0.
  EXPECT_EQ(GRPSTRING(u"").Scan(u"%d", &b), -1);
}

// One text as UTF-8 bytes and as UTF-16 units, used for decoding alone and for the round trip.
struct UTF8CASE
{
  std::string bytes;
  std::u16string expected;
};

TEST(GrpString, Utf8DecodingStaysInsideInput)
{
  // A sequence cut short becomes one U+FFFD, and the decoder must not read on for the missing
  // bytes. After a bad lead byte, decoding goes on with the next character: C3 followed by x keeps
  // the x.
  const UTF8CASE cases[] = {
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"}, // a surrogate pair
      {"a\xF0\x90\x80\x80z", u"a\U00010000z"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xF4\x90\x80\x80", u"\uFFFD"}, // past U+10FFFF
      {"\xF0\x8F\xBF\xBF", u"\uFFFD"}, // overlong
      {"\xF0\x9F\x98", u"\uFFFD"},     // truncated four-byte sequence
      {"a\xC3\xA9z", u"a\u00E9z"},
      {"\xE2", u"\uFFFD"},         // lead byte at the end
      {"\xE2\x82", u"\uFFFD"},     // truncated three-byte sequence
      {"\xC3x", u"\uFFFDx"},       // missing continuation
      {"\xFF\xFE", u"\uFFFD\uFFFD"}, // bytes that start nothing
  };
  for (const UTF8CASE& c : cases)
  {
    GRPSTRING s;
    ASSERT_TRUE(s.ConvertFromUTF8(c.bytes));
    EXPECT_EQ(Text(s), c.expected);
  }
  GRPSTRING s;
  // Stray continuation bytes alone make the call fail, unlike FF and FE above, which succeed with
  // a replacement character each. Zero bytes of input fail too.
  EXPECT_FALSE(s.ConvertFromUTF8((const uint8_t*)"\x80\x80", 2));
  EXPECT_FALSE(s.ConvertFromUTF8((const uint8_t*)"", 0));
}

TEST(GrpString, Utf8EncodingKeepsTheSource)
{
  GRPSTRING s(u"a\u00E9\u20AC");
  uint8_t buffer[16];
  uint32_t length = 0;
  EXPECT_TRUE(s.ConvertToUTF8(buffer, length));
  // 1 + 2 + 3 bytes. The terminator is written but not counted, so the buffer needs one byte more
  // than length.
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(std::string((char*)buffer), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(s.GetSize(), 3u);
  // 0x7FF is the last value that fits two bytes: 110 11111 and 10 111111.
  EXPECT_EQ(GRPSTRING::CharacterToUTF8(0x7FF), "\xDF\xBF");
}

// Characters past the Basic Multilingual Plane: UTF-8 of four bytes and
// UTF-16 surrogate pairs, both ways (the values of RFC 3629 and RFC 2781).
TEST(GrpString, Utf8AndSurrogatePairsRoundTrip)
{
  // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D and lower ten 0x200 give D83D and
  // DE00.
  const UTF8CASE cases[] = {
      {"\xF0\x90\x80\x80", u"\xD800\xDC00"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
      {"emoji_\xF0\x9F\x98\x80.obj", u"emoji_\xD83D\xDE00.obj"},
      {"\xF0\x9D\x84\x9E\xE2\x82\xAC", u"\xD834\xDD1E\x20AC"},
  };
  for (const UTF8CASE& c : cases)
  {
    GRPSTRING s;
    ASSERT_TRUE(s.ConvertFromUTF8(c.bytes));
    EXPECT_EQ(Text(s), c.expected);
    EXPECT_EQ(GRPSTRING(c.expected.c_str()).ConvertToStdString(), c.bytes);
  }
  // A lone half stays three bytes of its own, as before.
  EXPECT_EQ(GRPSTRING(u"\xD83Dx").ConvertToStdString(), "\xED\xA0\xBDx");
  EXPECT_EQ(GRPSTRING(u"\xDE00").ConvertToStdString(), "\xED\xB8\x80");
}

TEST(GrpString, SplitSkipsEmptyPieces)
{
  KVECTOR<GRPSTRING*> pieces;
  EXPECT_TRUE(GRPSTRING(u",a,,b,").Split(u',', pieces));
  ASSERT_EQ(pieces.size, 2u);
  EXPECT_EQ(Text(*pieces.data[0]), u"a");
  EXPECT_EQ(Text(*pieces.data[1]), u"b");
  // The pieces are separate heap strings that the caller owns, so they must be deleted through the
  // vector.
  pieces.DeleteContents();
}

TEST(GrpString, SplitAtFirstSeparator)
{
  GRPSTRING left, right;
  EXPECT_TRUE(GRPSTRING(u"key=value=x").SplitAt(u'=', left, right));
  EXPECT_EQ(Text(left), u"key");
  EXPECT_EQ(Text(right), u"value=x");
  EXPECT_FALSE(GRPSTRING(u"plain").SplitAt(u'=', left, right));
  EXPECT_EQ(Text(left), u"plain");
  // Without a separator the whole text goes left and right loses its buffer, so callers must
  // expect null here, not empty text.
  EXPECT_EQ(right.Get(), nullptr);
}

// ReadField returns how many units it consumed: 3 for a quoted x, stopping at the comma. For a
// quoted field the size also counts the terminator, 2 for x and 1 for an empty one, which is why
// those results are read up to the terminator and not with Text.
TEST(GrpString, ReadField)
{
  GRPSTRING s;
  EXPECT_EQ(s.ReadField(u"\"x\",y"), 3);
  EXPECT_EQ(std::u16string(s.Get()), u"x");
  EXPECT_EQ(s.GetSize(), 2u);
  EXPECT_EQ(s.ReadField(u"y z"), 1);
  EXPECT_EQ(Text(s), u"y");
  EXPECT_EQ(s.ReadField(u"\"\""), 2);
  EXPECT_EQ(s.GetSize(), 1u); // an empty quoted field counts as present
  EXPECT_EQ(s.ReadField(u"\"open"), 6);
  EXPECT_EQ(std::u16string(s.Get()), u"open");
}

struct EDITCASE
{
  const char16_t* text;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*edit)(GRPSTRING&);
  const char16_t* expected;
};

TEST(GrpString, TrimStripAndDelete)
{
  // For TrimWhitespace 0 means the front, 1 the end and 2 everywhere, inner whitespace included.
  // For Strip 2 means both ends, and the start is a number of units dropped first on the chosen
  // side: "abcd" with start 1 at the end loses d, then the listed c, leaving "ab". The end index
  // of DeleteCharacters is exclusive, so 1 to 4 removes b, c and d.
  const EDITCASE cases[] = {
      {u" \t a b ", [](GRPSTRING& s) { s.TrimWhitespace(0); }, u"a b "},
      {u" a b \r\n", [](GRPSTRING& s) { s.TrimWhitespace(1); }, u" a b"},
      {u" a\tb\n", [](GRPSTRING& s) { s.TrimWhitespace(2); }, u"ab"},
      {u" \t ", [](GRPSTRING& s) { s.TrimWhitespace(1); }, u""},
      {u"\"q\"\r\n", [](GRPSTRING& s) { s.Strip(u"\r\n\t\"", 0, 2); }, u"q"},
      {u"  x", [](GRPSTRING& s) { s.Strip(u" ", 0, 0); }, u"x"},
      {u"abcabc", [](GRPSTRING& s) { s.DeleteCharacter(u'a'); }, u"bcbc"},
      {u"abcdef", [](GRPSTRING& s) { s.DeleteCharacters(1, 4); }, u"aef"},
      {u"abcdef", [](GRPSTRING& s) { s.DeleteLast(3); }, u"abc"},
      {u"aXbXc", [](GRPSTRING& s) { s.ReplaceCharacter(u'X', u'-'); }, u"a-b-c"},
      {u"one two", [](GRPSTRING& s) { s.CapitalizeWords(); }, u"One Two"},
      {u"aaa", [](GRPSTRING& s) { s.Replace(u"a", u"bb"); }, u"bbbbbb"},
      // a start at or past the size drops everything
      {u"abc", [](GRPSTRING& s) { s.Strip(u"", 100, 1); }, u""},
      {u"abc", [](GRPSTRING& s) { s.Strip(u"", 3, 0); }, u""},
      {u"abc", [](GRPSTRING& s) { s.Strip(u"", 5, 2); }, u""},
      {u"abcd", [](GRPSTRING& s) { s.Strip(u"c", 1, 1); }, u"ab"},
  };
  for (const EDITCASE& c : cases)
  {
    GRPSTRING s(c.text);
    c.edit(s);
    EXPECT_EQ(Text(s), c.expected) << std::string(GRPSTRING(c.text).ConvertToStdString());
  }
}

TEST(GrpString, InsertAndSearch)
{
  GRPSTRING s(u"held");
  EXPECT_TRUE(s.Insert(u"llo wor", 2));
  EXPECT_EQ(Text(s), u"hello world");
  // A position past the end appends.
  EXPECT_TRUE(s.Insert(GRPSTRING(u"!"), 100));
  EXPECT_EQ(Text(s), u"hello world!");
  EXPECT_EQ(s.Find(u"o", 5), 7);
  EXPECT_EQ(s.Find("world"), 6);
  EXPECT_EQ(s.Find(u"zz"), -1);
  // The match begins at 10, so a search from 11 misses it.
  EXPECT_EQ(s.Find(u"d!", 11), -1);
  EXPECT_EQ(s.FindCharacterFromEnd(u'o'), 7);
  EXPECT_EQ(s.FindCharacterFromEnd(u'o', 5), 4);
  GRPSTRING out;
  // The end index is exclusive, and the result is the position after it, 11 + 1. A start at the
  // size, as in the last call, gives -1.
  EXPECT_EQ(s.Copy(6, 11, out), 12);
  EXPECT_EQ(Text(out), u"world");
  EXPECT_EQ(s.Copy(12, out), -1);
}

// Each append path must make a buffer before it writes, and leave the text terminated.
TEST(GrpString, AppendsToStringWithoutBuffer)
{
  GRPSTRING a((const char16_t*)nullptr), b((const char16_t*)nullptr), c((const char16_t*)nullptr);
  a.Add(u'x');
  b.Insert(u"abc", 0);
  c.Add(GRPSTRING(u"copy"));
  EXPECT_EQ(Text(a), u"x");
  EXPECT_EQ(Text(b), u"abc");
  EXPECT_EQ(Text(c), u"copy");
  EXPECT_EQ(b.Get()[3], 0);
}

// Every operation that takes a source text also takes its own text or a
// piece of it, whether the result fits the buffer or makes it grow.
TEST(GrpString, SourcesInsideTheStringItself)
{
  struct CASE
  {
    const char* name;
    std::u16string start;
    void (*apply)(GRPSTRING& s);
    std::u16string expected;
  };
  const std::u16string longText(40, u'x');
  // The danger is a source pointer into the buffer being changed: growing may release those units,
  // and shifting may overwrite them before they are read. Inserting "abc" into itself at 1 must
  // give a + abc + bc.
  const CASE cases[] = {
    {"Copy a middle piece", u"abcdef", [](GRPSTRING& s) { s.Copy(2, 4, s); }, u"cd"},
    {"Copy from a start", u"abcdef", [](GRPSTRING& s) { s.Copy(3, s); }, u"def"},
    {"Copy the whole", u"abcdef", [](GRPSTRING& s) { s.Copy(0, 6, s); }, u"abcdef"},
    {"Add itself", u"abc", [](GRPSTRING& s) { s.Add(s); }, u"abcabc"},
    {"Add its own units", u"abc", [](GRPSTRING& s) { s.Add(s.Get() + 1); }, u"abcbc"},
    {"Add itself past the buffer", longText, [](GRPSTRING& s) { s.Add(s.Get()); }, longText + longText},
    {"Insert itself", u"abc", [](GRPSTRING& s) { s.Insert(s, 1); }, u"aabcbc"},
    {"Insert its own units", u"abc", [](GRPSTRING& s) { s.Insert(s.Get() + 2, 0); }, u"cabc"},
    {"Set itself", u"abc", [](GRPSTRING& s) { s.Set(s); }, u"abc"},
    {"Set its own tail", u"abcdef", [](GRPSTRING& s) { s.Set(s.Get() + 4); }, u"ef"},
  };
  for (const CASE& c : cases)
  {
    GRPSTRING s(c.start.c_str());
    c.apply(s);
    EXPECT_EQ(Text(s), c.expected) << c.name;
    EXPECT_EQ(s.Get()[s.GetSize()], 0) << c.name;
  }
}

// A string on borrowed units gives what an owned string of the same text
// and capacity gives, writes in place while the text fits, and continues in
// a buffer of its own when it must grow or is moved from; the lent units are
// never freed (the sanitizer would report a free of memory that new[] did
// not make).
TEST(GrpString, BorrowedUnitsBehaveAsOwnedOnes)
{
  struct CASE
  {
    const char* name;
    void (*change)(GRPSTRING& s);
    bool staysBorrowed;
  } cases[] = {
      {"nothing", [](GRPSTRING&) {}, true},
      {"short append", [](GRPSTRING& s) { s.Add(u"de"); }, true},
      {"append past the capacity", [](GRPSTRING& s) { s.Add(u"0123456789012345678901234567890"); }, false},
      {"character appends", [](GRPSTRING& s) { for (int i = 0; i < 30; i++) s.AddCharacter(u'x'); }, false},
      {"shorter text", [](GRPSTRING& s) { s.Set(u"z"); }, true},
      {"longer text", [](GRPSTRING& s) { s = u"0123456789012345678901234567890"; }, false},
      {"case change", [](GRPSTRING& s) { s.ToUpperCase(); }, true},
      {"format in place", [](GRPSTRING& s) { s.FormatInPlace(u"%d-%d", 12, 34); }, true},
      {"format", [](GRPSTRING& s) { s.Format(u"%d", 5); }, true},
      {"insert", [](GRPSTRING& s) { s.Insert(u"0123456789012345678901234567890", 1); }, false},
      {"free", [](GRPSTRING& s) { s.FreeBuffer(); }, false},
      {"move into", [](GRPSTRING& s) { s = GRPSTRING(u"moved"); }, false},
  };
  for (const CASE& c : cases)
  {
    // Declared before the string that borrows it, so it is destroyed after it.
    char16_t units[25] = u"abc";
    // The constructor gives 26 units, one too many. Growth starts from the present capacity, so
    // both strings must begin with the same 25 for their later capacities to be comparable.
    GRPSTRING owned(12u); // 2 * 12 + 2 = 26 units
    owned.FreeBuffer();
    owned.AdjustSize(24); // 25 units, as lent
    owned.Set(u"abc");
    GRPSTRING borrowed(GRPSTRING::BORROWED{units, 3, 25});
    ASSERT_EQ(owned.GetCapacity(), borrowed.GetCapacity());
    c.change(owned);
    c.change(borrowed);
    EXPECT_EQ(Text(borrowed), Text(owned)) << c.name;
    EXPECT_EQ(borrowed.GetSize(), owned.GetSize()) << c.name;
    EXPECT_EQ(borrowed.GetCapacity(), owned.GetCapacity()) << c.name;
    EXPECT_EQ(borrowed.IsBorrowed(), c.staysBorrowed) << c.name;
    // The flag alone could be wrong, so the pointer must agree with it: writes in place keep the
    // lent address, growth leaves it.
    EXPECT_EQ(borrowed.Get() == units, c.staysBorrowed) << c.name;
  }

  // Moving out copies the text into a buffer of the taker's own, so it may
  // outlive the units.
  GRPSTRING taker;
  {
    char16_t units[8] = u"lent";
    GRPSTRING borrowed(GRPSTRING::BORROWED{units, 4, 8});
    taker = std::move(borrowed);
    EXPECT_EQ(borrowed.Get(), nullptr);
    // Moves the text out and back again; the capacity of 8 taken from the lent units must survive
    // all the moves.
    GRPSTRING constructed(std::move(taker));
    EXPECT_FALSE(constructed.IsBorrowed());
    taker = std::move(constructed);
  }
  EXPECT_EQ(Text(taker), u"lent");
  EXPECT_EQ(taker.GetCapacity(), 8u);
  EXPECT_FALSE(taker.IsBorrowed());
}
