// HTML pages: building the tree, entities, failures, pictures.
#include <atomic>
#include <cstdlib> // system
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/kreaderlimits.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grptexture.h"
#include "platform/pathmanager.h"
#include "tests/support/logcapture.h"
#include "tests/support/nextsymbol.h"
#include "tests/support/refusal.h"
#include "tests/ui/uitestpage.h"
#include "ui/grpwidgetstylelist.h"

//----------------------------------------------------------------------------
// Work counted: every C++ allocation of the program is counted, then handed
// to the allocator that would have served it (the sanitizer's or the C++
// library's), so its checks stay as they were. A request is refused
// instead while a test arms the refusal (tests/support/refusal.h).
//----------------------------------------------------------------------------
namespace
{
// Both totals only grow: the four operator new replacements below add to them and WORK reads
// differences, so nothing ever resets them. Constant initialisation sets them to 0 before any
// constructor of a static object can allocate.
std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> allocatedBytes{0};

// Runs inside operator new, so it must not allocate: that would call operator new again without
// end. Relaxed order is enough because the totals publish no other data. The callers count before
// they ask for a refusal, so refused requests are included.
void Count(std::size_t size)
{
  allocations.fetch_add(1, std::memory_order_relaxed);
  allocatedBytes.fetch_add(size, std::memory_order_relaxed);
}

// Allocations and bytes asked for while it lives.
struct WORK
{
  // The start values are taken when the object is constructed, so declare it directly before the
  // code to measure. The totals cover the whole program, other threads included, and freed memory
  // is not subtracted.
  uint64_t startAllocations = allocations;
  uint64_t startBytes = allocatedBytes;
  uint64_t Allocations() const { return allocations - startAllocations; }
  uint64_t Bytes() const { return allocatedBytes - startBytes; }
};
} // namespace

void* operator new(std::size_t size)
{
  // The name is the mangled form of operator new(unsigned long). The lookup runs once, on the
  // first allocation, and must not itself come back through this operator, since that would
  // re-enter the static's initialisation.
  static auto next = NextSymbol<void* (*)(std::size_t)>("_Znwm");
  Count(size);
  // A throwing new may not return null, so a refusal has to leave as std::bad_alloc; the nothrow
  // forms below return nullptr instead.
  if (REFUSAL::Refuses(REFUSAL::THROWING_NEW))
    throw std::bad_alloc();
  return next(size);
}

void* operator new[](std::size_t size)
{
  // The array form forwards to its own symbol. Memory taken from the plain form and released with
  // delete[] would be reported by an address sanitizer as a mismatch.
  static auto next = NextSymbol<void* (*)(std::size_t)>("_Znam");
  Count(size);
  if (REFUSAL::Refuses(REFUSAL::THROWING_NEW))
    throw std::bad_alloc();
  return next(size);
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept
{
  static auto next = NextSymbol<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnwmRKSt9nothrow_t");
  Count(size);
  // The function is noexcept, so an exception here would end the program; null is how this form
  // reports a refusal.
  return REFUSAL::Refuses() ? nullptr : next(size, tag);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
  static auto next = NextSymbol<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnamRKSt9nothrow_t");
  Count(size);
  return REFUSAL::Refuses() ? nullptr : next(size, tag);
}

namespace
{
// "name:tag[tokens]" of every widget, pre-order, blank-separated.
void Dump(GRPWIDGET* widget, std::string& out)
{
  // The blank goes in front of every entry but the first, so the caller has to pass an empty
  // string to get a dump without a leading blank.
  out += out.empty() ? "" : " ";
  out += widget->GetName()->ConvertToStdString() + ":" + widget->GetTag()->ConvertToStdString() + "[";
  KVECTOR<GRPSTRING*>* tokens = widget->GetClassTokens();
  // The tag is the first token and the classes follow: a div with id "Main" and class "A b" comes
  // out as "main:div[div a b]".
  for (uint32_t i = 0; i < tokens->size; i++)
    out += (i ? " " : "") + tokens->data[i]->ConvertToStdString();
  out += "]";
  for (GRPWIDGET* child : *widget->GetChildren())
    if (!child->IsAnonymousWord()) // words of loose text are no elements
      Dump(child, out);
}

// A null widget yields "(none)", so a failed Find shows as a readable mismatch instead of a crash.
std::string Text(GRPWIDGET* widget)
{
  return widget ? widget->GetText()->ConvertToStdString() : "(none)";
}

// Looks only at the widget's inline class, by numeric property id; in the tests below 5 is the
// width, 6 the height and 92 the picture. A missing widget and a missing value both give "(none)".
std::string Inline(GRPWIDGET* widget, int id)
{
  const GRPWIDGETSTYLE* value = widget ? widget->GetInlineStyle()->GetValue(id) : nullptr;
  return value ? value->value.ConvertToStdString() : "(none)";
}

struct BUILDCASE
{
  const char* html;
  const char* tree;
};

// The rows fix these rules: names, ids and classes are lower-cased, an element without an id is
// named after its tag, blanks around a class are dropped, and style elements, comments, the
// doctype and loose text add no entry.
const BUILDCASE BUILDS[] = {
  {"<HTML><Body><DIV ID=\"Main\" Class=\"A b\">Hi</DIV></Body></HTML>",
   "html:html[html] body:body[body] main:div[div a b]"},
  {"<html><head><style>p{color:red}</style></head><p/><p id='x'/></html>",
   "html:html[html] head:head[head] p:p[p] x:p[p]"},
  {"<!DOCTYPE html><html><!-- note --><ul><li class=' a  '/></ul></html>", "html:html[html] ul:ul[ul] li:li[li a]"},
  {"<page/>", "page:page[page]"},
  {"<html>text only</html>", "html:html[html]"},
};

struct ENTITYCASE
{
  const char16_t* in;
  const char16_t* out;
};

// An unknown name loses only its "&" and ";", and an "&" without a closing ";" stays. So in
// "a&b;c&d" the "&b;" becomes "b" while "&d" is kept, giving "abc&d". Code 0 and codes beyond
// Unicode become U+FFFD.
const ENTITYCASE ENTITIES[] = {
  {u"&#37;", u"%"},
  {u"&copy;", u"\u00a9"},
  {u"&zork;", u"zork"},
  {u"&#65;", u"A"},
  {u"a & b", u"a & b"},
  {u"&", u"&"},
  {u"&#99999999999;", u"\ufffd"},
  {u"&#0;", u"\ufffd"},
  {u"&lt;b&gt;", u"<b>"},
  {u"x&amp;y&quot;&apos;", u"x&y\"'"},
  {u"&;", u""},
  {u"&#;", u"#"},
  {u"&nbsp;&Ntilde;&euro;&iquest;", u" \u00d1\u20ac\u00bf"},
  {u"a&b;c&d", u"abc&d"},
  {u"plain", u"plain"},
};
} // namespace

class PAGES : public UITESTPAGE
{
};

TEST_F(PAGES, TextBuildsTheExpectedTree)
{
  for (const BUILDCASE& c : BUILDS)
  {
    // Has to be an ASSERT: the dump walks from the root, which is of use only after a successful
    // load.
    ASSERT_EQ(0, LoadText(c.html)) << c.html;
    std::string tree;
    Dump(page->GetRoot(), tree);
    EXPECT_EQ(c.tree, tree) << c.html;
  }
  ASSERT_EQ(0, LoadText("<HTML><Body><DIV ID=\"Main\" Class=\"A b\">Hi &amp; Bye</DIV></Body></HTML>"));
  EXPECT_EQ("hi & bye", Text(Find("main")));
  EXPECT_EQ(page->GetRoot(), page->GetRoot()->GetRoot());
}

TEST_F(PAGES, AttributesGoIntoStyleInDocumentOrder)
{
  ASSERT_EQ(0, LoadText("<html><img id='after' style='height:5px' width='10'/>"
                        "<img id='before' width='10' style='height:5px'/>"
                        "<img id='over' width='10' style='width:7px'/>"
                        "<img id='src' src='pic.png' maxlength='4' colspan='2'/>"
                        "<a id='link' href='x.png' name='g' action='go:1' value='v' data='kept'>t</a></html>"));
  // The width attribute is stored as the bare text "10", without a unit, and joins the height that
  // the style attribute declared before it.
  EXPECT_EQ("10", Inline(Find("after"), 5));
  // The style attribute declares its own properties; for the same one the
  // later attribute wins.
  EXPECT_EQ("10", Inline(Find("before"), 5));
  // Both attributes write property 5 here: first "10" from width, then "7px" from style, which
  // replaces it.
  EXPECT_EQ("7px", Inline(Find("over"), 5));
  // The picture's name is wrapped in url('...') for the style value. An href goes into the same
  // property 92, while GetAttribute still returns the bare name, as the link's last check shows.
  EXPECT_EQ("url('pic.png')", Inline(Find("src"), 92));
  EXPECT_EQ("4", Inline(Find("src"), 79));
  EXPECT_EQ("2", Inline(Find("src"), 61));
  GRPWIDGET* link = Find("link");
  EXPECT_EQ("url('x.png')", Inline(link, 92));
  // The link's content is "t", but its value attribute supplies the text in its place.
  EXPECT_EQ("v", Text(link));
  EXPECT_EQ("go:1", *link->GetCommands());
  EXPECT_EQ("g", link->GetGroupName()->ConvertToStdString());
  EXPECT_EQ(1u, (*page->GetNameGroups())["g"].size());
  EXPECT_EQ("kept", link->GetAttribute("data"));
  EXPECT_EQ("x.png", link->GetAttribute("href"));
}

TEST_F(PAGES, WidthInPercentReadsAgainstTheParent)
{
  ASSERT_EQ(0, LoadText("<html><body><div id='box' style='width:300px'><div id='half' style='width:50%'/></div>"
                        "</body></html>"));
  // 50% of the box's 300px gives 150.
  EXPECT_FLOAT_EQ(150, Find("half")->GetStyleValue(5));
  EXPECT_FLOAT_EQ(300, page->GetRoot()->GetStyleValue(1));
  EXPECT_FLOAT_EQ(200, Find("half")->GetStyleValue(2)); // viewport height, inherited
}

TEST_F(PAGES, FindWidgetTakesTheFirstInPreOrder)
{
  // The first match lies deeper in the tree than the second, so a search level by level would
  // return "two" instead.
  ASSERT_EQ(0, LoadText("<html><div id='a'><p id='same'>one</p></div><p id='same'>two</p><span/></html>"));
  EXPECT_EQ("one", Text(Find("same")));
  EXPECT_NE(nullptr, Find("span"));
  // Page text is lower-cased on loading but the name searched for is not, so a capital spelling
  // finds nothing.
  EXPECT_EQ(nullptr, Find("SAME"));
  EXPECT_EQ(nullptr, Find("none"));
}

TEST_F(PAGES, EntitiesDecode)
{
  // The text hardly matters here; loading it provides the page object whose DecodeEntities is
  // called.
  ASSERT_EQ(0, LoadText("<p/>"));
  for (const ENTITYCASE& c : ENTITIES)
  {
    GRPSTRING text(c.in);
    page->DecodeEntities(text);
    // Get may give null for a string left empty, as "&;" leaves it, and a std::u16string must not
    // be built from null.
    EXPECT_EQ(std::u16string(c.out), std::u16string(text.Get() ? text.Get() : u"")) << GRPSTRING(c.in).ConvertToStdString();
  }
}

TEST_F(PAGES, EscapedMarkupStaysText)
{
  ASSERT_EQ(0, LoadText("<html><body><p id='t' title='&lt;x&gt;'>a &lt; b &amp;lt; c</p></body></html>"));
  // Each reference is decoded once: "&amp;lt;" turns into "&lt;" and stops there. A second pass
  // would make it "<".
  EXPECT_EQ("a < b &lt; c", Text(Find("t")));
  EXPECT_EQ("<x>", Find("t")->GetAttribute("title"));
  // html, body and p: the escaped brackets created no further element.
  EXPECT_EQ(3u, ElementCount());
  GRPWIDGET* inserted = page->InsertMarkup(GRPSTRING("\n <b id='new'>1 &lt; 2</b>"), Find("t"), nullptr);
  ASSERT_NE(nullptr, inserted);
  EXPECT_EQ("1 < 2", Text(inserted));
  // Markup without any element has no widget to return, hence null, yet its text still reaches the
  // parent and takes the place of "1 < 2".
  EXPECT_EQ(nullptr, page->InsertMarkup(GRPSTRING("plain &amp; simple"), Find("new"), nullptr));
  EXPECT_EQ("plain & simple", Text(Find("new")));
}

TEST_F(PAGES, BrokenTextsNeverCrash)
{
  // Results as used here: 0 is a loaded page, 1 a text that could not be parsed, 2 a page whose
  // text could not be obtained.
  const struct
  {
    const char* html;
    int result;
  } cases[] = {
    {"<html><body><p>", 1},
    {"<html><p>a & b</p></html>", 0},
    {"<html><p>&#99999999999;</p></html>", 0},
    {"<html><!-- unclosed </html>", 1},
    {"<html><style>p { color: red</style><p/></html>", 0},
    {"<html><p style='background:nothing'/></html>", 0},
    {"<html><p style='background:sprite(cards.png,0,0,0)'/></html>", 0},
    {"", 2}, // no text: the (unnamed) file is read
    {"just text", 1},
    {"<a><b></a></b>", 0}, // closing names are not compared
  };
  for (const auto& c : cases)
  {
    // Created anew for each case, so the line count below belongs to that case alone.
    LOGCAPTURE log;
    EXPECT_EQ(c.result, LoadText(c.html)) << c.html;
    EXPECT_EQ(c.result == 0, page->IsLoaded()) << c.html;
    if (c.result != 0)
    {
      EXPECT_EQ(nullptr, page->FindWidget(GRPSTRING("html")));
      ASSERT_EQ(1u, log.GetLines().size()) << c.html;
      // Position 0 means the source starts with this name, which accepts lines from GRPWIDGETPAGE
      // as well as from GRPWIDGETPAGEHTML.
      EXPECT_EQ(0u, log.GetLines()[0].source.find("GRPWIDGETPAGE")) << log.GetLines()[0].source;
    }
  }
  ASSERT_EQ(0, LoadText("<html><p id='p'>&#99999999999;</p></html>"));
  EXPECT_EQ(std::u16string(u"\ufffd"), std::u16string(Find("p")->GetText()->Get()));
}

// Twice the declarations cost twice the work: the allocations and the bytes
// asked for grow in proportion (a parse that copied the rest of the text per
// declaration would ask for four times the bytes). Its speed is measured by
// the HugeStyleAttribute benchmark.
TEST_F(PAGES, HugeStyleAttributeCostsLinearWork)
{
  // Each pair of declarations takes 20 bytes and each count adds 5 more of "x", so 20000 gives
  // about 500 KB. The run of "x" has no colon and must not turn into a value.
  auto text = [](int declarations) {
    std::string html = "<html><p id='p' style='color:red;";
    for (int i = 0; i < declarations; i++)
      html += "width:1px;z-index:2;";
    return html + std::string(5 * declarations, 'x') + "'/></html>";
  };
  // These arrays hide the program-wide total named allocations inside the test; WORK, defined at
  // namespace scope, still reads the total.
  uint64_t allocations[2], bytes[2];
  // The shift doubles the input: 20000 declarations pairs first, then 40000.
  for (int i = 0; i < 2; i++)
  {
    // Built before WORK starts, so the cost of making the text stays out of the measurement.
    std::string html = text(20000 << i);
    WORK work;
    ASSERT_EQ(0, LoadText(html));
    // Both results are stored before the checks below, whose own strings would otherwise be
    // counted.
    allocations[i] = work.Allocations();
    bytes[i] = work.Bytes();
    EXPECT_EQ(2, Find("p")->zIndex);
    // One value per property, the last one written.
    GRPWIDGETSTYLECLASS* style = Find("p")->GetInlineStyle();
    // color, width and z-index, however often the last two are repeated.
    EXPECT_EQ(3u, style->GetValues()->size());
    EXPECT_EQ("1px", Inline(Find("p"), 5));
  }
  // Linear work gives a ratio near 2 and copying the rest per declaration one near 4; 2.2 leaves
  // some slack for the way buffers grow.
  EXPECT_LT((double)allocations[1] / (double)allocations[0], 2.2) << allocations[0] << " " << allocations[1];
  EXPECT_LT((double)bytes[1] / (double)bytes[0], 2.2) << bytes[0] << " " << bytes[1];
}

//----------------------------------------------------------------------------
// Files: missing, malformed, pictures
//----------------------------------------------------------------------------
class PAGEFILES : public UITESTPAGE
{
protected:
  std::filesystem::path base;
  std::filesystem::path graphics;

  // Each test gets a directory named after itself. It is emptied before it is created again, so
  // files of an earlier run cannot satisfy a test, and only then are the page path and the picture
  // path pointed at it.
  void SetUp() override
  {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    base = std::filesystem::path(MOPRA_TEST_OUT) / "ui" / test->name();
    graphics = base / "graphics";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(graphics);
    PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(base.string().c_str()).Get());
    PATHMANAGER::GetInstance()->AddPath(u"graphics");
    GRPMATERIALLIBRARY::GetInstance()->SetPath(GRPSTRING((graphics.string() + "/").c_str()).Get());
  }
  void TearDown() override
  {
    // The page goes first because its widgets refer to materials of the library deleted next.
    page.reset();
    GRPMATERIALLIBRARY::DelInstance();
  }
  void Write(const std::string& name, const std::string& text)
  {
    // Binary mode and the string's own length keep every byte, 0 bytes included. The temporary
    // stream closes at the end of the statement, so the file is complete before a page reads it.
    std::ofstream(graphics / name, std::ios::binary) << text;
  }
  int LoadFile(const char16_t* name)
  {
    // Replaces the page of an earlier call, so widget pointers taken from that one are no longer
    // valid. The pass is set before Load runs.
    page.reset(new GRPWIDGETPAGEHTML(name));
    page->SetPass(&pass);
    return page->Load();
  }
  void SetContent(GRPWIDGET* widget, const std::string& text)
  {
    GRPWIDGETSTYLE* value = new GRPWIDGETSTYLE();
    // The id inside the value repeats the key it is stored under; keep the two the same.
    value->id = 92;
    value->value.Set(text);
    widget->GetInlineStyle()->SetValue(92, value);
    // Storing the value is not enough: the widget is marked for its styles to be applied, and the
    // update from the root does it.
    widget->SetDirty(GRPWIDGET_DIRTY_STYLES);
    page->GetRoot()->Update();
  }
  // An 8 x 4 RGBA picture written by PIL, and its Base64 text.
  std::string MakePicture()
  {
    // The steps are joined with "&&", so the exit status is 0 only if all succeed. The path stands
    // in single quotes and may not contain one. "-w0" keeps the Base64 text on one line, where the
    // tool would otherwise wrap it.
    std::string command = "cd '" + graphics.string() +
                          "' && /usr/bin/python3 -c \"from PIL import Image; "
                          "Image.new('RGBA', (8, 4), (255, 0, 0, 128)).save('pic.png')\" && base64 -w0 pic.png > pic.b64";
    // A function that returns a value cannot use ASSERT, so after a failure it goes on and may
    // return an empty text; the caller checks for that.
    EXPECT_EQ(0, system(command.c_str()));
    std::ifstream file(graphics / "pic.b64");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

TEST_F(PAGEFILES, MissingPageGivesTwo)
{
  EXPECT_EQ(2, LoadFile(u"missing.html"));
  EXPECT_FALSE(page->IsLoaded());
  EXPECT_EQ(nullptr, page->FindWidget(GRPSTRING("html")));
}

TEST_F(PAGEFILES, MalformedPageGivesOneAndOneLogLine)
{
  // Three elements are opened and one is closed, so the text ends with elements still open.
  Write("broken.html", "<html><body><p>never closed</body>");
  LOGCAPTURE log;
  EXPECT_EQ(1, LoadFile(u"broken.html"));
  EXPECT_FALSE(page->IsLoaded());
  ASSERT_EQ(1u, log.GetLines().size());
  EXPECT_EQ("GRPWIDGETPAGEHTML::Load", log.GetLines()[0].source);
  EXPECT_NE(std::string::npos, log.GetLines()[0].message.find("broken.html")) << log.GetLines()[0].message;
  // Longer than the bare prefix, so a reason must follow the file's name.
  EXPECT_GT(log.GetLines()[0].message.size(), std::string("broken.html: ").size());
}

// The parser's data end at a 0 byte; the line says the page goes on after
// it. A 0 byte after the page's last element costs nothing.
TEST_F(PAGEFILES, AZeroByteInsideThePageIsNamed)
{
  using namespace std::string_literals;
  // The s suffix keeps the whole literal; as a plain char pointer it would end at the 0 byte.
  // "<html><body>" is 12 bytes, which puts the 0 byte at offset 12, and the 26 bytes after it are
  // "<div>x</div></body></html>".
  Write("zero.html", "<html><body>\0<div>x</div></body></html>"s);
  LOGCAPTURE log;
  EXPECT_EQ(1, LoadFile(u"zero.html"));
  ASSERT_EQ(1u, log.GetLines().size());
  EXPECT_EQ("zero.html: a 0 byte at byte 12 (XML allows none), with 26 bytes of the page after it",
            log.GetLines()[0].message);
  Write("padded.html", "<html><body/></html>\0\0"s);
  EXPECT_EQ(0, LoadFile(u"padded.html"));
}

// A page is read whole up to the size limit, however long one attribute is;
// a larger file is refused before it is read.
TEST_F(PAGEFILES, PagesUpToTheSizeLimitLoad)
{
  // 100000 declarations of 10 bytes each make one attribute of a million bytes.
  std::string style;
  for (int i = 0; i < 100000; i++)
    style += "width:1px;";
  Write("long-style.html", "<html><body><p id='p' style='" + style + "'/></body></html>");
  ASSERT_EQ(0, LoadFile(u"long-style.html"));
  ASSERT_NE(nullptr, page->FindWidget(GRPSTRING("p")));
  EXPECT_FLOAT_EQ(1, page->FindWidget(GRPSTRING("p"))->GetStyleValue(5));

  // The page is well formed and the padding is only blanks, so nothing but its size, 20 bytes over
  // the limit, can cause the refusal.
  Write("too-large.html", "<html><body/></html>" + std::string(KREADERLIMITS::HTML_MAX_PAGE_BYTES, ' '));
  LOGCAPTURE log;
  EXPECT_EQ(2, LoadFile(u"too-large.html"));
  EXPECT_FALSE(page->IsLoaded());
  ASSERT_EQ(1u, log.GetLines().size());
  EXPECT_NE(std::string::npos, log.GetLines()[0].message.find("above the page limit")) << log.GetLines()[0].message;
}

TEST_F(PAGEFILES, PageAbove4GiBIsOverTheLimit)
{
  const std::string text = "<html><body>x</body></html>";
  Write("sparse.html", text);
  // The file grows to 4 GiB plus the 27 bytes of the page. A size cut to 32 bits would be 27
  // again, exactly the valid page at the start, and the load would wrongly succeed.
  std::filesystem::resize_file(graphics / "sparse.html", (4ull << 30) + text.size());
  LOGCAPTURE log;
  EXPECT_EQ(2, LoadFile(u"sparse.html"));
  EXPECT_FALSE(page->IsLoaded());
  // The reported size is 2^32 - 1, the largest 32-bit value, and not the file's real length.
  EXPECT_TRUE(log.Has("sparse.html: 4294967295 bytes, above the page limit", "GRPWIDGETPAGE::Load"));
}

TEST_F(PAGEFILES, PageFromFileIsLowerCased)
{
  Write("Title.html", "<HTML><BODY><DIV ID='NewGame' STYLE='WIDTH:40PX'>Play</DIV></BODY></HTML>");
  ASSERT_EQ(0, LoadFile(u"Title.html"));
  GRPWIDGET* button = page->FindWidget(GRPSTRING("newgame"));
  ASSERT_NE(nullptr, button);
  EXPECT_EQ("play", Text(button));
  EXPECT_FLOAT_EQ(40, button->GetStyleValue(5));
  // Lower-casing covers the page's text, not its file name.
  EXPECT_EQ("Title.html", page->GetName()->ConvertToStdString());
}

// Editors may start a UTF-8 file with the byte-order mark, which XML allows.
TEST_F(PAGEFILES, AByteOrderMarkBeforeThePageIsSkipped)
{
  // The escape "\xBF" ends at "<" only because that is no hex digit; a letter from a to f there
  // would be read as part of it.
  Write("marked.html", "\xEF\xBB\xBF<html><body><div id='first'>x</div></body></html>");
  ASSERT_EQ(0, LoadFile(u"marked.html"));
  EXPECT_NE(nullptr, page->FindWidget(GRPSTRING("first")));
}

TEST_F(PAGEFILES, PicturesReachTheirSlots)
{
  std::string base64 = MakePicture();
  ASSERT_FALSE(base64.empty());
  Write("pictures.html", "<html><body>"
                         "<div id='bg' style=\"background:url('pic.png')\"/>"
                         "<img id='file' src='pic.png'/>"
                         "<img id='sized' src='pic.png' width='20' height='10'/>"
                         "<div id='border' style=\"border-image:url('pic.png') 1\"/>"
                         "<div id='none' style='background:url(nosuch.png'/>"
                         "<div id='embedded'/>"
                         "</body></html>");
  // The load succeeds although one url lacks its closing bracket and names a file that does not
  // exist.
  ASSERT_EQ(0, LoadFile(u"pictures.html"));

  GRPWIDGET* bg = page->FindWidget(GRPSTRING("bg"));
  // Part 1 holds the background, part 2 the content and part 5 the border picture, as the checks
  // below use them.
  ASSERT_EQ(1u, bg->GetPartTextures()->count(1));
  EXPECT_FLOAT_EQ(8, bg->backgroundScaleX);
  EXPECT_FLOAT_EQ(4, bg->backgroundScaleY);
  EXPECT_FLOAT_EQ(8, bg->GetOwnStyleValue(22));
  EXPECT_FLOAT_EQ(4, bg->GetOwnStyleValue(23));

  GRPWIDGET* file = page->FindWidget(GRPSTRING("file"));
  ASSERT_EQ(1u, file->GetPartTextures()->count(2));
  // Without width and height attributes the element takes the picture's own 8 x 4; the "sized" one
  // below keeps the 20 x 10 it was given.
  EXPECT_FLOAT_EQ(8, file->GetOwnStyleValue(5));
  EXPECT_FLOAT_EQ(4, file->GetOwnStyleValue(6));
  // The picture's alpha is 128 of 255, so it has to be blended.
  EXPECT_TRUE(file->useBlending);
  EXPECT_EQ(1u, file->GetParts()->count(2));

  GRPWIDGET* sized = page->FindWidget(GRPSTRING("sized"));
  EXPECT_FLOAT_EQ(20, sized->GetOwnStyleValue(5));
  EXPECT_FLOAT_EQ(10, sized->GetOwnStyleValue(6));

  GRPWIDGET* border = page->FindWidget(GRPSTRING("border"));
  ASSERT_EQ(1u, border->GetPartTextures()->count(5));
  // The 1 after the url in border-image.
  EXPECT_FLOAT_EQ(1, border->GetOwnStyleValue(33));

  // Base64 data keeps its case only outside the page text, and a declaration
  // cannot carry it (its ";" ends the declaration): the value goes straight
  // into the widget's inline class.
  GRPWIDGET* embedded = page->FindWidget(GRPSTRING("embedded"));
  SetContent(embedded, "url('data:image/png;base64," + base64 + "')");
  ASSERT_EQ(1u, embedded->GetPartTextures()->count(2));
  GRPMATERIAL* material = (*embedded->GetPartTextures())[2];
  // The embedded picture is the first layer of its material, and its size shows that the Base64
  // text was really decoded.
  GRPTEXTURE* texture = material->GetLayerTextures()->data[0];
  EXPECT_FLOAT_EQ(8, texture->GetWidth());
  EXPECT_FLOAT_EQ(4, texture->GetHeight());
  EXPECT_FLOAT_EQ(8, embedded->GetOwnStyleValue(5));
  EXPECT_FLOAT_EQ(4, embedded->GetOwnStyleValue(6));
  EXPECT_TRUE(embedded->OwnsContentTexture());
  // Applying it again replaces the embedded picture, not adds one.
  size_t materials = GRPMATERIALLIBRARY::GetInstance()->GetMaterials()->objects.size;
  embedded->SetDirty(GRPWIDGET_DIRTY_STYLES);
  page->GetRoot()->Update();
  EXPECT_EQ(materials, GRPMATERIALLIBRARY::GetInstance()->GetMaterials()->objects.size);
}

TEST_F(PAGEFILES, ShortEmbeddedContentLoadsNothing)
{
  ASSERT_EQ(0, LoadText("<html><div id='d'/></html>"));
  GRPWIDGET* div = Find("d");
  // The data url ends early at three points: before any comma, within the word "base64", and right
  // after the comma with no data. Each must leave part 2 empty.
  for (const char* text : {"url(data:image)", "url(data:image/png;base)", "url('data:image/png;base64,)"})
  {
    SetContent(div, text);
    EXPECT_EQ(0u, div->GetPartTextures()->count(2)) << text;
  }
}

TEST_F(PAGES, WidgetEventsQueueForThePass)
{
  ASSERT_EQ(0, LoadText("<html><body><div id='b'/></body></html>"));
  GRPWIDGET* button = Find("b");
  // Notify only queues: the event and its widget wait in the page's list instead of being handled
  // at once.
  EXPECT_TRUE(button->Notify(37));
  ASSERT_EQ(1u, page->GetPendingEvents()->size());
  EXPECT_EQ(37, (*page->GetPendingEvents())[0].event);
  EXPECT_EQ(button, (*page->GetPendingEvents())[0].widget);
  EXPECT_FALSE(page->OnNotify(37, &pass)); // not a widget
}

TEST_F(PAGES, OpenGivesFocusToTheFirstWidgetWithAFocusRule)
{
  // All three inputs match the focus rule, but the first is read-only and is passed over, so the
  // second gets the focus. The third gets its state from the checked attribute, not from Open.
  ASSERT_EQ(0, LoadText("<html><head><style>input:focus { z-index: 1 } input:checked { z-index: 2 }</style></head>"
                        "<body><input id='a' readonly='1'/><input id='b'/><input id='c' checked='1'/></body></html>"));
  page->Open();
  EXPECT_EQ(0, Find("a")->GetState()); // not enabled
  EXPECT_EQ(16, Find("b")->GetState());
  EXPECT_EQ(32, Find("c")->GetState());
  // The states are set by now, but the z-index of the :focus and :checked rules reaches the
  // widgets only with this update.
  page->GetRoot()->Update();
  EXPECT_EQ(1, Find("b")->zIndex);
  EXPECT_EQ(2, Find("c")->zIndex);
}

TEST_F(PAGES, ReferencesToCapitalsAreLowerCasedInPages)
{
  ASSERT_EQ(0, LoadText("<html><p id='p' title='&#66;'>&#65;&Aacute;&lt;</p></html>"));
  // Lower-casing also reaches decoded characters, including those outside ASCII: "&#65;" gives "a"
  // and "&Aacute;" gives U+00E1.
  EXPECT_EQ(std::u16string(u"a\u00e1<"), std::u16string(Find("p")->GetText()->Get()));
  EXPECT_EQ("b", Find("p")->GetAttribute("title"));
  GRPWIDGET* inserted = page->InsertMarkup(GRPSTRING("<b id='n'>&#65;</b>"), Find("p"), nullptr);
  ASSERT_NE(nullptr, inserted);
  EXPECT_EQ("A", Text(inserted)); // markup handed in keeps its case
}

// Rules apply in sheet order whatever selects them (tag, id, class, "*"),
// a later rule overwriting an earlier one; a class given by two rules takes
// from both, in their order. Widths and heights by hand from the rules.
TEST_F(PAGES, RulesApplyInSheetOrderWhateverSelectsThem)
{
  ASSERT_EQ(0, LoadText("<html><head><style>.a { width: 11px; } div { width: 22px; } #y { width: 55px; }"
                        " .b { width: 33px; } * { height: 5px; } .a { height: 7px; } .c { width: 66px; }"
                        "</style></head><body><div id='x' class='b a'/><div id='y' class='a a'/>"
                        "<div id='z' class='a'/><p id='w' class='c'/><p id='v' class='a'/></body></html>"));
  // For x, width goes 11 (.a), 22 (div), 33 (.b) and height 5 (*), 7 (.a). For z the later div
  // rule beats the class, 22 over 11, so selectors carry no weight of their own. v is a p, so no
  // div rule touches its 11.
  const struct
  {
    const char* widget;
    float width, height;
  } cases[] = {{"x", 33, 7}, {"y", 55, 7}, {"z", 22, 7}, {"w", 66, 5}, {"v", 11, 7}};
  for (const auto& c : cases)
  {
    GRPWIDGET* widget = Find(c.widget);
    ASSERT_NE(nullptr, widget) << c.widget;
    EXPECT_FLOAT_EQ(c.width, widget->GetStyleValue(5)) << c.widget;
    EXPECT_FLOAT_EQ(c.height, widget->GetStyleValue(6)) << c.widget;
  }
}
