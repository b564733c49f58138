/*
 * Routes the log into one file-wide list while a LOGCAPTURE lives, then gives the sink its former
 * writer back; tests query the list in between.
 */
#include "tests/support/logcapture.h"

#include "tests/support/refusal.h"

namespace
{
// Shared by all captures: constructing a second one empties what the first gathered.
std::vector<LOGCAPTURE::LINE> lines;

void Capture(const char* source, int level, const char* message)
{
  // A line is kept whatever memory the code under test is refused.
  REFUSALPAUSE pause;
  // A std::string cannot be built from null, so null becomes empty text.
  lines.push_back({source ? source : "", level, message ? message : ""});
}
} // namespace

LOGCAPTURE::LOGCAPTURE()
{
  previous = KLOGSINK::GetWriter();
  lines.clear();
  KLOGSINK::SetWriter(Capture);
}

LOGCAPTURE::~LOGCAPTURE()
{
  KLOGSINK::SetWriter(previous);
}

const std::vector<LOGCAPTURE::LINE>& LOGCAPTURE::GetLines() const
{
  return lines;
}

bool LOGCAPTURE::Has(const std::string& message, const std::string& source) const
{
  for (const LINE& line : lines)
    if (line.message == message && (source.empty() || line.source == source))
      return true;
  return false;
}

// Unlike in Has, an empty source here matches only lines without one.
size_t LOGCAPTURE::CountFrom(const std::string& source) const
{
  size_t count = 0;
  for (const LINE& line : lines)
    count += line.source == source;
  return count;
}

void LOGCAPTURE::Clear()
{
  lines.clear();
}
