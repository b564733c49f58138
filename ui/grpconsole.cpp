/*
 * Carries debug lines from the threads that print them to paragraphs on a console page. Print only
 * appends to a queue under the mutex; Render takes the same mutex, looks for the page's body until
 * it has one and calls Flush, which moves one line into the page. Init registers the console as
 * the debug printer, so debug text arrives here only after it, and the destructor withdraws the
 * registration.
 */
#include "ui/grpconsole.h"

#include <new> // nothrow

#include "platform/inpbutton.h"
#include "platform/inpdevice.h"
#include "platform/inpmanager.h"
#include "platform/kmutex.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"

const char* const GRPCONSOLE::PAGE =
  "<html><body style=\"color:lightgreen;border:1px solid lightgreen;background-color:black;opacity:0.8;"
  "width:100%;height:20%;font-size:14px;\"></body></html>";

namespace
{
std::string Escape(const std::string& text)
{
  GRPSTRING wide;
  wide.ConvertFromUTF8(text);
  return GRPWIDGETPAGEHTML::EscapeMarkup(wide).ConvertToStdString();
}
} // namespace

GRPCONSOLE::GRPCONSOLE()
{
  SetName(u"mopra::console");
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
  // Level 2 has no entry here, so its lines take MakeMarkup's white.
  colours = {{0, "white"}, {1, "lightgreen"}, {3, "yellow"}, {4, "red"}};
}

GRPCONSOLE::~GRPCONSOLE()
{
  if (MOPRA::DEBUG::GetPrinter() == this)
    MOPRA::DEBUG::SetPrinter(nullptr);
  lines.clear();
  colours.clear();
  delete mutex;
}

GRPPASS* GRPCONSOLE::Make()
{
  return new (std::nothrow) GRPCONSOLE();
}

void GRPCONSOLE::Print(int level, const char* tag, const char* text)
{
  KMUTEXLOCK hold(mutex);
  // Null text or tag is queued as an empty string, and both are copied, so the caller's buffers
  // may go after the call.
  lines.push_back({text ? text : "", level, tag ? tag : ""});
}

void GRPCONSOLE::Print(int level, const char* tag, const char16_t* text)
{
  Print(level, tag, GRPSTRING(text ? text : u"").ConvertToStdString().c_str());
}

size_t GRPCONSOLE::GetQueuedCount()
{
  KMUTEXLOCK hold(mutex);
  return lines.size();
}

std::string GRPCONSOLE::MakeMarkup(const LINE& line)
{
  auto colour = colours.find(line.level);
  // A level without a colour shows white (an empty declaration would be
  // dropped by the sheet reader and the parent's colour shown instead).
  std::string name = colour == colours.end() ? std::string("white") : colour->second;
  return "<p style=\"color:" + Escape(name) + "\">" + Escape(line.tag + " " + line.text) + "</p>";
}

void GRPCONSOLE::Flush()
{
  // Render already holds this mutex when it calls here, so one thread must be able to take it
  // twice.
  KMUTEXLOCK hold(mutex);
  GRPWIDGETPAGE* page = stack.empty() ? nullptr : stack.back();
  if (lines.empty() || !body || !page)
    return;
  // The console steps down as printer during the insertion; debug output from the page work would
  // otherwise join the queue and feed itself.
  bool registered = MOPRA::DEBUG::GetPrinter() == this;
  if (registered)
    MOPRA::DEBUG::SetPrinter(nullptr);
  LINE line = lines.front();
  lines.erase(lines.begin());
  // Room is made before the insertion: of 31 paragraphs the oldest goes, 30 stay, and the new one
  // makes 31 again.
  if (body->GetChildren()->size() >= MAX_LINES)
    body->RemoveChild(body->GetChildren()->front());
  GRPSTRING markup;
  markup.ConvertFromUTF8(MakeMarkup(line));
  page->InsertMarkup(markup, body, nullptr);
  if (registered)
    MOPRA::DEBUG::SetPrinter(this);
}

bool GRPCONSOLE::Init()
{
  if (pages.empty())
  {
    GRPWIDGETPAGE* page = new (std::nothrow) GRPWIDGETPAGEHTML();
    if (page)
    {
      page->SetHTML(GRPSTRING(PAGE));
      AddPage(page);
    }
  }
  MOPRA::DEBUG::SetPrinter(this);
  return GRPWIDGETPASS::Init();
}

bool GRPCONSOLE::Render()
{
  KMUTEXLOCK hold(mutex);
  bool result = GRPPASS::Render();
  if (!body)
  {
    GRPWIDGETPAGE* page = GetCurrentPage();
    body = page ? page->FindWidgetByTag(GRPSTRING("body")) : nullptr;
  }
  Flush();
  INPDEVICE* keyboard = INPMANAGER::GetInstance()->GetDevice(INPDEVICE_TYPE_KEYBOARD);
  INPBUTTON* tab = keyboard ? keyboard->GetButton(INPBUTTON::TAB) : nullptr;
  if (tab && tab->GetState() == INPBUTTON_STATE_RELEASED)
    SetEnabled(!IsEnabled());
  return result;
}
