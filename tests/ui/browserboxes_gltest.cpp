// Small pages laid out and drawn, checked against the boxes and colours a
// browser gives them in a 256 x 256 view. The expected values are worked out
// by hand from the CSS box model with Liberation Sans (Arial's metrics):
// at 16 px a unit of the font is 1/128 px, a line is 18 px high (ascent 14,
// descent 3 and gap 1, each rounded) and the advances are space 569, a b d e g
// h n o p q u 1139, c k s v x y z 1024, f t 569, i j l 455, m 1706, r 682,
// w 1479 units.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cmath> // isnan, fabs, erf, lround, sqrt
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility> // pair
#include <vector>

#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpscreen.h"
#include "platform/pathmanager.h"
#include "tests/support/gltestwindow.h"
#include "tests/ui/pageboxes.h"
#include "tests/ui/pagepasstest.h"
#include "tests/ui/pagepixels.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetpass.h"

namespace
{
const float ANY = NAN; // a value the dialect gives otherwise (see the row)

// A white box under the whole view, for pages drawn over white.
#define WHITE_VIEW                                                                                                     \
  "<div style=\"position:absolute;left:0px;top:0px;width:256px;height:256px;background-color:#ffffff;\"></div>"

// The border box of an element (word -1) or of the nth word under it, in
// document order.
struct BOX
{
  const char* id;
  int word;
  float x, y, width, height;
};

// The colour of page pixel (x, y).
struct PIXEL
{
  int x, y, r, g, b;
};

// The colour of an element's text: pixels of that colour inside its border
// box.
struct INK
{
  const char* id;
  int r, g, b;
};

struct PAGECASE
{
  const char* name;
  const char* body;
  std::vector<BOX> boxes;
  std::vector<PIXEL> pixels;
  // The words of the first box's element in order, or null.
  const char* words = nullptr;
  // Rules after the page's own, or null.
  const char* rules = nullptr;
};

void PrintTo(const PAGECASE& page, std::ostream* out)
{
  *out << page.name;
}

// Every page has a black view, black text and no body margin.
std::string Page(const char* body, const char* rules = nullptr)
{
  return std::string("<html><head><style>html { font-family: arial; background-color: #000000; color: #000000; }"
                     " body { margin: 0px; }") +
         (rules ? rules : "") + "</style></head><body>" + body + "</body></html>";
}

const PAGECASE PAGES[] = {
  // By the CSS table rules: a table of 240 with a cell of 100 gives its open
  // cell the 140 left, whatever it holds (its least, the block of 40, is
  // less); a 50% table in that cell is half of it, 70.
  {"half table in open cell",
   "<table id=\"t\" style=\"width:240px;background-color:#ffff00;\"><tr><td id=\"a\" style=\"width:100px;\">"
   "<div style=\"height:20px;\"></div></td><td id=\"b\" style=\"background-color:#00ffff;\"><table id=\"t2\" "
   "style=\"width:50%;background-color:#ff00ff;\"><tr><td id=\"c\"><div style=\"width:40px;height:20px;"
   "background-color:#ff0000;\"></div></td></tr></table></td></tr></table>",
   {{"t", -1, 0, 0, 240, 20}, {"a", -1, 0, 0, 100, 20}, {"b", -1, 100, 0, 140, 20}, {"t2", -1, 100, 0, 70, 20},
    {"c", -1, 100, 0, 70, 20}},
   {{120, 10, 255, 0, 0}, {160, 10, 255, 0, 255}, {200, 10, 0, 255, 255}, {245, 10, 0, 0, 0}},
   nullptr,
   " table { border-spacing: 0px; } td { padding: 0px; vertical-align: top; }"},
  // By the CSS table rules: a table of 150 in the open cell of a table of
  // 200 beside a cell of 100 is wider than the 100 left; the open column's
  // least is then 150, and the declared column (its least 0) gives way to
  // 50: a table that declares its width keeps it while its columns' least
  // widths fit.
  {"nested table wider than open cell",
   "<table id=\"t\" style=\"width:200px;background-color:#ffff00;\"><tr><td id=\"a\" style=\"width:100px;\">"
   "<div style=\"height:20px;\"></div></td><td id=\"b\" style=\"background-color:#00ffff;\"><table id=\"t2\" "
   "style=\"width:150px;background-color:#ff00ff;\"><tr><td id=\"c\"><div style=\"width:40px;height:20px;"
   "background-color:#ff0000;\"></div></td></tr></table></td></tr></table>",
   {{"t", -1, 0, 0, 200, 20}, {"a", -1, 0, 0, 50, 20}, {"b", -1, 50, 0, 150, 20}, {"t2", -1, 50, 0, 150, 20}},
   {{70, 10, 255, 0, 0}, {150, 10, 255, 0, 255}, {25, 10, 255, 255, 0}, {230, 10, 0, 0, 0}},
   nullptr,
   " table { border-spacing: 0px; } td { padding: 0px; vertical-align: top; }"},
  // Three words in runs around <b>, then a break and two more: two lines.
  // "enter" starts after "press " (5577 units), "to" after "enter " (4668 +
  // 569 more). The <b> keeps the regular face: its own weight is normal.
  {"lost text",
   "<div id=\"c\" style=\"background-color:#eeeeee;\">press <b id=\"k\" style=\"font-weight:normal;\">enter</b>"
   " to start<br/>second line</div>",
   {{"c", -1, 0, 0, 256, 36}, {"k", -1, 43.6f, 0, 36.5f, 18}, {"c", 2, 84.5f, 0, 13.3f, ANY}, {"c", 4, 0, 18, 51.6f, ANY}},
   {{200, 30, 238, 238, 238}, {200, 38, 0, 0, 0}},
   "press enter to start second line"},
  // A block without a width is as wide as the view, and so is the rule. The
  // rule is 1 px high (a browser: 2 px of inset border), and its margins of
  // 0.5em are read as 0.5 px in the dialect (a browser: 8), which moves it
  // and the block after it up.
  {"no width",
   "<div id=\"bar\" style=\"height:10px;background-color:#ff0000;\"></div><hr id=\"h\"/>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"bar", -1, 0, 0, 256, 10}, {"h", -1, 0, ANY, 256, 2}, {"n", -1, 0, ANY, 50, 10}},
   {{10, 5, 255, 0, 0}, {250, 5, 255, 0, 0}}},
  // Margins of 20 round one line of text; the block takes the view's width
  // in the dialect (a browser: 216).
  {"margins round text",
   "<div id=\"a\" style=\"margin:20px;background-color:#ffff80;\">hello world</div>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"a", -1, 20, 20, ANY, 18}, {"n", -1, 0, 58, 50, 10}},
   {{150, 28, 255, 255, 128}, {10, 62, 0, 255, 0}, {10, 10, 0, 0, 0}}},
  // A paragraph: its text is 18 high; its side margins are 17 in the dialect
  // (a browser: 16 above and below, none beside; without a doctype it drops
  // the top margin of the body's first paragraph).
  {"paragraph", "<p id=\"p\" style=\"background-color:#ffff80;\">hello</p>", {{"p", -1, ANY, 16, ANY, 18}}, {}},
  // Borders count in y as in x: 4 px all round after a plain block, 5 px
  // round an absolute block (moved into the view, white on the black view).
  {"top border",
   "<div id=\"a\" style=\"width:200px;height:20px;background-color:#ff8080;\"></div>"
   "<div id=\"b\" style=\"width:200px;height:20px;border:4px solid #ffffff;background-color:#8080ff;\"></div>"
   "<div id=\"c\" style=\"position:absolute;left:30px;top:100px;width:100px;height:40px;"
   "border:5px solid #ffffff;\"></div>",
   {{"a", -1, 0, 0, 200, 20}, {"b", -1, 0, 20, 208, 28}, {"c", -1, 30, 100, 110, 50}},
   {{100, 18, 255, 128, 128}, {100, 22, 255, 255, 255}, {100, 34, 128, 128, 255}, {100, 46, 255, 255, 255},
    {100, 50, 0, 0, 0}, {80, 102, 255, 255, 255}, {80, 120, 0, 0, 0}, {80, 147, 255, 255, 255},
    {80, 152, 0, 0, 0}}},
  // "the quick brown fox" fits 150 px (137.9), "jumps" would end at 185;
  // "jumps over the lazy" ends at 137.8, "dog" would end at 169.
  {"line break",
   "<div id=\"w\" style=\"width:150px;background-color:#eeeeee;\">the quick brown fox jumps over the lazy dog</div>",
   {{"w", -1, 0, 0, 150, 54}, {"w", 4, 0, 18, 42.7f, ANY}, {"w", 8, 0, 36, 26.7f, ANY}},
   {{100, 52, 238, 238, 238}},
   "the quick brown fox jumps over the lazy dog"},
  // A box that declares its width keeps it round a wider table, which
  // stands out of it. A percentage height in a box of no declared height
  // is of the nearest box that declares one (a browser without a doctype:
  // the view's 256), 25.6, the box as high as its block of 20 and that.
  {"declared width round a wide table",
   "<div id=\"o\" style=\"width:100px;height:30px;background-color:#ff0000;\"><table id=\"t\" style=\"width:150px;"
   "height:20px;border-spacing:0px;background-color:#ffff00;\"><tr><td style=\"padding:0px;\"></td></tr></table>"
   "</div><div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"o", -1, 0, 0, 100, 30}, {"t", -1, 0, 0, 150, 20}, {"n", -1, 0, 30, 50, 10}},
   {{125, 10, 255, 255, 0}, {50, 25, 255, 0, 0}, {125, 25, 0, 0, 0}, {10, 35, 0, 255, 0}}},
  {"percent height in open box",
   "<div id=\"o\" style=\"width:200px;background-color:#ff0000;\"><div id=\"f\" style=\"height:20px;\"></div>"
   "<div id=\"i\" style=\"width:100px;height:10%;background-color:#008000;\"></div></div>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"o", -1, 0, 0, 200, 45.6f}, {"i", -1, 0, 20, 100, 25.6f}, {"n", -1, 0, 45.6f, 50, 10}},
   {{150, 10, 255, 0, 0}, {50, 30, 0, 128, 0}, {150, 30, 255, 0, 0}, {10, 50, 0, 255, 0}, {150, 50, 0, 0, 0}}},
  // Half blue over white.
  {"alpha",
   "<div id=\"w\" style=\"width:200px;height:60px;background-color:#ffffff;\">"
   "<div id=\"a\" style=\"width:100px;height:30px;background-color:rgba(0,0,255,0.5);\"></div></div>",
   {{"a", -1, 0, 0, 100, 30}},
   {{50, 15, 127, 127, 255}, {150, 15, 255, 255, 255}, {50, 45, 255, 255, 255}}},
  // Rows share the table's height (the dialect has no cell spacing, so the
  // page sets none).
  {"table rows",
   "<table id=\"t\" style=\"width:300px;height:100px;border-spacing:0px;background-color:#eeeeee;\">"
   "<tr id=\"r1\"><td id=\"a\" style=\"background-color:#ccccff;\">a</td><td id=\"b\">b</td></tr>"
   "<tr id=\"r2\"><td id=\"c\" style=\"background-color:#ccccff;\">c</td><td id=\"d\">d</td></tr></table>",
   {{"t", -1, 0, 0, 300, 100},
    {"r1", -1, 0, 0, ANY, 50},
    {"r2", -1, 0, 50, ANY, 50},
    {"a", -1, 0, 0, 150, 50},
    {"b", -1, 150, 0, 150, 50},
    {"c", -1, 0, 50, 150, 50},
    {"d", -1, 150, 50, 150, 50}},
   {{100, 40, 204, 204, 255}, {100, 90, 204, 204, 255}, {200, 40, 238, 238, 238}}},
  // A cell over two rows, each row half the table.
  {"row span",
   "<table id=\"t\" style=\"width:200px;height:100px;border-spacing:0px;background-color:#eeeeee;\">"
   "<tr><td id=\"a\" style=\"background-color:#ccccff;\" rowspan=\"2\">a</td><td id=\"b\">b</td></tr>"
   "<tr><td id=\"d\" style=\"background-color:#ffcccc;\">d</td></tr></table>",
   {{"a", -1, 0, 0, 100, 100}, {"b", -1, 100, 0, 100, 50}, {"d", -1, 100, 50, 100, 50}},
   {{50, 90, 204, 204, 255}, {150, 90, 255, 204, 204}, {150, 40, 238, 238, 238}}},
  // A cell over three rows holding a block of 120: the rows of a line each
  // share the 66 past them alike, 40 each, the block after the table below.
  {"row span past its rows",
   "<table id=\"t\" style=\"width:200px;border-spacing:0px;background-color:#eeeeee;\"><tr id=\"r1\">"
   "<td id=\"a\" rowspan=\"3\" style=\"padding:0px;\"><div style=\"width:50px;height:120px;"
   "background-color:#ff0000;\"></div></td><td id=\"b\">b</td></tr><tr id=\"r2\"><td>c</td></tr>"
   "<tr id=\"r3\"><td>d</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"t", -1, 0, 0, 200, 120}, {"r1", -1, 0, 0, 200, 40}, {"r2", -1, 0, 40, 200, 40}, {"r3", -1, 0, 80, 200, 40},
    {"n", -1, 0, 120, 50, 10}},
   {{10, 115, 255, 0, 0}, {150, 115, 238, 238, 238}, {10, 125, 0, 255, 0}},
   nullptr,
   " td { padding: 0px; }"},
  // The top border alone.
  {"top border alone",
   "<div id=\"a\" style=\"width:200px;height:30px;border-top:6px solid #0000ff;background-color:#eeeeee;\"></div>",
   {{"a", -1, 0, 0, 200, 36}},
   {{100, 3, 0, 0, 255}, {100, 20, 238, 238, 238}, {100, 38, 0, 0, 0}}},
  // A paragraph of five lines, the <strong> (Bold, 6371 units) starting the
  // third: line 1 ends at 250.0 ("second" would end at 306.0), line 2 at
  // 220.6 ("strong" 269.5), line 3 at 221.4 ("words" 268.5), line 4 at
  // 248.1 ("the" 274.8).
  // The block after it starts below.
  {"paragraph that grows",
   "<p id=\"p\" style=\"margin:0px;background-color:#eeeeee;\">a paragraph long enough to need a second line at"
   " this width, with a <strong id=\"s\">strong</strong> part in the middle of the words and more words after it to"
   " fill the line.</p><div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"p", -1, 0, 0, 256, 90}, {"s", -1, 0, 36, 49.8f, 18}, {"p", 29, 0, 72, 22.2f, 18}, {"n", -1, 0, 90, 50, 10}},
   {{250, 85, 238, 238, 238}, {10, 95, 0, 255, 0}}},
  // A 40 px inline-block among words: the line is as high as it. The
  // dialect lines up the bottoms of a line's boxes, so the line is 40 (a
  // browser puts the block on the baseline: 44, the descent below it).
  {"inline block in text",
   "<div id=\"c\" style=\"width:200px;background-color:#eeeeee;\">text <div id=\"ib\" style=\"display:inline-block;"
   "width:40px;height:40px;background-color:#ff0000;\"></div> after</div>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"c", -1, 0, 0, 200, 40}, {"ib", -1, ANY, 0, 40, 40}, {"n", -1, 0, ANY, 50, 10}},
   {{190, 38, 238, 238, 238}, {10, 46, 0, 255, 0}}},
  // The run after <b> wraps word by word: "one two three four five six
  // seven" ends at 232.1 (29712 units, "five" in Bold), "eight" would end at
  // 271.3.
  {"run after element wraps",
   "<div id=\"c\" style=\"width:240px;background-color:#eeeeee;\">one two three four <b id=\"b\">five</b>"
   " six seven eight nine</div>",
   {{"c", -1, 0, 0, 240, 36}, {"c", 6, ANY, 0, 42.7f, 18}, {"c", 7, 0, 18, 34.7f, 18}, {"c", 8, 39.1f, 18, 30.3f, 18}},
   {},
   "one two three four five six seven eight nine"},
  // A long run after <b> (Bold "bold", 4322 units), in reading order: "of"
  // ends line 1 at 198.3, "words" would end at 245.4; "over" ends line 2 at
  // 196.5, "more" would end at 237.4 (the box is 225).
  {"long run after element",
   "<div id=\"c\" style=\"width:225px;background-color:#eeeeee;\">start <b id=\"b\">bold</b> then a long run of words"
   " that has to wrap over more than one line here</div>",
   {{"c", -1, 0, 0, 225, 54}, {"b", -1, 35.6f, 0, 33.8f, 18}, {"c", 7, 0, 18, 42.7f, 18}, {"c", 13, 0, 36, 36.5f, 18}},
   {},
   "start bold then a long run of words that has to wrap over more than one line here"},
  // The blank between two elements parts them: the Italic "two" after the
  // Bold "one " (4210 units).
  {"blank between elements",
   "<div id=\"c\" style=\"width:200px;\"><b id=\"a\">one</b> <i id=\"b\">two</i></div>",
   {{"a", -1, 0, 0, 28.4f, 18}, {"b", -1, 32.9f, 0, 24.9f, 18}},
   {}},
  // Line feeds and a tab between words are blanks: "line" after "first "
  // (3868 units), <b> after "first line of text " (13772), Bold "bold" 4322.
  {"line feeds and tabs",
   "<div id=\"c\" style=\"width:240px;\">first\nline of\ttext\n<b id=\"b\">bold</b>\nafter bold</div>",
   {{"c", 1, 30.2f, 0, 24.9f, 18}, {"b", -1, 107.6f, 0, 33.8f, 18}},
   {},
   "first line of text bold after bold"},
  // Liberation Sans has its bold and italic faces in the fonts folder; the
  // page's rule names the family for the root element, made before the
  // sheet was read, so the words are made before the family reaches it. Bold
  // "bold" is 4322 units (the regular 3872) after "plain " (4896). The
  // italic "l" at 64 px leans: 42 px above the baseline its stem spans x 9.2
  // to 14.8 (the regular one 4.3 to 9.9); the baseline is 58 down.
  {"bold and italic faces",
   "<div style=\"width:250px;\">plain <b id=\"b\">bold</b>"
   " and <span id=\"s\" style=\"font-weight:bold;\">bold</span></div>"
   "<div style=\"font-size:64px;width:60px;background-color:#ffffff;\">l</div>"
   "<div style=\"font-style:italic;font-size:64px;width:60px;background-color:#ffffff;\">l</div>",
   {{"b", -1, 38.3f, 0, 33.8f, 18}, {"s", -1, ANY, 0, 33.8f, 18}},
   {{7, 34, 0, 0, 0}, {12, 34, 255, 255, 255}, {7, 108, 255, 255, 255}, {12, 108, 0, 0, 0}},
   nullptr,
   " html { font-family: liberation sans; }"},
  // Capitals and wider blanks set on html, whose rule comes after its words
  // were made: "SPHINX" 59.6 wide, "OF" after it and a blank and the 10,
  // twice in the dialect (a word's right margin, which holds the spacing,
  // counts twice): 84.5 (a browser 74.0).
  {"transform and word spacing on html",
   "<div id=\"a\">sphinx of</div>",
   {{"a", -1, 0, 0, 256, 18}, {"a", 0, 0, 0, 59.6f, ANY}, {"a", 1, 84.5f, 0, ANY, ANY}},
   {},
   "SPHINX OF",
   " html { text-transform: uppercase; word-spacing: 10px; }"},
  // Two absolute boxes of the same z-index: both drawn.
  {"same z index",
   "<div id=\"a\" style=\"position:absolute;left:10px;top:10px;width:100px;height:50px;background-color:#ff0000;"
   "z-index:1;\"></div><div id=\"b\" style=\"position:absolute;left:130px;top:10px;width:100px;height:50px;"
   "background-color:#0000ff;z-index:1;\"></div>",
   {{"a", -1, 10, 10, 100, 50}, {"b", -1, 130, 10, 100, 50}},
   {{60, 35, 255, 0, 0}, {180, 35, 0, 0, 255}}},
  // "centred words" ends at 100.5; "that" would end at 131.6, past 130:
  // it starts line 2, "lines" line 3.
  {"word past edge",
   "<div id=\"w\" style=\"width:130px;background-color:#eeeeee;\">centred words that wrap onto lines</div>",
   {{"w", -1, 0, 0, 130, 54}, {"w", 2, 0, 18, 26.7f, 18}, {"w", 5, 0, 36, 32.9f, 18}},
   {{100, 50, 238, 238, 238}},
   "centred words that wrap onto lines"},
  // A span with side margins of 30 round "word" (4439 units): its border box
  // starts after "aa " (2847) and the margin. Yellow above the glyphs
  // (x-height 1082 units).
  {"inline side margins",
   "<div id=\"c\" style=\"width:250px;\">aa <span id=\"s\" style=\"margin-left:30px;margin-right:30px;"
   "background-color:#ffff00;\">word</span> bb</div>",
   {{"s", -1, 52.2f, 0, 34.7f, ANY}},
   {{60, 3, 255, 255, 0}, {70, 3, 255, 255, 0}}},
  // A cell that needs 50 in a table of 90: the rows take what their cells
  // need (50 and 18) and share the 22 left over in that proportion (16 and
  // 6, whole pixels). The dialect puts the block at the cell's top (a
  // browser centres it).
  {"cell taller than share",
   "<table id=\"t\" style=\"width:200px;height:90px;border-spacing:0px;background-color:#eeeeee;\">"
   "<tr id=\"r1\"><td id=\"a\"><div id=\"tall\" style=\"width:20px;height:50px;background-color:#ff0000;\"></div></td>"
   "<td id=\"b\">b</td></tr><tr id=\"r2\"><td id=\"c\">c</td><td id=\"d\">d</td></tr></table>",
   {{"t", -1, 0, 0, 200, 90}, {"r1", -1, 0, 0, 200, 66}, {"r2", -1, 0, 66, 200, 24}, {"tall", -1, 0, ANY, 20, 50},
    {"b", -1, 100, 0, 100, 66}, {"d", -1, 100, 66, 100, 24}},
   {{10, 30, 255, 0, 0}, {10, 62, 238, 238, 238}}},
  // An absolute child is placed from its parent's padding box, on both axes
  // alike: 20 + 10 + the margin of 5.
  {"absolute in padded parent",
   "<div id=\"p\" style=\"position:absolute;left:20px;top:20px;width:200px;height:150px;padding-left:15px;"
   "padding-top:15px;background-color:#eeeeee;\"><div id=\"a\" style=\"position:absolute;top:10px;left:10px;"
   "margin-left:5px;margin-top:5px;width:40px;height:40px;background-color:#ff0000;\"></div></div>",
   {{"a", -1, 35, 35, 40, 40}},
   {{37, 37, 255, 0, 0}, {73, 73, 255, 0, 0}, {33, 55, 238, 238, 238}, {55, 33, 238, 238, 238}}},
  // An absolute box takes no room in the flow: the words around it stay on
  // one line, "and" after "some words before it " (19578 units, 153 px) from
  // the padding of 20 and the border of 5: 178 in a browser, 179.3 with the
  // dialect's 0.86 % wider text; the absolute block stands where a block
  // would, under the line. (The dialect counts the padding in the
  // width and height: 310 x 130, the next block at 130; a browser: 330 x
  // 150.)
  {"absolute block inside a line",
   "<div id=\"h\" style=\"position:relative;width:300px;height:120px;padding-top:20px;padding-left:20px;"
   "border:5px solid #000000;background-color:#eeeeee;\">some words before it <div id=\"z\" style=\"position:absolute;"
   "width:40px;height:20px;background-color:#ff0000;\"></div> and after it</div>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"h", -1, 0, 0, 310, 130}, {"h", 4, 179.3f, 25, ANY, ANY}, {"h", 5, 210.7f, 25, ANY, ANY}, {"z", -1, 25, 43, 40, 20},
    {"n", -1, 0, 130, 50, 10}},
   {},
   "some words before it and after it"},
  // So too when a block follows and the words go into an anonymous block:
  // "and" after "some words " (11609 units), the block under the line. The
  // absolute block stands where a block would: under the line.
  {"absolute block inside a line before a block",
   "<div id=\"h\" style=\"width:300px;\">some words <div id=\"z\" style=\"position:absolute;width:40px;"
   "height:20px;\"></div> and after it<div id=\"b\" style=\"height:10px;background-color:#00ff00;\"></div></div>",
   {{"h", 2, 90.7f, 0, ANY, ANY}, {"z", -1, 0, 18, 40, 20}, {"b", -1, 0, 18, 300, 10}},
   {},
   "some words and after it"},
  // An absolute block with offsets between words after a block: the words
  // stay on one line under the block, "and" after "some words " (91.5 with
  // the dialect's wider text); the offsets count from the box.
  {"absolute block with offsets inside a line after a block",
   "<div id=\"h\" style=\"position:relative;width:300px;\"><div id=\"b\" style=\"height:10px;"
   "background-color:#00ff00;\"></div>some words <div id=\"z\" style=\"position:absolute;top:0px;left:100px;"
   "width:40px;height:20px;background-color:#ff0000;\"></div> and after it</div>",
   {{"h", 2, 91.5f, 10, ANY, ANY}, {"z", -1, 100, 0, 40, 20}, {"b", -1, 0, 0, 300, 10}},
   {{110, 5, 255, 0, 0}},
   "some words and after it"},
  // An absolute span between two words of the wrapped paragraph of "line
  // break" leaves its lines as they were.
  {"absolute span in a wrapped line",
   "<div id=\"w\" style=\"width:150px;background-color:#eeeeee;\">the quick brown fox <span id=\"s\" "
   "style=\"position:absolute;\">x</span> jumps over the lazy dog</div>",
   {{"w", -1, 0, 0, 150, 54}, {"w", 5, 0, 18, 42.7f, ANY}, {"w", 9, 0, 36, 26.7f, ANY}},
   {}},
  // A row is as wide as its table.
  {"row background",
   "<table id=\"t\" style=\"width:200px;height:60px;border-spacing:0px;\"><tr id=\"r1\" "
   "style=\"background-color:#ffff00;\"><td id=\"a\">a</td><td id=\"b\">b</td></tr></table>",
   {{"r1", -1, 0, 0, 200, 60}},
   {{180, 30, 255, 255, 0}, {80, 30, 255, 255, 0}}},
  // Pictures with a style attribute keep their src: the first square of the
  // palette (16 px of 64, colour (236, 188, 150)) at the top left of each,
  // its third square (70, 40, 110) 32 to 47 across the second. The first
  // keeps the picture's width in the dialect (a browser: 48, its ratio).
  {"picture with style",
   "<img id=\"i1\" src=\"palette.png\" style=\"display:block;height:48px;\"/>"
   "<img id=\"i2\" src=\"palette.png\" style=\"display:block;width:64px;height:16px;\"/>",
   {{"i1", -1, 0, 0, ANY, 48}, {"i2", -1, 0, 48, 64, 16}},
   {{4, 4, 236, 188, 150}, {8, 49, 236, 188, 150}, {40, 49, 70, 40, 110}}},

  // Tables that grow and hold their cells; their cells have no padding and
  // the tables no spacing. Open columns share what is left equally (a
  // browser sizes them by their content).
  // Rows that need more than the declared 40 (80 and 18) make the table as
  // high as they are, after every frame; the block after it starts below.
  {"table outgrows height",
   "<table id=\"t\" style=\"width:200px;height:40px;background-color:#ffff00;\"><tr id=\"r1\"><td id=\"a\">"
   "<div id=\"tall\" style=\"width:20px;height:80px;background-color:#ff0000;\"></div></td></tr>"
   "<tr id=\"r2\"><td id=\"c\">c</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"t", -1, 0, 0, 200, 98}, {"r1", -1, 0, 0, 200, 80}, {"r2", -1, 0, 80, 200, 18}, {"n", -1, 0, 98, 50, 10}},
   {{10, 50, 255, 0, 0}, {100, 90, 255, 255, 0}, {10, 103, 0, 255, 0}, {100, 103, 0, 0, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // Seven lines of words in the first table (the longest ends at 194.8);
  // the second table's 40 comes from a rule and its cell needs 80.
  {"tables outgrow heights",
   "<table id=\"t\" style=\"width:200px;height:40px;background-color:#ffff00;\"><tr id=\"r1\"><td id=\"a\">one two"
   " three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen"
   " nineteen twenty twentyone twentytwo twentythree twentyfour</td></tr><tr id=\"r2\"><td id=\"c\">c</td></tr>"
   "</table><div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>"
   "<table id=\"t2\" style=\"width:200px;background-color:#ffff00;\"><tr id=\"s1\"><td id=\"sa\">"
   "<div id=\"tall\" style=\"width:20px;height:80px;background-color:#ff0000;\"></div></td></tr></table>"
   "<div id=\"n2\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"t", -1, 0, 0, 200, 144}, {"a", 6, 0, 18, 42.7f, 18}, {"r2", -1, 0, 126, 200, 18}, {"n", -1, 0, 144, 50, 10},
    {"t2", -1, 0, 154, 200, 80}, {"n2", -1, 0, 234, 50, 10}},
   {{10, 149, 0, 255, 0}, {100, 200, 255, 255, 0}, {10, 238, 0, 255, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; } #t2 { height: 40px; }"},
  // Columns declared 100 and 200: the sentence wraps at 100 in six lines
  // ("words in the" ends at 86.3, "first" would end at 116.5; "wrap at
  // one" 83.6, "hundred" 146.3; "hundred pixels" 104.1).
  {"cell text wraps at its column",
   "<table id=\"t\" style=\"width:300px;\"><tr id=\"r1\"><td id=\"a\" style=\"width:100px;\">a</td>"
   "<td id=\"b\" style=\"width:200px;\">b</td></tr><tr id=\"r2\"><td id=\"c\">words in the first column that"
   " should wrap at one hundred pixels</td><td id=\"d\" style=\"background-color:#ffff00;\">d</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"c", -1, 0, 18, 100, 108}, {"c", 3, 0, 36, 25.8f, 18}, {"c", 10, 0, 90, 58.7f, 18},
    {"d", -1, 100, 18, 200, 108}, {"b", -1, 100, 0, 200, 18}, {"n", -1, 0, 126, 50, 10}},
   {{150, 120, 255, 255, 0}, {10, 130, 0, 255, 0}},
   "words in the first column that should wrap at one hundred pixels",
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // Two columns of 200: "head" centred in the first, "mid" in the second,
  // "right" ending at 400. The dialect aligns a line by its advance, which
  // counts a blank before its first word too (a browser: none) and the
  // words 0.86 % wider: "head" (35.9 + 4.4) starts at 79.8 (a browser: 82.2),
  // "mid" (26.0 + 4.4) at 284.8 (287.1), "right" (31.4 + 4.4) at 364.2
  // (368.9). A bold "head" would start 0.9 further left.
  {"cell text aligned in its cell",
   "<table id=\"t\" style=\"width:400px;\"><tr id=\"r\"><th id=\"h\">head</th><td id=\"c\" style=\"text-align:center;\">"
   "mid</td></tr><tr id=\"r2\"><td id=\"l\">left</td><td id=\"rt\" style=\"text-align:right;\">right</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"h", 0, 79.4f, 0, ANY, 18}, {"c", 0, 284.8f, 0, 25.8f, 18}, {"rt", 0, 364.2f, 18, 31.1f, 18},
    {"n", -1, 0, 36, 50, 10}},
   {},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // Blocks in a cell stack as in any block.
  {"blocks in cell",
   "<table id=\"t\" style=\"width:300px;\"><tr id=\"r\"><td id=\"c\"><div id=\"a\" style=\"background-color:#ffff00;\">"
   "one</div><div id=\"b\" style=\"background-color:#00ffff;\">two</div></td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"t", -1, 0, 0, 300, 36}, {"a", -1, 0, 0, 300, 18}, {"b", -1, 0, 18, 300, 18}, {"n", -1, 0, 36, 50, 10}},
   {{200, 9, 255, 255, 0}, {200, 27, 0, 255, 255}, {10, 40, 0, 255, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // A caption above the rows, its words centred in the table's 200 as a
  // block's are (the advance 82.4 with the blanks, as above: "my" at 58.8, a
  // browser 61.3).
  {"caption above rows",
   "<table id=\"t\" style=\"width:200px;\"><caption id=\"cap\">my caption</caption><tr id=\"r\"><td id=\"c\">cell"
   " text</td></tr></table><div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"cap", -1, 0, 0, 200, 18}, {"cap", 0, 58.8f, 0, 21.3f, 18}, {"cap", 1, 84.7f, 0, 51.6f, 18},
    {"r", -1, 0, 18, 200, 18}, {"c", 0, 0, 18, 24.0f, 18}, {"t", -1, 0, 0, 200, 36}, {"n", -1, 0, 36, 50, 10}},
   {},
   "my caption",
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // Cells of 150 and 100 in a table of 200 give way to it, as in "cells
  // wider than table": 119 and 81; its caption's words are centred in 200
  // ("my" at 58.8 with the blanks, a browser 61.2).
  {"caption of a widened table",
   "<table id=\"t\" style=\"width:200px;\"><caption id=\"cap\">my caption</caption><tr id=\"r\"><td id=\"a\" "
   "style=\"width:150px;\">one</td><td id=\"b\" style=\"width:100px;\">two</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"cap", -1, 0, 0, 200, 18}, {"cap", 0, 58.8f, 0, 21.3f, 18}, {"b", -1, 119, 18, 81, 18},
    {"t", -1, 0, 0, 200, 36}, {"n", -1, 0, 36, 50, 10}},
   {},
   "my caption",
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // A table of 50 whose cells declare 80 and 90 ("p" and "q", 9 each at
  // least) keeps its 50, its cells giving way by what each has above its
  // least: 24 and 26. In a bordered cell (50 and both borders) beside one of
  // 30 in a table of 100, the bordered cell takes the 70 left.
  {"table in a bordered cell keeps its width",
   "<table id=\"t\" style=\"width:100px;background-color:#ffff00;\"><tr id=\"r\"><td id=\"x\" style=\"width:30px;"
   "\">x</td><td id=\"y\" style=\"border:2px solid #ff0000;\"><table id=\"t2\" style=\"width:50px;\"><tr>"
   "<td id=\"p\" style=\"width:80px;background-color:#0000ff;\">p</td><td id=\"q\" style=\"width:90px;"
   "background-color:#00ffff;\">q</td></tr></table></td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"t", -1, 0, 0, 100, 22}, {"x", -1, 0, 0, 30, 22}, {"y", -1, 30, 0, 70, 22}, {"t2", -1, 32, 2, 50, 18},
    {"p", -1, 32, 2, 24, 18}, {"q", -1, 56, 2, 26, 18}, {"n", -1, 0, 22, 50, 10}},
   {{31, 10, 255, 0, 0}, {99, 10, 255, 0, 0}, {50, 10, 0, 0, 255}, {78, 10, 0, 255, 255}, {90, 10, 255, 255, 0},
    {10, 26, 0, 255, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // Cells of 8 px borders: each border box is its column, the row as high
  // as a line and both borders.
  {"cell borders inside table",
   "<div id=\"w\" style=\"width:300px;height:20px;background-color:#0000ff;\"></div><table id=\"t\" "
   "style=\"width:300px;\"><tr id=\"r\"><td id=\"a\" style=\"border:8px solid #00ff00;\">one</td><td id=\"b\" "
   "style=\"border:8px solid #ff0000;\">two</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"a", -1, 0, 20, 150, 34}, {"b", -1, 150, 20, 150, 34}, {"a", 0, 8, 28, 26.7f, 18}, {"b", 0, 158, 28, 24.9f, 18},
    {"t", -1, 0, 20, 300, 34}, {"n", -1, 0, 54, 50, 10}},
   {{4, 30, 0, 255, 0}, {146, 30, 0, 255, 0}, {154, 30, 255, 0, 0}, {100, 50, 0, 255, 0}, {200, 50, 255, 0, 0},
    {100, 16, 0, 0, 255}, {100, 58, 0, 0, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // The cell after one of two columns is the third, its 60 declared.
  {"cell after colspan",
   "<table id=\"t\" style=\"width:300px;\"><tr id=\"r1\"><td id=\"a\" colspan=\"2\" style=\"background-color:#ffff00;\">"
   "a</td><td id=\"b\" style=\"width:60px;background-color:#00ffff;\">b</td></tr><tr id=\"r2\"><td id=\"c\">c</td>"
   "<td id=\"d\" style=\"background-color:#ff00ff;\">d</td><td id=\"e\">e</td></tr></table>",
   {{"a", -1, 0, 0, 240, 18}, {"b", -1, 240, 0, 60, 18}, {"c", -1, 0, 18, 120, 18}, {"d", -1, 120, 18, 120, 18},
    {"e", -1, 240, 18, 60, 18}},
   {{230, 9, 255, 255, 0}, {250, 9, 0, 255, 255}, {125, 27, 255, 0, 255}, {235, 27, 255, 0, 255}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // Declared cell widths past the table's give way to it while their least
  // widths fit (CSS auto table layout: a declared width is no least width):
  // 100 + 2 px of borders each, by what each has above its least ("one" and
  // "two" and the borders), the table keeps its 200.
  {"cells wider than table with borders",
   "<table id=\"t\" style=\"width:200px;\"><tr id=\"r\"><td id=\"a\" style=\"width:100px;border:1px solid #ff0000;"
   "background-color:#ffff00;\">one</td><td id=\"b\" style=\"width:100px;border:1px solid #0000ff;"
   "background-color:#00ffff;\">two</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"t", -1, 0, 0, 200, 20}, {"a", -1, 0, 0, 100, 20}, {"b", -1, 100, 0, 100, 20}, {"n", -1, 0, 20, 50, 10}},
   {{0, 10, 255, 0, 0}, {90, 10, 255, 255, 0}, {100, 10, 0, 0, 255}, {190, 10, 0, 255, 255}, {10, 25, 0, 255, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // Without borders: 150 and 100 in 200 give way to 26.9 + 123.1 x 0.747
  // and 25.1 + 74.9 x 0.747 ("one" and "two" at least, 0.747 the part of
  // what they have above that which 200 leaves them): 119 and 81; the cells
  // of the next row take the same columns.
  {"cells wider than table",
   "<table id=\"t\" style=\"width:200px;\"><tr id=\"r\"><td id=\"a\" style=\"width:150px;"
   "background-color:#ffff00;\">one</td><td id=\"b\" style=\"width:100px;background-color:#00ffff;\">two</td></tr>"
   "<tr id=\"r2\"><td id=\"c\">c</td><td id=\"d\" style=\"background-color:#ff00ff;\">d</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"t", -1, 0, 0, 200, 36}, {"a", -1, 0, 0, 119, 18}, {"b", -1, 119, 0, 81, 18}, {"c", -1, 0, 18, 119, 18},
    {"d", -1, 119, 18, 81, 18}, {"n", -1, 0, 36, 50, 10}},
   {{110, 9, 255, 255, 0}, {140, 9, 0, 255, 255}, {190, 9, 0, 255, 255}, {190, 27, 255, 0, 255}, {230, 9, 0, 0, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // Cells of 300 and 200, past the view's edge, in a table of 200 give way
  // to it as above: 117 and 83; the cells of the next row take the same
  // columns, the table as high as its rows.
  {"cells wider than the view",
   "<table id=\"t\" style=\"width:200px;background-color:#ffff00;\"><tr id=\"r\"><td id=\"a\" style=\"width:300px;"
   "\">one</td><td id=\"b\" style=\"width:200px;\">two</td></tr><tr id=\"r2\"><td id=\"c\">c</td><td id=\"d\">d</td>"
   "</tr></table><div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"a", -1, 0, 0, 117, 18}, {"b", -1, 117, 0, 83, 18}, {"c", -1, 0, 18, 117, 18}, {"d", -1, 117, 18, 83, 18},
    {"t", -1, 0, 0, 200, 36}, {"n", -1, 0, 36, 50, 10}},
   {{150, 30, 255, 255, 0}, {10, 40, 0, 255, 0}, {230, 30, 0, 0, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // A clipping table whose cells fit is as high as its rows.
  {"clipping table as high as its rows",
   "<table id=\"t\" style=\"width:200px;overflow:hidden;background-color:#ffff00;\"><tr id=\"r\"><td id=\"a\">"
   "one</td><td id=\"b\">two</td></tr><tr id=\"r2\"><td id=\"c\">c</td><td id=\"d\">d</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"t", -1, 0, 0, 200, 36}, {"b", -1, 100, 0, 100, 18}, {"d", -1, 100, 18, 100, 18}, {"n", -1, 0, 36, 50, 10}},
   {{190, 30, 255, 255, 0}, {10, 40, 0, 255, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // A declared row height is a least height: the row of 20 holding a block
  // of 50 is 50 high, the next row below it.
  {"row outgrows its declared height",
   "<table id=\"t\" style=\"width:240px;background-color:#ffff00;\"><tr id=\"r1\" style=\"height:20px;\"><td id=\"a\">"
   "<div id=\"b\" style=\"height:50px;width:40px;background-color:#ff0000;\"></div></td></tr><tr id=\"r2\">"
   "<td id=\"c\">alpha beta</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"t", -1, 0, 0, 240, 68}, {"r1", -1, 0, 0, 240, 50}, {"r2", -1, 0, 50, 240, 18}, {"b", -1, 0, 0, 40, 50},
    {"c", -1, 0, 50, 240, 18}, {"n", -1, 0, 68, 50, 10}},
   {{20, 45, 255, 0, 0}, {200, 45, 255, 255, 0}, {10, 72, 0, 255, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // In a table of 100 the row of 20 holding a block of 50 is 50 high, the
  // other row takes what is left.
  {"row outgrows its declared height in a table of declared height",
   "<table id=\"t\" style=\"width:240px;height:100px;background-color:#ffff00;\"><tr id=\"r1\" style=\"height:20px;\">"
   "<td id=\"a\"><div id=\"b\" style=\"height:50px;width:40px;background-color:#ff0000;\"></div></td></tr>"
   "<tr id=\"r2\"><td id=\"c\">alpha beta</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"t", -1, 0, 0, 240, 100}, {"r1", -1, 0, 0, 240, 50}, {"r2", -1, 0, 50, 240, 50}, {"n", -1, 0, 100, 50, 10}},
   {{20, 45, 255, 0, 0}, {200, 95, 255, 255, 0}, {10, 104, 0, 255, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // A cell declaring 10 under a row holding a block of 50: rows 50 and 18.
  {"declared cell height beside a block",
   "<table id=\"t\" style=\"width:240px;background-color:#ffff00;\"><tr id=\"r1\"><td id=\"a\"><div id=\"b\" "
   "style=\"height:50px;width:40px;background-color:#ff0000;\"></div></td></tr><tr id=\"r2\"><td id=\"c\" "
   "style=\"height:10px;\">alpha beta</td></tr></table>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"t", -1, 0, 0, 240, 68}, {"r1", -1, 0, 0, 240, 50}, {"r2", -1, 0, 50, 240, 18}, {"c", -1, 0, 50, 240, 18},
    {"n", -1, 0, 68, 50, 10}},
   {{20, 45, 255, 0, 0}, {200, 45, 255, 255, 0}, {10, 72, 0, 255, 0}},
   nullptr,
   " table { border-spacing: 0px; } td, th { padding: 0px; }"},
  // An absolute picture without offsets keeps its place in the line: inside
  // the bordered box, not over the block above it.
  {"absolute picture at its place",
   "<div id=\"top\" style=\"height:30px;background-color:#0000ff;\"></div><div id=\"d\" style=\"width:96px;"
   "height:15px;border:3px solid #ffa500;\"><img id=\"i\" src=\"bullet2.png\" style=\"position:absolute;\"/></div>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"top", -1, 0, 0, 256, 30}, {"d", -1, 0, 30, 102, 21}, {"i", -1, 3, 33, 32, 32}, {"n", -1, 0, 51, 50, 10}},
   {{19, 17, 0, 0, 255}, {10, 28, 0, 0, 255}}},
};

// Values of 0 that a page says, faces that nest, pictures as drawn.
const PAGECASE SAID_VALUES[] = {
  // A bar of width 0 on a 304 px back: nothing red, the back's grey through.
  {"bar width zero",
   "<div id=\"back\" style=\"position:absolute;left:18px;top:20px;width:304px;height:12px;"
   "background-color:#202020;\"></div><div id=\"life\" style=\"position:absolute;left:20px;top:22px;width:0px;"
   "height:8px;background-color:#ff0000;\"></div>",
   {{"life", -1, 20, 22, 0, 8}},
   {{21, 26, 32, 32, 32}, {150, 26, 32, 32, 32}, {250, 26, 32, 32, 32}}},
  // Each element's weight and slant come from its parent unless it says
  // its own. Bold Italic "bold " is 4891 units, "bold italic " 10127, both
  // as in Bold; the Regular "normal" 6260 (Bold 6828). The Bold Italic "l"
  // at 64 px, 42 px above its baseline (58 down the line from y 46), spans
  // x 9.2 to 18.0 (Bold 4.5 to 13.3, Italic 9.2 to 14.8).
  {"faces nested",
   "<div id=\"a\"><b id=\"b\"><i id=\"bi\">bold italic</i></b> <span id=\"w\" style=\"font-weight:bold;"
   "font-style:italic;\">both here</span></div><div id=\"c\" style=\"font-weight:bold;\">bold <span id=\"nw\" "
   "style=\"font-weight:normal;\">normal</span></div><div id=\"n\" style=\"width:50px;height:10px;"
   "background-color:#00ff00;\"></div><div style=\"font-size:64px;width:60px;background-color:#ffffff;\"><b><i>l"
   "</i></b></div>",
   {{"bi", 0, 0, 0, 33.8f, 18}, {"bi", 1, 38.2f, 0, 36.5f, 18}, {"w", -1, 79.1f, 0, 72.9f, 18},
    {"nw", -1, 38.2f, 18, 48.9f, 18}},
   {{7, 62, 255, 255, 255}, {12, 62, 0, 0, 0}, {16, 62, 0, 0, 0}, {20, 62, 255, 255, 255}},
   nullptr,
   " html { font-family: liberation sans; }"},
  // The family the page names, arial, is arial.ttf's: the Liberation Sans
  // files beside it give its bold and italic faces. Bold "bold words" is
  // 10922 units, "bold words " 11491; Italic "italic words" 10129. The
  // Italic "l" at 64 px leans as in "bold and italic faces" (line from y 28).
  {"faces of the family arial",
   "<div id=\"a\"><b id=\"b\">bold words</b> <i id=\"i\">italic words</i></div><div id=\"n\" "
   "style=\"width:50px;height:10px;background-color:#00ff00;\"></div><div style=\"font-size:64px;width:60px;"
   "background-color:#ffffff;\"><i>l</i></div>",
   {{"b", -1, 0, 0, 85.3f, 18}, {"i", -1, 89.8f, 0, 79.1f, 18}},
   {{7, 44, 255, 255, 255}, {12, 44, 0, 0, 0}}},
  // Sprite cells drawn with their own alpha: opaque blue and grey stay so.
  // A picture over an opaque colour leaves the box opaque: red at alpha 64
  // over blue is (64, 0, 191); the opaque red half is red.
  {"pictures over the page",
   "<div id=\"a\" style=\"position:absolute;left:20px;top:100px;width:80px;height:80px;"
   "background:sprite(sheetb.png,2,1,2);\"></div><div id=\"g\" style=\"position:absolute;left:120px;top:100px;"
   "width:80px;height:80px;background:sprite(sheetg.png,2,1,2);\"></div><div id=\"h\" style=\"position:absolute;"
   "left:20px;top:20px;width:100px;height:50px;background:url(half.png);background-size:100px 50px;"
   "background-color:rgb(0,0,255);\"></div>",
   {{"h", -1, 20, 20, 100, 50}},
   {{60, 140, 0, 0, 255}, {160, 140, 128, 128, 128}, {35, 45, 255, 0, 0}, {105, 45, 64, 0, 191}}},
  // A picture is blended by its texel's alpha times its opacity over white:
  // the opaque black texel at 0.8 is 255 x 0.2 = 51, the blue one of alpha
  // 128 at 0.8 leaves 255 x (1 - 0.502 x 0.8) = 153 of red and green; the
  // opaque red at 0.6 leaves 102, red of alpha 64 at 0.6 leaves 217; blue at
  // 0.5 leaves 127. Over its green at 0.5 the picture's black texel leaves
  // 127, the transparent one shows green at 0.5, and white of alpha 128 over
  // the green, (128, 255, 128), at 0.5 gives (191, 255, 191); a picture
  // element at 0.5 is blended alike.
  {"pictures with opacity",
   WHITE_VIEW "<div id=\"a\" style=\"position:absolute;left:20px;top:20px;width:100px;height:100px;"
   "background:url(quad-half-alpha.png);background-size:100px 100px;opacity:0.8;\"></div><div id=\"b\" "
   "style=\"position:absolute;left:130px;top:20px;width:100px;height:50px;background:url(half.png);"
   "background-size:100px 50px;opacity:0.6;\"></div><div id=\"c\" style=\"position:absolute;left:20px;top:140px;"
   "width:80px;height:80px;background-color:rgb(0,0,255);opacity:0.5;\"></div><div id=\"d\" "
   "style=\"position:absolute;left:130px;top:100px;width:100px;height:100px;background:url(quad-half-alpha.png);"
   "background-size:100px 100px;background-color:rgb(0,255,0);opacity:0.5;\"></div><img id=\"i\" "
   "src=\"quad-half-alpha.png\" style=\"position:absolute;left:130px;top:210px;width:40px;height:40px;"
   "opacity:0.5;\"/>",
   {{"a", -1, 20, 20, 100, 100}},
   {{45, 45, 51, 51, 51}, {95, 45, 255, 255, 255}, {95, 95, 153, 153, 255}, {155, 45, 255, 102, 102},
    {205, 45, 255, 217, 217}, {60, 180, 127, 127, 255}, {155, 125, 127, 127, 127}, {205, 125, 127, 255, 127},
    {155, 175, 191, 255, 191}, {140, 220, 127, 127, 127}, {160, 220, 255, 255, 255}}},
  // One picture in two boxes over their own colours: the transparent texel
  // shows red in the first, green in the second; white of alpha 128 over
  // them leaves half of each.
  {"one picture over two colours",
   WHITE_VIEW "<div id=\"a\" style=\"position:absolute;left:20px;top:20px;width:100px;height:100px;"
   "background:url(quad-half-alpha.png);background-size:100px 100px;background-color:rgb(255,0,0);\"></div>"
   "<div id=\"b\" style=\"position:absolute;left:130px;top:20px;width:100px;height:100px;"
   "background:url(quad-half-alpha.png);background-size:100px 100px;background-color:rgb(0,255,0);\"></div>",
   {{"b", -1, 130, 20, 100, 100}},
   {{95, 45, 255, 0, 0}, {205, 45, 0, 255, 0}, {45, 45, 0, 0, 0}, {155, 45, 0, 0, 0}, {45, 95, 255, 128, 128},
    {155, 95, 128, 255, 128}}},
  // One picture in two boxes, only the first at opacity 0.5: its black
  // texel 127 over white, the second's black.
  {"one picture at two opacities",
   WHITE_VIEW "<div id=\"a\" style=\"position:absolute;left:20px;top:20px;width:100px;height:100px;"
   "background:url(quad-half-alpha.png);background-size:100px 100px;opacity:0.5;\"></div><div id=\"b\" "
   "style=\"position:absolute;left:130px;top:20px;width:100px;height:100px;background:url(quad-half-alpha.png);"
   "background-size:100px 100px;\"></div>",
   {{"b", -1, 130, 20, 100, 100}},
   {{45, 45, 127, 127, 127}, {155, 45, 0, 0, 0}, {205, 45, 255, 255, 255}, {205, 95, 127, 127, 255}}},
  // "top: 0px; left: 0px" from a rule places the box as the style attribute
  // does: at its holder's corner.
  {"absolute top zero from a rule",
   "<div id=\"w\" style=\"position:relative;width:300px;\"><div id=\"t\" style=\"height:100px;"
   "background-color:#eeeeee;\">first block</div><div id=\"r1\" style=\"position:absolute;top:0px;left:0px;"
   "width:40px;height:40px;background-color:#ff0000;\"></div></div><div id=\"w2\" style=\"position:relative;"
   "width:300px;\"><div id=\"t2\" style=\"height:100px;background-color:#dddddd;\">second block</div>"
   "<div id=\"r2\"></div><div id=\"r3\" style=\"position:absolute;top:0px;left:100px;width:40px;height:40px;"
   "background-color:#00ff00;\"></div><div id=\"r4\" style=\"position:absolute;top:1px;left:0px;"
   "margin-left:200px;width:40px;height:40px;background-color:#ffff00;\"></div></div>",
   {{"r1", -1, 0, 0, 40, 40}, {"r2", -1, 0, 100, 40, 40}, {"r3", -1, 100, 100, 40, 40},
    {"r4", -1, 200, 101, 40, 40}},
   {{20, 120, 0, 0, 255}, {20, 220, 0, 0, 0}, {120, 120, 0, 255, 0}, {220, 120, 255, 255, 0}},
   nullptr,
   " #r2 { position: absolute; top: 0px; left: 0px; width: 40px; height: 40px; background-color: #0000ff; }"},
};

// A page file of the test data's "pages" folder, its boxes and colours as a
// browser gives them (within 1.5 px).
struct PAGEFILECASE
{
  const char* name;
  const char* file;
  std::vector<BOX> boxes;
  std::vector<PIXEL> pixels;
  // System font files the fonts folder gets, and the width the page is laid
  // out in (0: the view's; the pixels are then those of the view).
  std::vector<std::string> fonts = {};
  int width = 0;
  std::vector<INK> inks = {};
  // A text of the file and the one it is replaced by (the same rule written
  // for another element), or nulls.
  const char* from = nullptr;
  const char* to = nullptr;
};

void PrintTo(const PAGEFILECASE& page, std::ostream* out)
{
  *out << page.file;
}

// The rows of a 200 px table (a cell spanning both, "one" and "two") share
// the 100 that the spanning cell needs, whether it holds a block of 100,
// the rows declare 30 each or the cell declares its height.
const std::vector<BOX> SPANNED_BOXES = {
  {"t", -1, 0, 0, 200, 100}, {"r1", -1, 0, 0, 200, 50}, {"r2", -1, 0, 50, 200, 50}, {"a", -1, 0, 0, 100, 100},
  {"b", -1, 100, 0, 100, 50}, {"c", -1, 100, 50, 100, 50}, {"n", -1, 0, 100, 50, 10}};
const std::vector<PIXEL> SPANNED_PIXELS = {
  {50, 95, 255, 0, 0}, {150, 45, 255, 255, 0}, {150, 95, 255, 255, 0}, {10, 105, 0, 255, 0}};

// DejaVu Sans's four faces (fonts-dejavu-core), the oblique ones first in
// the folder's name order.
const std::vector<std::string> DEJAVU_SANS = {
  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
  "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
  "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"};

// Inherited values on html, Chromium's boxes: a, b and c of "sphinx of black
// quartz judge my vow" in red; a line of 30 centred, b one line past its
// width; three paragraphs of two DejaVu Sans lines, one under the other
// (Chromium's lines are 19, its ascent and descent each rounded: 38 high at
// y 0, 38 and 76; the dialect's 18, the face's line truncated).
const std::vector<BOX> COLOUR_BOXES = {{"a", -1, 0, 0, 640, 18}, {"b", -1, 0, 18, 150, 72}, {"c", -1, 0, 90, 300, 18}};
const std::vector<INK> RED_INKS = {{"a", 255, 0, 0}, {"b", 255, 0, 0}, {"s", 255, 0, 0}};
const std::vector<BOX> LINE_BOXES = {{"a", -1, 0, 0, 640, 30}, {"a", 0, 188.2f, 6, ANY, ANY}, {"b", -1, 0, 30, 150, 30},
                                     {"b", 0, 0, 36, ANY, ANY}};
const std::vector<BOX> FAMILY_BOXES = {{"q0", -1, 0, 0, 640, 36}, {"q1", -1, 0, 36, 640, 36}, {"q2", -1, 0, 72, 640, 36}};
// A canvas of one colour, round and under the body's box.
const std::vector<PIXEL> NAVY_CANVAS = {{2, 2, 0, 0, 128}, {100, 100, 0, 0, 128}, {250, 250, 0, 0, 128},
                                        {250, 30, 0, 0, 128}};
const std::vector<PIXEL> GREEN_CANVAS = {{2, 2, 0, 255, 0}, {100, 100, 0, 255, 0}, {250, 250, 0, 255, 0},
                                         {250, 30, 0, 255, 0}};

const PAGEFILECASE PAGE_FILES[] = {
  {"rowspan content taller than rows", "rowspan-content-taller-than-rows.html", SPANNED_BOXES, SPANNED_PIXELS},
  {"rowspan over declared row heights", "rowspan-declared-row-heights.html", SPANNED_BOXES, SPANNED_PIXELS},
  {"rowspan cell of declared height", "rowspan-cell-declared-height.html", SPANNED_BOXES, SPANNED_PIXELS},
  // Cells of 400 and 300 in a table of 300 stand side by side past the view.
  {"table cells wider than page",
   "table-cells-wider-than-page.html",
   {{"a", -1, 0, 0, 400, 20}, {"b", -1, 400, 0, 300, 20}, {"r", -1, 0, 0, ANY, 20}, {"t", -1, 0, 0, ANY, 20},
    {"n", -1, 0, 20, 50, 10}},
   {{100, 10, 255, 0, 0}, {250, 10, 255, 0, 0}, {10, 25, 0, 255, 0}}},
  // Cells of 150 and 120 in a clipping table of 200.
  {"table overflow hidden cells",
   "table-overflow-hidden-cells-piled.html",
   {{"a", -1, 0, 0, 150, 20}, {"b", -1, 150, 0, 120, 20}, {"t", -1, 0, 0, ANY, 20}, {"n", -1, 0, 20, 50, 10}},
   {{100, 10, 255, 0, 0}, {170, 10, 0, 0, 255}, {10, 25, 0, 255, 0}}},
  // A table of 150 with a 3 px border widened by cells of 100 + 100 to 206:
  // its caption takes the widened content, 200, inside the table's border
  // (a browser: 206 from x 0, the table's border box under it). "a caption"
  // is centred on x 103 as in a browser, the dialect's blank before the
  // first word and its drift putting "a" at 68.0 (a browser: 70.5).
  {"widened table caption",
   "widened-table-caption.html",
   {{"t", -1, 0, ANY, 206, ANY}, {"cap", -1, 3, 3, 200, 18}, {"cap", 0, 68.0f, 3, ANY, 18},
    {"a", -1, 3, 21, 100, 20}, {"b", -1, 103, 21, 100, 20}, {"n", -1, 0, 44, 50, 10}},
   {{100, 30, 255, 0, 0}, {200, 30, 0, 0, 255}, {1, 30, 0, 0, 0}, {204, 30, 0, 0, 0}, {10, 48, 0, 255, 0}}},
  // Tables of 100, 80 and 50, one in the other, the innermost needing 140
  // beside a column of 60: the outer two 200, the innermost as wide as its
  // cell, 140.
  {"nested tables widen",
   "nested-table-widening-stops.html",
   {{"t", -1, 0, 0, 200, 30}, {"a", -1, 0, 0, 200, 30}, {"t2", -1, 0, 0, 200, 30}, {"b", -1, 0, 0, 60, 30},
    {"c", -1, 60, 0, 140, 30}, {"t3", -1, 60, 0, 140, 30}, {"d", -1, 60, 0, 70, 30}, {"e", -1, 130, 0, 70, 30},
    {"n", -1, 0, 30, 50, 10}},
   {{30, 10, 255, 0, 0}, {100, 10, 0, 0, 255}, {170, 25, 0, 255, 255}, {100, 25, 255, 0, 255}, {10, 35, 0, 255, 0}}},
  // A 100% table in the open cell of a 100% table beside a menu of 150, in a
  // view of 640: it takes the 490 its cell has, its "side" cell of 100 the
  // last 100 of the view.
  {"percent table in open cell",
   "page-layout-percent-table-off-screen.html",
   {{"t", -1, 0, 0, 640, 18}, {"a", -1, 0, 0, 150, 18}, {"b", -1, 150, 0, 490, 18}, {"t2", -1, 150, 0, 490, 18},
    {"c", -1, 150, 0, 390, 18}, {"d", -1, 540, 0, 100, 18}, {"n", -1, 0, 18, 50, 10}},
   {},
   {},
   640},
  // A table of 300 with a cell of 100 and an open cell holding a 100% table
  // (a block of 40 in it): the open cell takes the 200 left, the table in
  // it all of that.
  {"percent table keeps open cell",
   "open-cell-percent-table-widens.html",
   {{"t", -1, 0, 0, 300, 20}, {"a", -1, 0, 0, 100, 20}, {"b", -1, 100, 0, 200, 20}, {"t2", -1, 100, 0, 200, 20},
    {"n", -1, 0, 20, 50, 10}},
   {{120, 10, 255, 0, 0}, {160, 10, 255, 0, 255}, {10, 25, 0, 255, 0}}},
  // The same with a table of 80 in the open cell: the cell keeps its 200,
  // cyan past the table.
  {"narrow table in open cell",
   "open-cell-pinned-to-nested-table.html",
   {{"t", -1, 0, 0, 300, 20}, {"a", -1, 0, 0, 100, 20}, {"b", -1, 100, 0, 200, 20}, {"t2", -1, 100, 0, 80, 20},
    {"n", -1, 0, 20, 50, 10}},
   {{120, 10, 255, 0, 0}, {160, 10, 255, 0, 255}, {200, 10, 0, 255, 255}, {10, 25, 0, 255, 0}}},
  // A cell over three rows holding a block of 150 beside rows whose cells
  // declare 20 and 40: the row that declares nothing takes the 72 past them
  // (18 + 72 = 90).
  {"rowspan extra to open row",
   "rowspan-extra-to-declared-rows.html",
   {{"t", -1, 0, 0, 240, 150}, {"r1", -1, 0, 0, 240, 20}, {"r2", -1, 0, 20, 240, 90}, {"r3", -1, 0, 110, 240, 40},
    {"a", -1, 0, 0, 100, 150}, {"b", -1, 100, 0, 140, 20}, {"c", -1, 100, 20, 140, 90}, {"d", -1, 100, 110, 140, 40},
    {"n", -1, 0, 150, 50, 10}},
   {{50, 145, 255, 0, 0}, {10, 155, 0, 255, 0}}},
  // Two spans crossing in a table of 300 (in a view of 640): row 1 is 30 (its cell declares 30), row 3 25 (its
  // cell declares 25); the cell over rows 1 and 2 needs 90, which gives row
  // 2 60 (30 + 18 + 42), the cell over rows 2 and 3 120, which gives it 95
  // (95 + 25).
  {"crossing row spans",
   "rowspan-crossing-row-box.html",
   {{"t", -1, 0, 0, 300, 150}, {"r1", -1, 0, 0, 300, 30}, {"r2", -1, 0, 30, 300, 95}, {"r3", -1, 0, 125, 300, 25},
    {"a", -1, 0, 0, 200, 30}, {"b", -1, 200, 0, 100, 125}, {"c", -1, 0, 30, 100, 120}, {"d", -1, 100, 30, 100, 95},
    {"e", -1, 100, 125, 200, 25}, {"n", -1, 0, 150, 50, 10}},
   {{150, 60, 255, 255, 0}, {10, 155, 0, 255, 0}},
   {},
   640},
  // A table of 100 with a 2 px border widened to 304 by cells of 150 (in a
  // view of 640, past which a table does not grow): its caption, wrapped at 100 first, is one line at the widened width, 18
  // high (a browser: (0, 0, 304, 18) above the table's border box; the
  // dialect puts it inside the border), the row under it at y 20.
  {"caption of widened table",
   "caption-keeps-wrapped-height.html",
   {{"cap", -1, 2, 2, 300, 18}, {"r", -1, 2, 20, 300, 20}, {"a", -1, 2, 20, 150, 20}, {"b", -1, 152, 20, 150, 20},
    {"t", -1, 0, 0, 304, 42}, {"n", -1, 0, 42, 50, 10}},
   {{100, 30, 255, 0, 0}, {200, 30, 0, 0, 255}, {10, 46, 0, 255, 0}},
   {},
   640},
  // DejaVu Sans in its four faces: the upright Book face, "sphinx" 79.7 wide
  // at 24 px with the dialect's 0.86 % wider text.
  {"dejavu sans upright",
   "dejavu-oblique-takes-regular.html",
   {{"a", 0, 0, 0, 79.7f, ANY}},
   {},
   DEJAVU_SANS},
  // Blanks inside an unquoted name join its words by one: DejaVu Sans.
  {"family name with inner blanks",
   "family-inner-blanks.html",
   {{"a", 0, 0, 0, 79.7f, ANY}, {"b", 0, 0, ANY, 79.7f, ANY}},
   {},
   DEJAVU_SANS},
  // A tab inside a quoted name is part of it, in a style attribute as in a
  // sheet: no family "DejaVu<tab>Serif", so DejaVu Sans Mono, "sphinx" 87.4
  // wide at 24 px (6 x 1233 units, with the dialect's 0.86 % wider text);
  // unquoted, the tab joins the words: DejaVu Serif, 80.5 (6810 units).
  {"quoted family name with a tab",
   "family-quoted-tab.html",
   {{"a", 0, 0, 0, 87.4f, ANY}, {"b", 0, 0, ANY, 80.5f, ANY}, {"c", 0, 0, ANY, 87.4f, ANY}},
   {},
   {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}},

  // A box that declares its size keeps it whatever its children need, in a
  // view of 640 (pixels within the window's 256): a child of 200% of a 300 x 50 box is 100 high (or 600
  // wide) and stands out of it, the block after the box at y 50.
  {"percent height child",
   "percent-height-child-grows-parent.html",
   {{"o", -1, 0, 0, 300, 50}, {"i", -1, 0, 0, 100, 100}, {"n", -1, 0, 50, 50, 10}},
   {{200, 25, 255, 0, 0}, {75, 75, 0, 128, 0}},
   {},
   640},
  {"percent width child",
   "percent-width-child-grows-parent.html",
   {{"o", -1, 0, 0, 300, 50}, {"i", -1, 0, 0, 600, 20}, {"n", -1, 0, 50, 50, 10}},
   {{200, 10, 0, 128, 0}, {200, 30, 255, 0, 0}, {10, 55, 0, 255, 0}},
   {},
   640},
  // 150% of a box of 50% of 200 x 100: the middle box 100 x 50, the inner
  // one 150 x 75, the outer one and the block after it as declared.
  {"percent child of percent parent",
   "percent-child-of-percent-parent.html",
   {{"o", -1, 0, 0, 200, 100}, {"m", -1, 0, 0, 100, 50}, {"i", -1, 0, 0, 150, 75}, {"n", -1, 0, 100, 50, 10}},
   {{75, 60, 0, 128, 0}, {175, 50, 255, 0, 0}, {100, 90, 255, 0, 0}, {10, 105, 0, 255, 0}},
   {},
   640},

  // A table is at least as wide as its caption's least width, and its rows
  // fill it: a table of 100 whose caption holds a block of 250 is 250 wide,
  // its row and cell too; a table of 80 whose caption's longest word is
  // "supercalifragilistic" (16162 units, 126.3 px) is 126.3 wide, the
  // caption's two lines 36 high.
  {"caption wider than table",
   "caption-wider-than-table-rows-stay.html",
   {{"t", -1, 0, 0, 250, 40}, {"cap", -1, 0, 0, 250, 20}, {"capd", -1, 0, 0, 250, 20}, {"r", -1, 0, 20, 250, 20},
    {"a", -1, 0, 20, 250, 20}, {"ad", -1, 0, 20, 50, 20}, {"n", -1, 0, 40, 50, 10}},
   {{100, 10, 0, 0, 255}, {25, 30, 255, 0, 0}, {150, 30, 255, 255, 0}, {10, 45, 0, 255, 0}},
   {},
   640},
  {"caption long word",
   "caption-long-word-table-stays.html",
   {{"t", -1, 0, 0, 126.3f, 56}, {"cap", -1, 0, 0, 126.3f, 36}, {"cap", 0, ANY, 0, 126.3f, 18},
    {"cap", 1, ANY, 18, ANY, 18}, {"r", -1, 0, 36, 126.3f, 20}, {"a", -1, 0, 36, 126.3f, 20},
    {"n", -1, 0, 56, 50, 10}},
   {{25, 45, 255, 0, 0}, {100, 45, 255, 255, 0}, {10, 60, 0, 255, 0}},
   {},
   640},

  // A table of 300 with a cell of 100 ("one") and an open cell holding a
  // 100% table (a block of 40 in it) whose caption holds a block of 250:
  // the open column needs 250, the declared one gives way to 50.
  {"percent table with wide caption",
   "open-cell-percent-table-wide-caption.html",
   {{"t", -1, 0, 0, 300, 40}, {"a", -1, 0, 0, 50, 40}, {"b", -1, 50, 0, 250, 40}, {"t2", -1, 50, 0, 250, 40},
    {"c", -1, 50, 20, 250, 20}, {"n", -1, 0, 40, 50, 10}},
   {{100, 10, 0, 0, 255}, {70, 30, 255, 0, 0}, {200, 30, 255, 0, 255}, {10, 45, 0, 255, 0}},
   {},
   640},
  // Tables whose columns all declare their widths: the columns share what
  // they leave of the table by their widths (100 and 50 in 300: 200 and
  // 100), also when a caption of 250 widens a table of 100 (the column of
  // 60 takes all 250).
  {"declared columns fill their table",
   "declared-columns-fill-table.html",
   {{"t", -1, 0, 0, 300, 20}, {"a", -1, 0, 0, 200, 20}, {"b", -1, 200, 0, 100, 20}, {"t2", -1, 0, 20, 250, 40},
    {"cap", -1, 0, 20, 250, 20}, {"c", -1, 0, 40, 250, 20}, {"n", -1, 0, 60, 50, 10}},
   {{150, 10, 255, 255, 0}, {250, 10, 0, 255, 255}, {100, 30, 0, 0, 255}, {200, 50, 255, 0, 255},
    {10, 65, 0, 255, 0}},
   {},
   640},
  // A table of 300 with a cell of 100 ("one", 26.7) and an open cell holding
  // a 100% table that holds a table of 260: the table keeps its 300, the
  // declared column giving way to 40.
  {"percent table holding wide table",
   "open-cell-percent-table-holding-wide-table.html",
   {{"t", -1, 0, 0, 300, 18}, {"a", -1, 0, 0, 40, 18}, {"b", -1, 40, 0, 260, 18}, {"t2", -1, 40, 0, 260, 18},
    {"c", -1, 40, 0, 260, 18}, {"t3", -1, 40, 0, 260, 18}, {"e", -1, 40, 0, 260, 18}, {"n", -1, 0, 18, 50, 10}},
   {{150, 9, 192, 192, 192}, {35, 9, 255, 255, 0}, {250, 9, 192, 192, 192}, {10, 23, 0, 255, 0}},
   {},
   640},

  // What a page sets on html reaches the text from the first frame, as on
  // body or on both: the colour (red text in a, b and the span in c; b
  // wraps at 150 in four lines), ...
  {"colour on html",
   "html-color-only.html",
   COLOUR_BOXES,
   {},
   {},
   640,
   RED_INKS},
  {"colour on body", "html-color-only.html", COLOUR_BOXES, {}, {}, 640, RED_INKS, "html {", "body {"},
  {"colour on html and body", "html-color-only.html", COLOUR_BOXES, {}, {}, 640, RED_INKS, "html {", "html, body {"},
  // ... the lines' height, their alignment and the blanks that do not wrap
  // (a 30 high, its line centred: "sphinx" at 188.2, a browser 191.5, the
  // dialect's advance counting a blank after the run and the text 0.86 %
  // wider; b one line past its 150) ...
  {"lines on html", "html-line-height-align-nowrap.html", LINE_BOXES, {}, {}, 640},
  {"lines on body", "html-line-height-align-nowrap.html", LINE_BOXES, {}, {}, 640, {}, "html {", "body {"},
  {"lines on html and body", "html-line-height-align-nowrap.html", LINE_BOXES, {}, {}, 640, {}, "html {",
   "html, body {"},
  // ... and the family: DejaVu Sans lines of 19, each paragraph two lines.
  {"family on html", "html-font-family-lines-overlap.html", FAMILY_BOXES, {}, DEJAVU_SANS, 640},
  {"family on body", "html-font-family-lines-overlap.html", FAMILY_BOXES, {}, DEJAVU_SANS, 640, {}, "html {",
   "body {"},
  {"family on html and body", "html-font-family-lines-overlap.html", FAMILY_BOXES, {}, DEJAVU_SANS, 640, {},
   "html {", "html, body {"},
  // A sheet after the elements it styles styles them from the first frame:
  // a (and its span) red, b's four lines 30 high.
  {"sheet after its elements",
   "style-after-content-colour-lost.html",
   {{"a", -1, 0, 0, 640, 18}, {"b", -1, 0, 18, 150, 120}, {"b", 3, ANY, 54, ANY, ANY}},
   {},
   {},
   640,
   {{"a", 255, 0, 0}, {"s", 255, 0, 0}}},

  // The root's background paints the canvas, the body's when the root has
  // none: navy (white text) or green from corner to corner, the body's box
  // no other colour; with both, the root's canvas and the body's box.
  {"html background", "html-background-and-color.html", {{"a", -1, 8, 8, 200, 40}}, NAVY_CANVAS, {}, 640,
   {{"a", 255, 255, 255}}},
  {"html background on body", "html-background-and-color.html", {{"a", -1, 8, 8, 200, 40}}, NAVY_CANVAS, {}, 640,
   {{"a", 255, 255, 255}}, "html { background", "body { background"},
  {"html background on html and body", "html-background-and-color.html", {{"a", -1, 8, 8, 200, 40}}, NAVY_CANVAS,
   {}, 640, {{"a", 255, 255, 255}}, "html { background", "html, body { background"},
  {"body background", "body-background-not-canvas.html", {{"a", -1, 8, 8, 200, 40}}, GREEN_CANVAS, {}, 640},
  {"body background on html", "body-background-not-canvas.html", {{"a", -1, 8, 8, 200, 40}}, GREEN_CANVAS, {}, 640,
   {}, "body { background", "html { background"},
  {"body background on html and body", "body-background-not-canvas.html", {{"a", -1, 8, 8, 200, 40}}, GREEN_CANVAS,
   {}, 640, {}, "body { background", "html, body { background"},
  {"html and body backgrounds",
   "body-background-not-canvas.html",
   {{"a", -1, 8, 8, 200, 40}},
   {{2, 2, 0, 0, 128}, {100, 100, 0, 0, 128}, {250, 250, 0, 0, 128}, {100, 30, 0, 255, 0}, {250, 30, 0, 255, 0},
    {100, 6, 0, 0, 128}},
   {},
   640,
   {},
   "body { background",
   "html { background-color: #000080; } body { background"},

  // A table that declares its width counts its open columns' least widths:
  // the declared column gives way to a block of 150 (300 = 150 + 150) or to
  // "gamma" (53.4; 76 and 70.7 for the others, by what each has above its
  // least), and a table of two words widens to them (126.3 and 8).
  {"declared table open column block",
   "declared-table-open-column-block-pushed-out.html",
   {{"t", -1, 0, 0, 300, 20}, {"a", -1, 0, 0, 150, 20}, {"b", -1, 150, 0, 150, 20}, {"d", -1, 150, 0, 150, 10}},
   {{100, 10, 255, 0, 0}, {200, 5, 0, 0, 255}, {200, 15, 0, 255, 0}, {250, 15, 0, 255, 0}},
   {},
   640},
  {"declared table open column word",
   "declared-table-open-column-word-pushed-out.html",
   {{"t", -1, 0, 0, 200, 18}, {"a", -1, 0, 0, 76, 18}, {"b", -1, 76, 0, 70.7f, 18}, {"c", -1, 146.7f, 0, 53.4f, 18}},
   {{50, 1, 255, 0, 0}, {100, 1, 0, 255, 0}, {190, 1, 0, 0, 255}, {210, 1, 255, 255, 255}},
   {},
   640},
  {"declared table long word",
   "declared-table-long-word-covered.html",
   {{"t", -1, 0, 0, 134.3f, 18}, {"a", -1, 0, 0, 126.3f, 18}, {"b", -1, 126.3f, 0, 8, 18}, {"a", 0, 0, 0, 126.3f, 18}},
   {{60, 1, 255, 0, 0}, {130, 1, 0, 255, 0}, {140, 1, 255, 255, 255}},
   {},
   640},
  // Thirteen open columns share 101 alike: 7.77 each.
  {"thirteen open columns",
   "table-13-open-columns-101px.html",
   {{"c0", -1, 0, 0, 7.77f, 20}, {"c1", -1, 7.77f, 0, 7.77f, 20}, {"c6", -1, 46.6f, 0, 7.77f, 20},
    {"c11", -1, 85.5f, 0, 7.77f, 20}, {"c12", -1, 93.2f, 0, 7.77f, 20}, {"t", -1, 0, 0, 101, 20},
    {"n", -1, 0, 20, 50, 10}},
   {{4, 10, 255, 0, 0}, {97, 10, 255, 0, 255}, {10, 25, 0, 0, 0}},
   {},
   640},
};

class BROWSERBOXES : public PAGEPASSTEST
{
protected:
  // The Liberation Sans faces join the font in the test's folder (the page
  // names them "liberation sans"); pictures come from the test's folder: the
  // game's palette and those the test writes.
  void SetUp() override
  {
    SetUpWidgetPass("browserboxes");
    std::filesystem::path base = std::filesystem::path(MOPRA_TEST_OUT) / "ui" / "browserboxes" /
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::path fonts = base / "fonts";
    for (const char* face : {"Bold", "Italic", "BoldItalic"})
    {
      std::string name = std::string("LiberationSans-") + face + ".ttf";
      std::filesystem::copy_file("/usr/share/fonts/truetype/liberation/" + name, fonts / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::path pictures = base / "pictures";
    std::filesystem::create_directories(pictures);
    std::filesystem::copy_file(Root() / "resources" / "graphics" / "palette.png", pictures / "palette.png",
                               std::filesystem::copy_options::overwrite_existing);
    WritePictures(pictures);
    GRPMATERIALLIBRARY::GetInstance()->SetPath(GRPSTRING(pictures.string() + "/").Get());
  }
  // Pictures two texels wide: two texels of sprite sheets (every cell opaque
  // blue, or opaque grey 128), a half-transparent picture (opaque red, then
  // red at alpha 64) and one of two rows (opaque black, transparent; white
  // and blue at alpha 128).
  static void WritePictures(const std::filesystem::path& folder)
  {
    struct PICTURE
    {
      const char* name;
      std::vector<uint8_t> rgba;
    };
    const PICTURE written[] = {{"sheetb.png", {0, 0, 255, 255, 0, 0, 255, 255}},
                               {"sheetg.png", {128, 128, 128, 255, 128, 128, 128, 255}},
                               {"half.png", {255, 0, 0, 255, 255, 0, 0, 64}},
                               {"quad-half-alpha.png",
                                {0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 128, 0, 0, 255, 128}}};
    for (const PICTURE& picture : written)
      ASSERT_NE(0, stbi_write_png((folder / picture.name).string().c_str(), 2, (int)picture.rgba.size() / 8, 4,
                                  picture.rgba.data(), 8));
  }
  void TearDown() override
  {
    TearDownWidgetPass();
    window->GetScreen()->SetWidth(GLTESTWINDOW::WIDTH);
  }

  // The fonts folder of the running test.
  static std::filesystem::path FontsFolder()
  {
    return std::filesystem::path(MOPRA_TEST_OUT) / "ui" / "browserboxes" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name() / "fonts";
  }

  // The sources' root, three levels above the test data folder.
  static std::filesystem::path Root()
  {
    return std::filesystem::path(MOPRA_TEST_DATA).parent_path().parent_path().parent_path();
  }

  // The page shown and drawn three times (a draw may match styles again for
  // the next frame); its picture saved under the name.
  void Show(const std::string& html, const std::string& name)
  {
    page = new GRPWIDGETPAGEHTML();
    page->SetHTML(GRPSTRING(html.c_str()));
    pass->AddPage(page);
    ASSERT_TRUE(pass->ShowPage(page));
    for (int frame = 0; frame < 3; frame++)
      Frame();
    ASSERT_TRUE(page->IsLoaded());
    std::string file = name;
    for (char& c : file)
      if (c == ' ')
        c = '_';
    GLTESTWINDOW::WritePNG(TestOutPath("ui_browserboxes_" + file + ".png"));
  }

  // The text of a page file of the test data's "pages" folder.
  static std::string FileText(const char* file)
  {
    std::ifstream in(std::filesystem::path(MOPRA_TEST_DATA) / "pages" / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The page file of the test data's "pages" folder, or the text given as
  // that file, loaded by the pass from the resource base's "graphics"
  // folder, shown and drawn eight times; the check, when given, runs after
  // each frame.
  void ShowFile(const char* file, const std::function<void(int)>& check = nullptr, const std::string& text = "")
  {
    const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::path graphics = std::filesystem::path(MOPRA_TEST_OUT) / "ui" / "browserboxes" / test / "graphics";
    std::filesystem::create_directories(graphics);
    std::ofstream(graphics / file, std::ios::binary) << (text.empty() ? FileText(file) : text);
    PATHMANAGER::GetInstance()->AddPath(u"graphics");
    page = pass->AddPage(file);
    ASSERT_NE(page, nullptr);
    for (int frame = 1; frame <= 8; frame++)
    {
      Frame();
      ASSERT_TRUE(page->IsLoaded()) << file;
      if (check)
        check(frame);
    }
    std::string name = test;
    for (char& c : name)
      if (c == '/')
        c = '_';
    GLTESTWINDOW::WritePNG(TestOutPath("ui_browserboxes_" + name + ".png"));
  }

  // At least a few pixels of the element's border box (within the view)
  // are near the colour.
  void ExpectInks(const std::vector<INK>& inks, const char* page)
  {
    std::vector<uint8_t> frame = PAGEPIXELS::Read();
    for (const INK& ink : inks)
    {
      GRPWIDGET* widget = Find(ink.id);
      ASSERT_NE(widget, nullptr) << page << ": " << ink.id;
      float at[4];
      PAGEBOXES::Border(widget, at);
      int found = 0;
      for (int y = std::max(0, (int)at[1]); y < std::min(GLTESTWINDOW::HEIGHT, (int)(at[1] + at[3])); y++)
        for (int x = std::max(0, (int)at[0]); x < std::min(GLTESTWINDOW::WIDTH, (int)(at[0] + at[2])); x++)
          found += PAGEPIXELS::Near(PAGEPIXELS::At(frame, x, y), ink.r, ink.g, ink.b, 48) ? 1 : 0;
      EXPECT_GE(found, 10) << page << ": the text of " << ink.id << " in (" << ink.r << ", " << ink.g << ", " << ink.b
                           << ")";
    }
  }

  void ExpectBox(const BOX& want, const char* page, float tolerance = 1.0f)
  {
    GRPWIDGET* widget = Find(want.id);
    ASSERT_NE(widget, nullptr) << page << ": " << want.id;
    if (want.word >= 0)
    {
      std::vector<GRPWIDGET*> words;
      PAGEBOXES::Words(widget, words);
      ASSERT_LT((size_t)want.word, words.size()) << page << ": " << want.id;
      widget = words[want.word];
    }
    float got[4];
    PAGEBOXES::Border(widget, got);
    const float expected[4] = {want.x, want.y, want.width, want.height};
    const char* names[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; i++)
    {
      if (!std::isnan(expected[i]))
      {
        EXPECT_NEAR(expected[i], got[i], tolerance)
          << page << ": " << want.id << " word " << want.word << " " << names[i];
      }
    }
  }

  static void ExpectPixels(const std::vector<PIXEL>& pixels, const char* page)
  {
    std::vector<uint8_t> frame = PAGEPIXELS::Read();
    for (const PIXEL& at : pixels)
    {
      const uint8_t* p = PAGEPIXELS::At(frame, at.x, at.y);
      EXPECT_TRUE(PAGEPIXELS::Near(p, at.r, at.g, at.b, 2))
        << page << ": at " << at.x << "," << at.y << " (" << (int)p[0] << ", " << (int)p[1] << ", " << (int)p[2]
        << ")";
    }
  }

  std::string WordText(const char* id)
  {
    std::vector<GRPWIDGET*> words;
    PAGEBOXES::Words(Find(id), words);
    std::string text;
    for (GRPWIDGET* word : words)
      text += (text.empty() ? "" : " ") + word->GetText()->ConvertToStdString();
    return text;
  }
};
} // namespace

// A row's name as a test name.
template <typename CASE>
std::string CaseName(const ::testing::TestParamInfo<CASE>& info)
{
  std::string name = info.param.name;
  for (char& c : name)
    c = c == ' ' ? '_' : c;
  return name;
}

// One page per test: the pass draws every page it shows.
class BROWSERPAGE : public BROWSERBOXES, public ::testing::WithParamInterface<PAGECASE>
{
};

TEST_P(BROWSERPAGE, HasTheBoxesAndColoursOfABrowser)
{
  const PAGECASE& c = GetParam();
  Show(Page(c.body, c.rules), c.name);
  for (const BOX& box : c.boxes)
    ExpectBox(box, c.name);
  ExpectPixels(c.pixels, c.name);
  if (c.words)
  {
    EXPECT_EQ(c.words, WordText(c.boxes[0].id)) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, BROWSERPAGE, ::testing::ValuesIn(PAGES),
                         CaseName<PAGECASE>);

INSTANTIATE_TEST_SUITE_P(SaidValues, BROWSERPAGE, ::testing::ValuesIn(SAID_VALUES),
                         CaseName<PAGECASE>);

class BROWSERPAGEFILE : public BROWSERBOXES, public ::testing::WithParamInterface<PAGEFILECASE>
{
};

TEST_P(BROWSERPAGEFILE, HasTheBoxesAndColoursOfABrowser)
{
  const PAGEFILECASE& c = GetParam();
  for (const std::string& font : c.fonts)
    std::filesystem::copy_file(font, FontsFolder() / std::filesystem::path(font).filename(),
                               std::filesystem::copy_options::overwrite_existing);
  if (c.width)
    window->GetScreen()->SetWidth(c.width);
  std::string text;
  if (c.from)
  {
    text = FileText(c.file);
    size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::string(c.from).size(), c.to);
  }
  // The same boxes after every frame, the colours from the first.
  ShowFile(
    c.file,
    [&](int frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      for (const BOX& box : c.boxes)
        ExpectBox(box, c.file, 1.5f);
      if (frame == 1 || frame == 8)
      {
        ExpectPixels(c.pixels, c.file);
        ExpectInks(c.inks, c.file);
      }
    },
    text);
}

INSTANTIATE_TEST_SUITE_P(PageFiles, BROWSERPAGEFILE, ::testing::ValuesIn(PAGE_FILES), CaseName<PAGEFILECASE>);

// A table of empty cells, some of a declared width: as in Chromium, those
// keep it and the open ones share what they leave alike, at fractional
// edges (within a pixel).
struct COLUMNCASE
{
  const char* name;
  int count;
  int width;
  std::vector<std::pair<int, int>> declared; // column, width
};

void PrintTo(const COLUMNCASE& table, std::ostream* out)
{
  *out << table.name;
}

const COLUMNCASE COLUMN_TABLES[] = {
  {"3 in 101", 3, 101, {}},   {"7 in 101", 7, 101, {}},   {"13 in 101", 13, 101, {}},
  {"3 in 333", 3, 333, {}},   {"7 in 333", 7, 333, {}},   {"13 in 333", 13, 333, {}},
  {"3 in 997", 3, 997, {}},   {"7 in 997", 7, 997, {}},   {"13 in 997", 13, 997, {}},
  {"7 in 333 with one declared", 7, 333, {{1, 38}}},
  {"13 in 997 with three declared", 13, 997, {{2, 38}, {5, 100}, {9, 60}}},
};

class TABLECOLUMNS : public BROWSERBOXES, public ::testing::WithParamInterface<COLUMNCASE>
{
};

TEST_P(TABLECOLUMNS, ShareTheTableAsABrowserDoes)
{
  const COLUMNCASE& c = GetParam();
  std::vector<float> widths((size_t)c.count, -1);
  float left = (float)c.width;
  for (auto [column, width] : c.declared)
  {
    widths[(size_t)column] = (float)width;
    left -= (float)width;
  }
  const float each = left / (float)(c.count - (int)c.declared.size());
  std::string html = "<html><head><style>html { font-family: arial; background-color: #ffffff; } body { margin: 0px; }"
                     " table { border-spacing: 0px; } td { padding: 0px; }</style></head><body><table id=\"t\" "
                     "style=\"width: " + std::to_string(c.width) + "px;\"><tr id=\"r\">";
  for (int k = 0; k < c.count; k++)
  {
    std::string declared = widths[(size_t)k] >= 0 ? "width: " + std::to_string((int)widths[(size_t)k]) + "px; " : "";
    html += "<td id=\"c" + std::to_string(k) + "\" style=\"" + declared + "background-color: #ff0000; height: 20px;\">"
            "</td>";
  }
  html += "</tr></table></body></html>";
  window->GetScreen()->SetWidth(1280);
  ShowFile(
    "columns.html",
    [&](int frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      ExpectBox({"t", -1, 0, 0, (float)c.width, 20}, c.name);
      float x = 0;
      for (int k = 0; k < c.count; k++)
      {
        float w = widths[(size_t)k] >= 0 ? widths[(size_t)k] : each;
        std::string id = "c" + std::to_string(k);
        ExpectBox({id.c_str(), -1, x, 0, w, 20}, c.name);
        x += w;
      }
    },
    html);
}

INSTANTIATE_TEST_SUITE_P(Tables, TABLECOLUMNS, ::testing::ValuesIn(COLUMN_TABLES), CaseName<COLUMNCASE>);

// The title page as the game ships it: its buttons stand where their CSS
// puts them, their 2 px borders round them. (Its title div shares its name
// with the head's title element, found first.)
TEST_F(BROWSERBOXES, TheTitlePageButtonsStandAtTheirPlaces)
{
  std::ifstream file(Root() / "resources" / "graphics" / "nivra.html", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  Show(text.str(), "title page");
  for (const BOX& box : {BOX{"newgame", -1, 220, 240, 204, 44}, BOX{"exit", -1, 220, 300, 204, 44}})
    ExpectBox(box, "title page");
}

// A class the root takes after the page is shown hands its values down as
// a rule read with the page does: the words of a div and of a span in it
// turn red, the div's lines 30 high and the blanks no longer wrap (b, 150
// wide, one line).
TEST_F(BROWSERBOXES, ValuesTheRootTakesLaterReachTheText)
{
  Show(Page("<div id=\"a\">sphinx of <span id=\"s\">black quartz</span> judge</div><div id=\"b\" "
            "style=\"width:150px;\">sphinx of black quartz judge my vow and five more words here</div>",
            " .later { color: #ff0000; line-height: 30px; white-space: nowrap; }"),
       "root restyled");
  ExpectBox({"b", -1, 0, 18, 150, 72}, "root restyled");
  ASSERT_TRUE(page->GetRoot()->AddClass(GRPSTRING("later")));
  for (int frame = 0; frame < 3; frame++)
    Frame();
  GLTESTWINDOW::WritePNG(TestOutPath("ui_browserboxes_root_restyled_after.png"));
  for (const BOX& box : {BOX{"a", -1, 0, 0, 256, 30}, BOX{"b", -1, 0, 30, 150, 30}, BOX{"b", 0, 0, 36, ANY, ANY}})
    ExpectBox(box, "root restyled");
  ExpectInks({{"a", 255, 0, 0}, {"s", 255, 0, 0}, {"b", 255, 0, 0}}, "root restyled");
}

// A cell whose class changes after the page is shown is laid out again on
// its own: it keeps the height its row gives it (100, the blocks in it 36).
TEST_F(BROWSERBOXES, ACellLaidOutAgainKeepsItsRowsHeight)
{
  Show(Page("<table id=\"t\" style=\"width:200px;height:100px;background-color:#ffff00;\"><tr id=\"r\"><td id=\"c\">"
            "<div id=\"a\">one</div><div id=\"b\">two</div></td></tr></table>",
            " table { border-spacing: 0px; } td { padding: 0px; } .on { background-color: #0000ff; }"),
       "cell laid out again");
  ASSERT_TRUE(Find("c")->AddClass(GRPSTRING("on")));
  for (int frame = 0; frame < 3; frame++)
    Frame();
  GLTESTWINDOW::WritePNG(TestOutPath("ui_browserboxes_cell_laid_out_again_after.png"));
  ExpectBox({"c", -1, 0, 0, 200, 100}, "cell laid out again");
  ExpectPixels({{100, 90, 0, 0, 255}, {100, 30, 0, 0, 255}}, "cell laid out again");
}

// A side margin in percent is of the parent's width, taken when the box is
// laid out and again when that width changes: 10% of the body, as in
// Chromium, 64 in a view of 640 and 100 once the view grows to 1000, both
// blocks whatever the fixed block of 200 between them (the blocks take the
// view's width in the dialect; Chromium: what the margin leaves).
TEST_F(BROWSERBOXES, AMarginInPercentIsOfTheParentsWidthAsTheViewGrows)
{
  window->GetScreen()->SetWidth(640);
  ShowFile("margin-left-percent-in-body.html", [&](int frame) {
    const float margin = frame <= 4 ? 64 : 100;
    SCOPED_TRACE("frame " + std::to_string(frame));
    for (const BOX& box : {BOX{"b", -1, margin, 0, ANY, 20}, BOX{"w", -1, 0, 20, 200, 20},
                           BOX{"c", -1, margin, 40, ANY, 20}})
      ExpectBox(box, "margin in percent", 0.5f);
    if (frame == 1)
      ExpectPixels({{66, 10, 0, 0, 255}, {66, 50, 0, 0, 255}, {60, 10, 0, 0, 0}}, "margin in percent");
    if (frame == 4)
      window->GetScreen()->SetWidth(1000);
  });
  ExpectPixels({{102, 10, 0, 0, 255}, {102, 50, 0, 0, 255}, {96, 10, 0, 0, 0}, {96, 50, 0, 0, 0}},
               "margin in percent");
}

// A face of 1000 units to the em (DejaVu Math TeX Gyre, the only such face in
// the test's fonts) at 200 px: the page's "H" is drawn "h" in the dialect,
// whose left stem stands 760 units, 152 px (153.3 with the dialect's 0.86 %
// wider text), 122 to 212 units from the pen (x 34 to 52 from the box's 10).
TEST_F(BROWSERBOXES, AFaceOfAThousandUnitsIsDrawnAtItsSize)
{
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf",
                             FontsFolder() / "DejaVuMathTeXGyre.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  Show(Page("<div id=\"t\" style=\"position:absolute;left:10px;top:10px;width:240px;height:240px;"
            "background-color:#ffffff;font-family:dejavu math tex gyre;font-size:200px;\">H</div>"),
       "thousand units");
  std::vector<uint8_t> frame = PAGEPIXELS::Read();
  int stem = 0;
  // Inside the white box (y 10 to 249).
  for (int y = 10; y < 250; y++)
    stem += PAGEPIXELS::At(frame, 50, y)[0] < 128 ? 1 : 0;
  EXPECT_NEAR(stem, 153, 2);
}

// Pages whose words are drawn in faces the test's fonts folder gets from
// a folder of the system's fonts.
struct FONTCASE : PAGECASE
{
  const char* folder;
  std::vector<const char*> files;
};

void PrintTo(const FONTCASE& page, std::ostream* out)
{
  *out << page.name;
}

// "sphinx" at 32 px, as wide as a browser draws it with the dialect's 0.86 %
// wider text: DejaVu Serif 106.4 (107.3), Noto Serif 103.8 (104.7), Noto
// Sans 99.7 (100.6).
const FONTCASE FONT_PAGES[] = {
  // A family named plainly, in single quotes, and in double quotes before a
  // fallback; a quoted family that is not there gives way to the next.
  {{"quoted families",
    "<p id=\"a\" style=\"font-family:DejaVu Serif;font-size:32px;\">sphinx of black quartz</p>"
    "<p id=\"b\" style=\"font-family:'DejaVu Serif';font-size:32px;\">sphinx of black quartz</p>"
    "<p id=\"c\" style='font-family:\"DejaVu Serif\", serif;font-size:32px;'>sphinx of black quartz</p>"
    "<p id=\"d\" style=\"font-family:'No Such Face', 'DejaVu Serif';font-size:32px;\">sphinx of black quartz</p>",
    {{"a", 0, 0, ANY, 107.3f, ANY}, {"b", 0, 0, ANY, 107.3f, ANY}, {"c", 0, 0, ANY, 107.3f, ANY},
     {"d", 0, 0, ANY, 107.3f, ANY}},
    {},
    nullptr,
    " p { margin: 0px; }"},
   "/usr/share/fonts/truetype/dejavu/",
   {"DejaVuSerif.ttf"}},
  // Faces whose names are only in Windows Unicode records, found by their
  // files' names.
  {{"faces named by their files",
    "<p id=\"c\" style=\"font-family:NotoSerif-Regular;font-size:32px;\">sphinx of black quartz</p>"
    "<p id=\"d\" style=\"font-family:NotoSans-Regular;font-size:32px;\">sphinx of black quartz</p>",
    {{"c", 0, 0, ANY, 104.7f, ANY}, {"d", 0, 0, ANY, 100.6f, ANY}},
    {},
    nullptr,
    " p { margin: 0px; }"},
   "/usr/share/fonts/truetype/noto/",
   {"NotoSans-Bold.ttf", "NotoSans-BoldItalic.ttf", "NotoSans-Italic.ttf", "NotoSans-Regular.ttf", "NotoSerif-Bold.ttf",
    "NotoSerif-BoldItalic.ttf", "NotoSerif-Italic.ttf", "NotoSerif-Regular.ttf"}},
  // Oblique faces are the italic ones: an upright "l" at 64 px, then an
  // italic one 100 px down. 20 px below the top (about 39 above the
  // baseline) DejaVu Sans's Book stem spans x 6 to 11, its Oblique one 10 to
  // 15; bold italic "sphinx" at 24 px is the Bold Oblique face's 7624 units
  // (90.1 px with the dialect's drift, the Oblique face's 79.7).
  {{"dejavu sans oblique",
    "<div style=\"font-family:DejaVu Sans;font-size:64px;width:60px;background-color:#ffffff;\">l</div>"
    "<div style=\"position:absolute;left:0px;top:100px;font-family:DejaVu Sans;font-style:italic;font-size:64px;"
    "width:60px;background-color:#ffffff;\">l</div>"
    "<p id=\"a\" style=\"position:absolute;left:0px;top:200px;font-family:DejaVu Sans;font-size:24px;"
    "font-weight:bold;font-style:italic;\">sphinx</p>",
    {{"a", 0, 0, 200, 90.1f, ANY}},
    {{7, 20, 0, 0, 0}, {14, 20, 255, 255, 255}, {7, 120, 255, 255, 255}, {14, 120, 0, 0, 0}},
    nullptr,
    " p { margin: 0px; }"},
   "/usr/share/fonts/truetype/dejavu/",
   {"DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}},
  // FreeSans (1000 units to the em, baseline about 58 down): 30 px below
  // the top its Regular stem spans x 4 to 9, its Oblique one about 10 to 16.
  {{"freesans oblique",
    "<div style=\"font-family:FreeSans;font-size:64px;width:60px;background-color:#ffffff;\">l</div>"
    "<div style=\"position:absolute;left:0px;top:100px;font-family:FreeSans;font-style:italic;font-size:64px;"
    "width:60px;background-color:#ffffff;\">l</div>",
    {},
    {{6, 30, 0, 0, 0}, {13, 30, 255, 255, 255}, {6, 130, 255, 255, 255}, {13, 130, 0, 0, 0}}},
   "/usr/share/fonts/truetype/freefont/",
   {"FreeSans.ttf", "FreeSansOblique.ttf"}},
};

class FONTPAGE : public BROWSERBOXES, public ::testing::WithParamInterface<FONTCASE>
{
};

TEST_P(FONTPAGE, DrawsItsWordsInTheFacesABrowserFinds)
{
  const FONTCASE& c = GetParam();
  for (const char* file : c.files)
    std::filesystem::copy_file(std::filesystem::path(c.folder) / file, FontsFolder() / file,
                               std::filesystem::copy_options::overwrite_existing);
  Show(Page(c.body, c.rules), c.name);
  for (const BOX& box : c.boxes)
    ExpectBox(box, c.name);
  ExpectPixels(c.pixels, c.name);
}

INSTANTIATE_TEST_SUITE_P(Faces, FONTPAGE, ::testing::ValuesIn(FONT_PAGES), CaseName<FONTCASE>);

// A box's shadow over white: the box grown by the spread on every side from
// its border box, moved by the offsets and blurred by a Gaussian of sigma
// half the blur, read at pixel centres outside the box.
struct SHADOWCASE
{
  const char* name;
  const char* style;
  // The shadow's box before the blur and its sigma.
  float left, top, right, bottom, sigma;
  int r, g, b;
  std::vector<std::pair<int, int>> at;
};

void PrintTo(const SHADOWCASE& shadow, std::ostream* out)
{
  *out << shadow.name;
}

const SHADOWCASE SHADOWS[] = {
  // A black shadow 30 px right of a 150 x 60 box, blurred 20 px.
  {"offset box blurred", "left:10px;top:100px;width:150px;height:60px;box-shadow:30px 0px 20px 0px rgb(0,0,0);", 40,
   100, 190, 160, 10, 0, 0, 0, {{170, 130}, {180, 130}, {190, 130}, {200, 130}, {210, 130}}},
  // Spread 10 below a 100 x 60 box: the box (90, 90) to (210, 170) blurred
  // by sigma 6; down the middle column 15, 60, 135, 206 at y 160 to 175.
  {"spread grows the box", "left:100px;top:80px;width:100px;height:60px;box-shadow:0px 20px 12px 10px rgb(0,0,0);",
   90, 90, 210, 170, 6, 0, 0, 0, {{150, 150}, {150, 160}, {150, 165}, {150, 170}, {150, 175}, {150, 185}}},
  // A 6 px border: the shadow of the border box, (20, 80) to (132, 152),
  // moved by 20: half green at x 152.
  {"from the border box", "left:20px;top:80px;width:100px;height:60px;border:6px solid #000000;"
                          "box-shadow:20px 20px 10px 0px rgb(0,128,0);",
   40, 100, 152, 172, 5, 0, 128, 0, {{135, 136}, {140, 136}, {147, 136}, {152, 136}, {157, 136}, {100, 160},
                                     {100, 168}}},
  // A spread below 0 shrinks the border box, (40, 40) to (148, 108), by 10
  // on every side before it moves 40 down: (50, 90) to (138, 138).
  {"spread below zero", "left:40px;top:40px;width:100px;height:60px;border:4px solid #000000;"
                        "box-shadow:0px 40px 6px -10px rgb(0,0,255);",
   50, 90, 138, 138, 3, 0, 0, 255, {{94, 115}, {94, 130}, {94, 136}, {94, 138}, {94, 141}, {45, 125}, {50, 125},
                                    {135, 125}, {141, 125}}},
};

class BOXSHADOW : public BROWSERBOXES, public ::testing::WithParamInterface<SHADOWCASE>
{
};

TEST_P(BOXSHADOW, IsTheBoxBlurredByTheFormula)
{
  const SHADOWCASE& c = GetParam();
  Show(Page((std::string(WHITE_VIEW "<div id=\"s\" style=\"position:absolute;background-color:#ffffff;") + c.style +
             "\"></div>")
              .c_str()),
       c.name);
  auto covered = [&](float at, float from, float to) {
    const float s = c.sigma * std::sqrt(2.0f);
    return 0.5f * (std::erf((at - from) / s) - std::erf((at - to) / s));
  };
  std::vector<uint8_t> frame = PAGEPIXELS::Read();
  for (auto [x, y] : c.at)
  {
    const float shown = covered(x + 0.5f, c.left, c.right) * covered(y + 0.5f, c.top, c.bottom);
    const int want[3] = {c.r, c.g, c.b};
    const uint8_t* p = PAGEPIXELS::At(frame, x, y);
    for (int k = 0; k < 3; k++)
    {
      const int level = (int)std::lround(255.0f * (1.0f - shown) + want[k] * shown);
      EXPECT_NEAR(p[k], level, 3) << c.name << " at " << x << "," << y << " channel " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shadows, BOXSHADOW, ::testing::ValuesIn(SHADOWS), CaseName<SHADOWCASE>);
