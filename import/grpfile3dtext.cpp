/*
 * Loads a model text file whole into one buffer and hands it out as lines, words and numbers. Read
 * or SetText resets the counters and lays a cursor and a view over the same bytes; NextLine moves
 * the cursor on, and the word and number helpers then eat up the line it gave. The words and lines
 * are views into that buffer, so they end with the next Read, SetText or ReleaseBytes. Skipped
 * lines and numbers read as 0 are counted on the way, and ReportSkipped logs them afterwards.
 */
#include "import/grpfile3dtext.h"

#include <cmath> // isfinite
#include <memory>
#include <new> // std::bad_alloc

#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "platform/grpfactory.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "platform/os/osmemory.h"

bool GRPFILE3DTEXT::Read(const char16_t* path, const char* source)
{
  ReleaseBytes();
  lineNumber = skipped = firstSkippedLine = zeroed = firstZeroedLine = 0;
  firstReason = nullptr;
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  std::unique_ptr<GRPFILE> file(factory ? factory->CreateFile() : nullptr);
  if (factory && !file)
    throw std::bad_alloc();
  if (!file || file->Open(path, GRPFILE::MODE_READ) != 0)
  {
    const char16_t* reason = file ? file->GetErrorText()->Get() : nullptr;
    KLOGSINK::Log(source, 4, "Cannot open \"%ls\": %ls", path ? path : u"", reason ? reason : u"no file object");
    return false;
  }
  // The size of the regular file; above 4 GiB - 1 it reads 0xFFFFFFFF.
  uint32_t size = file->QuerySize();
  if (size > KREADERLIMITS::OBJ_MAX_FILE_BYTES)
  {
    KLOGSINK::Log(source, 4, "\"%ls\" is larger than %zu bytes", path, KREADERLIMITS::OBJ_MAX_FILE_BYTES);
    file->Close();
    return false;
  }
  // Read whole: a mapping would fault when the file is cut short while it is
  // walked; a read that is cut short gives the shorter text, one that fails
  // gives none.
  owned.reset(new char[(size_t)size + 1]);
  bool read = ReadWhole(*file, (size_t)size);
  file->Close();
  if (!read)
  {
    const char16_t* reason = file->GetErrorText()->Get();
    KLOGSINK::Log(source, 4, "Cannot read \"%ls\": %ls", path, reason ? reason : u"read error");
    // ReadWhole has already set the cursor over the part that did arrive; without this NextLine
    // would walk it.
    ReleaseBytes();
    return false;
  }
  // Taken before any line is read, so HasLine can search the text from its start however far
  // NextLine has gone.
  bytes = text.GetRest();
  return true;
}

bool GRPFILE3DTEXT::ReadGraphics(const char16_t* file, const char* source, GRPSTRING& full)
{
  full.Set(PATHMANAGER::GetInstance()->GetPath(u"graphics"));
  full.Add(file ? file : u"");
  return Read(full.Get(), source);
}

bool GRPFILE3DTEXT::ReadWhole(GRPFILE& file, size_t size)
{
  // Written whole at once: large pages are had in far fewer faults.
  OSMEMORY::PreferLargePages(owned.get(), size);
  size_t got = size ? file.Read(owned.get(), (uint32_t)size) : 0;
  text = KTEXTCURSOR(owned.get(), got);
  // With size 100 and 60 bytes got, no read error means a text of 60 bytes and true; an error
  // means false. An empty file is got == size, 0 == 0.
  return got == size || !file.GetReadError();
}

void GRPFILE3DTEXT::ReleaseBytes()
{
  owned.reset();
  text = KTEXTCURSOR();
  bytes = std::string_view();
}

void GRPFILE3DTEXT::SetText(std::string_view bytes)
{
  // A view of this object's own buffer must not be passed in: it is freed here, before the cursor
  // is set over it.
  ReleaseBytes();
  text = KTEXTCURSOR(bytes);
  this->bytes = bytes;
  lineNumber = skipped = firstSkippedLine = zeroed = firstZeroedLine = 0;
  firstReason = nullptr;
}

bool GRPFILE3DTEXT::NextLine(KTEXTCURSOR& line)
{
  while (!text.IsEnd())
  {
    std::string_view taken = text.ReadLine();
    // Counted before the limit is tested, so Skip records the right line and the numbers stay
    // those of the file, the first being 1.
    lineNumber++;
    if (taken.size() > lineLimit)
    {
      Skip("longer than the line limit");
      continue;
    }
    line = KTEXTCURSOR(taken);
    return true;
  }
  return false;
}

bool GRPFILE3DTEXT::HasLine(std::string_view word, std::string_view holds) const
{
  // Only the lines that hold the text are looked at.
  size_t from = 0;
  // An empty text to look for ends in false without a search.
  while (!holds.empty())
  {
    // For "f" and "/" in "v 1 2\nf 1/2 3" the hit is at 9, the LF before it at 5, so the line
    // starts at 6; its first word is "f" and the rest holds "/".
    size_t hit = bytes.find(holds, from);
    if (hit == std::string_view::npos)
      return false;
    size_t start = bytes.rfind('\n', hit);
    start = start == std::string_view::npos ? 0 : start + 1;
    KTEXTCURSOR rest(bytes.substr(start));
    KTEXTCURSOR line(rest.ReadLine());
    if (line.GetRemaining() <= lineLimit && NextWord(line) == word && line.Find(holds) != KTEXTCURSOR::NONE)
      return true;
    // Goes on behind this line, so one with several hits is tested once.
    from = (size_t)(rest.GetPosition() - bytes.data());
  }
  return false;
}

void GRPFILE3DTEXT::Skip(const char* reason)
{
  if (!skipped++)
  {
    firstSkippedLine = lineNumber;
    // Only the pointer is kept: the reason must live until ReportSkipped, as a string literal
    // does.
    firstReason = reason;
  }
}

void GRPFILE3DTEXT::ReportSkipped(const char* source, const char16_t* path) const
{
  if (skipped)
    KLOGSINK::Log(source, 3, "\"%ls\": %u line(s) skipped, the first is line %u: %s", path ? path : u"", skipped,
                  firstSkippedLine, firstReason ? firstReason : "");
  if (zeroed)
    KLOGSINK::Log(source, 3, "\"%ls\": %u number(s) nan or inf read as 0, the first in line %u", path ? path : u"",
                  zeroed, firstZeroedLine);
}

std::string_view GRPFILE3DTEXT::NextWord(KTEXTCURSOR& line)
{
  line.SkipWhile(IsBlank);
  return line.TakeWhile([](char c) { return !IsBlank(c); });
}

GRPSTRING GRPFILE3DTEXT::NextWordText(KTEXTCURSOR& line)
{
  std::string_view word = NextWord(line);
  GRPSTRING result;
  result.Set(word.data(), (uint32_t)word.size());
  return result;
}

GRPSTRING GRPFILE3DTEXT::RestText(KTEXTCURSOR& line)
{
  line.SkipWhile(IsBlank);
  std::string_view rest = line.Take(line.GetRemaining());
  while (!rest.empty() && IsBlank(rest.back()))
    rest.remove_suffix(1);
  GRPSTRING result;
  result.Set(rest.data(), (uint32_t)rest.size());
  return result;
}

int GRPFILE3DTEXT::ReadFloats(KTEXTCURSOR& line, float* out, int count)
{
  int read = 0;
  for (int i = 0; i < count; i++)
    out[i] = 0.0f;
  // "1 +2 nan x" with count 4 gives 1, 2, 0, 0 and returns 3: nan counts as read, so later numbers
  // keep their places, while x ends the loop.
  while (read < count)
  {
    line.SkipWhile(IsBlank);
    line.Skip('+');
    if (!line.ReadFloat(out[read]))
      break;
    if (!std::isfinite(out[read]))
    {
      out[read] = 0.0f;
      if (!zeroed++)
        firstZeroedLine = lineNumber;
    }
    read++;
  }
  return read;
}

bool GRPFILE3DTEXT::ReadInt(KTEXTCURSOR& line, int32_t& out)
{
  line.Skip('+');
  return line.ReadInt32(out);
}

bool GRPFILE3DTEXT::IsBlankRest(KTEXTCURSOR& line)
{
  // The blanks are used up even when the answer is false.
  line.SkipWhile(IsBlank);
  return line.IsEnd();
}
