/*
 * Swaps the log's writer for one that keeps the first line of level 4 or above, then splits that
 * text into file name and reason. The writer is a plain function, so the caught text lives in
 * file-level variables shared by all instances; constructing another clears it.
 */
#include "game/gameerrorline.h"

namespace
{
const int LEVEL_ERROR = 4;

bool caught = false;
std::string message;

void Catch(const char*, int level, const char* text)
{
  if (caught || level < LEVEL_ERROR)
    return;
  caught = true;
  message = text ? text : "";
}

// Where the file name in front of the reason ends: "path: reason" or
// "\"path\": reason" (a name has an extension). npos when there is none.
size_t NameEnd(const std::string& text)
{
  size_t end = text.find(": ");
  if (end == std::string::npos || end == 0)
    return std::string::npos;
  std::string name = text.substr(0, end);
  // Without a dot, the text before the colon is not taken for a file: "read failed: bad size"
  // stays whole.
  if (name.find('.') == std::string::npos)
    return std::string::npos;
  return end;
}
} // namespace

GAMEERRORLINE::GAMEERRORLINE()
{
  previous = KLOGSINK::GetWriter();
  caught = false;
  message.clear();
  KLOGSINK::SetWriter(Catch);
}

GAMEERRORLINE::~GAMEERRORLINE()
{
  KLOGSINK::SetWriter(previous);
}

bool GAMEERRORLINE::Caught() const
{
  return caught;
}

const std::string& GAMEERRORLINE::GetMessage() const
{
  return message;
}

std::string GAMEERRORLINE::GetReason() const
{
  size_t end = NameEnd(message);
  return end == std::string::npos ? message : message.substr(end + 2);
}

std::string GAMEERRORLINE::GetFileName() const
{
  size_t end = NameEnd(message);
  if (end == std::string::npos)
    return std::string();
  std::string name = message.substr(0, end);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  // A quoted "x/a.fbx" has lost its quotes by now and gives a.fbx.
  size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}
