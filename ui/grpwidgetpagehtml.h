#ifndef MOPRA_UI_GRPWIDGETPAGEHTML_H
#define MOPRA_UI_GRPWIDGETPAGEHTML_H

#include <string>
#include <vector>

#include "ui/grpwidgetpage.h"

class RAPIDXML;
#include "foundation/xml.h"

// A page read from an HTML file (or given its text): the text is parsed as
// XML with references left as written, then every element text and
// attribute value is decoded on its own, so that "&lt;" stays text.
class GRPWIDGETPAGEHTML : public GRPWIDGETPAGE
{
public:
  // Without a file: no style list; the text comes through SetHTML.
  GRPWIDGETPAGEHTML();
  explicit GRPWIDGETPAGEHTML(const char16_t* file);
  GRPWIDGETPAGEHTML(const char16_t* file, GRPWIDGETSTYLESHEET* sheet, GRPWIDGETFACTORY* factory);
  ~GRPWIDGETPAGEHTML() override;

  // A file the page names, in the graphics folder: a picture ("src", a
  // url() of a style), a style sheet (a "stylesheet" link, an @import of a
  // style) or another file ("href" of another link).
  struct NAMED
  {
    std::string file;
    bool picture;
    bool sheet = false;
  };

  int Load() override;
  // Reads and parses the page without building it (the result and log line
  // of Load) and lists the files it names, in document order.
  int Read(std::vector<NAMED>& named);
  // Reads a style sheet of the graphics folder as pages read their files
  // and lists the pictures and sheets it names; a file with bytes that are
  // not text is no sheet. The load result; a refusal is logged.
  static int ReadSheet(const GRPSTRING& file, std::vector<NAMED>& named);
  int LoadInto(const char16_t* file, const char16_t* widgetName) override;
  void DecodeEntities(GRPSTRING& text) override;
  // The text with "<", ">", "&" and both quotation marks as entities, so
  // that markup built around it shows it as written.
  static GRPSTRING EscapeMarkup(const GRPSTRING& text);
  // The markup's top-level elements built under parent in order, each
  // after the one before; the first one's widget (text without markup
  // becomes parent's text: null). Refused memory (std::bad_alloc) builds nothing
  // and leaves the page's rules as they were: null and one line.
  GRPWIDGET* InsertMarkup(const GRPSTRING& markup, GRPWIDGET* parent, GRPWIDGET* after) override;

private:
  // InsertMarkup's work; std::bad_alloc passes through.
  GRPWIDGET* InsertMarkupWork(const GRPSTRING& markup, GRPWIDGET* parent, GRPWIDGET* after);
  // Takes a widget the insert built out of its parent and the name groups,
  // and deletes it.
  void TakeOut(GRPWIDGET* widget);
  RAPIDXML* document = nullptr;
  // While the page text is built: decoded texts are lower-cased too.
  bool lowerCase = false;

  // A new document for the text; its first element or null (with the
  // parser's reason in reason).
  XML::ELEMENT* Parse(const GRPSTRING& text, std::string& reason);
  // The page's text read (once) and parsed: its first element in top, or
  // the load result with the reason logged.
  int ParsePage(XML::ELEMENT*& top);
  // Load's work, mutex held; throws std::bad_alloc when refused.
  int Build();
  // The 8-bit text with its references decoded.
  std::string DecodedText(const GRPSTRING& text);
  // The files an element and its children name.
  void NameFiles(XML::ELEMENT* element, std::vector<NAMED>& named);
  // Every top-level element of the parsed document of first, in order,
  // under the parent; the first widget built, or null.
  GRPWIDGET* BuildTopElements(XML::ELEMENT* first, GRPWIDGET* parent, GRPWIDGET* after);
  // One element under the parent (after the given child, or last).
  GRPWIDGET* BuildElement(XML::ELEMENT* element, GRPWIDGET* parent, GRPWIDGET* after);
  static bool IsBlank(char16_t unit);
  // A child that is a run of text: its text, or null.
  static const GRPSTRING* TextOf(XML::ELEMENT* child);
  // A child that is a run of text with more than blanks: its text, or null.
  static const GRPSTRING* TextRun(XML::ELEMENT* child);
  // Text runs and elements both among the children.
  static bool HasTextRuns(XML::ELEMENT* element);
  // A run of text as an inline holder of its words, after parent's
  // children; the holder or null.
  GRPWIDGET* AddTextRun(const GRPSTRING& text, GRPWIDGET* parent);
  // While the page text is built, the widget's decoded text in lower case.
  void LowerText(GRPWIDGET* widget);
};

#endif
