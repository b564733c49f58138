/*
 * Runs the small command strings attached to widgets and moves form contents to and from JSON.
 * RunList cuts a list into commands, Run splits each into verb and argument and passes it to the
 * page, its pass, the widget or one of the form operations here. Submit and ClearForm both find
 * their form through FindTarget and its inputs through CollectInputs. A false result stops the
 * rest of the list, so operations with nothing to act on mostly answer true.
 */
#include "ui/grpwidgetcommands.h"

#include <cstdio>  // snprintf
#include <cstdlib> // strtol

#include "foundation/kjsonnode.h"
#include "platform/moprafactory.h"
#include "platform/sndfactory.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpass.h"

namespace
{
GRPSTRING Wide(const std::string& text)
{
  GRPSTRING wide;
  wide.ConvertFromUTF8(text);
  return wide;
}

bool IsTag(GRPWIDGET* widget, const char16_t* tag)
{
  return *widget->GetTag() == tag;
}

// Parents come before their children, and the search goes on below inputs and nested forms. The
// starting widget itself isn't tested.
void CollectInputs(GRPWIDGET* widget, std::vector<GRPWIDGET*>& out)
{
  for (GRPWIDGET* child : *widget->GetChildren())
  {
    if (IsTag(child, u"input"))
      out.push_back(child);
    CollectInputs(child, out);
  }
}
} // namespace

bool GRPWIDGETCOMMANDS::RunList(GRPWIDGET* widget, const std::string& list)
{
  std::string rest = list;
  while (!rest.empty())
  {
    size_t end = rest.find(';');
    std::string command = rest.substr(0, end);
    if (!Run(widget, command))
      return false;
    // "play:a;close" runs "play:a", then "close". A trailing semicolon leaves nothing and ends the
    // loop.
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
  }
  return true;
}

bool GRPWIDGETCOMMANDS::Run(GRPWIDGET* widget, const std::string& command)
{
  // Only the first colon splits, so "open:a:b" passes "a:b". Spaces aren't trimmed: " close"
  // matches no verb.
  size_t colon = command.find(':');
  std::string verb = command.substr(0, colon);
  std::string argument = colon == std::string::npos ? std::string() : command.substr(colon + 1);
  GRPWIDGETPAGE* page = widget->GetPage();
  if (verb == "close")
  {
    if (page)
      page->RequestClose();
    return true;
  }
  if (verb == "open")
  {
    GRPWIDGETPASS* pass = page ? page->GetPass() : nullptr;
    // Unlike close, this fails without a page or pass, which stops the list.
    return pass && pass->ShowPageByName(Wide(argument).Get());
  }
  if (verb == "play")
    return PlaySound(widget, Wide(argument));
  // Text without leading digits becomes key 0.
  if (verb == "key")
    return widget->SendKey((int)std::strtol(argument.c_str(), nullptr, 10));
  if (verb == "submit")
    return Submit(widget, Wide(argument));
  if (verb == "clear")
    return ClearForm(widget, Wide(argument));
  if (verb == "show" || verb == "hide")
    return widget->SetVisible(Wide(argument), verb == "show");
  return true;
}

// A missing sound factory or a sound that doesn't load still answers true, so later commands run.
bool GRPWIDGETCOMMANDS::PlaySound(GRPWIDGET* widget, const GRPSTRING& name)
{
  SNDFACTORY* sound = MOPRA::FACTORY::GetInstance()->GetSoundFactory();
  if (sound)
  {
    if (SNDELEMENT* element = sound->LoadSound(name.Get(), false))
      sound->PlaySound(element);
  }
  GRPWIDGETPAGE* page = widget->GetPage();
  if (page && page->GetPass())
    page->GetPass()->Notify(47, widget);
  return true;
}

GRPWIDGET* GRPWIDGETCOMMANDS::FindTarget(GRPWIDGET* widget, const GRPSTRING& name)
{
  GRPWIDGET* target = nullptr;
  if (!name.IsEmpty() && widget->GetPage())
    target = widget->GetPage()->FindWidget(name);
  // An unknown name falls back to the enclosing form just as an empty one does.
  return target ? target : widget->GetForm();
}

std::string GRPWIDGETCOMMANDS::EscapeJSON(const GRPSTRING& text)
{
  std::string plain = text.ConvertToStdString();
  std::string out;
  // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and be escaped
  // as control characters.
  for (unsigned char c : plain)
  {
    switch (c)
    {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (c < 0x20)
      {
        char code[8];
        snprintf(code, sizeof(code), "\\u%04x", c);
        out += code;
      }
      else
        out += (char)c;
    }
  }
  return out;
}

std::string GRPWIDGETCOMMANDS::FormJSON(GRPWIDGET* form)
{
  std::vector<GRPWIDGET*> inputs;
  CollectInputs(form, inputs);
  std::string body;
  for (GRPWIDGET* input : inputs)
  {
    // Entries are never empty, so an empty body marks the first one. Without inputs the result is
    // just the braces on two lines.
    if (!body.empty())
      body += ",";
    body += "\n\"" + EscapeJSON(*input->GetName()) + "\":\"" + EscapeJSON(*input->GetText()) + "\"";
  }
  return "{" + body + "\n}\n";
}

bool GRPWIDGETCOMMANDS::Submit(GRPWIDGET* widget, const GRPSTRING& name)
{
  GRPWIDGET* target = FindTarget(widget, name);
  if (!target || !IsTag(target, u"form"))
    return true;
  // Stored before the event goes out, so observers can read the finished text from the form they
  // receive.
  target->GetFormData()->ConvertFromUTF8(FormJSON(target));
  GRPWIDGETPAGE* page = widget->GetPage();
  if (page && page->GetPass())
    page->GetPass()->NotifyObservers(48, target);
  return true;
}

bool GRPWIDGETCOMMANDS::ClearForm(GRPWIDGET* widget, const GRPSTRING& name)
{
  GRPWIDGET* target = FindTarget(widget, name);
  if (!target)
    return true;
  // A named widget that isn't a form is cleared itself, whereas Submit ignores it.
  if (!IsTag(target, u"form"))
  {
    target->Clear();
    return true;
  }
  std::vector<GRPWIDGET*> inputs;
  CollectInputs(target, inputs);
  for (GRPWIDGET* input : inputs)
    input->Clear();
  return true;
}

void GRPWIDGETCOMMANDS::ApplyJSON(GRPWIDGET* widget, const std::string& json)
{
  KJSONNODE document = KJSONNODE::Parse(json);
  for (auto& member : document)
  {
    GRPSTRING key = Wide(member.first);
    for (GRPWIDGET* child : *widget->GetChildren())
    {
      GRPWIDGET* found = child->FindByName(key, child);
      if (found)
      {
        found->SetText(Wide(member.second.GetValue()));
        // The first child whose subtree has the name wins; later ones keep their text, and a key
        // found nowhere is skipped.
        break;
      }
    }
  }
}
