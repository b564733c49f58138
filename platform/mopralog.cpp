/*
 * Formats messages and appends them to the log file as time-stamped UTF-8 lines. Log and LogWide
 * build the text in a fixed buffer, and wide text is converted on the way, so that all output,
 * including what arrives through KLOGSINK, ends in WriteLine. The first line written without an
 * earlier Init initialises the log under the name "log". The mutex and the file object come from
 * the platform factory, are shared by all callers and belong to the log.
 */
#include "platform/mopralog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/kformatter.h"
#include "foundation/klogsink.h"
#include "platform/grpfile.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"
#include "platform/os/osclock.h"
#include "platform/pathmanager.h"

namespace MOPRA
{
namespace
{
LOG* instance = nullptr;

void SinkWriter(const char* source, int level, const char* message)
{
  LOG::GetInstance()->WriteLine(level, message, source);
}
} // namespace

LOG* LOG::GetInstance()
{
  if (!instance)
  {
    instance = new LOG();
    // Set after instance, because SinkWriter calls GetInstance: a message arriving while instance
    // is still null would build another log.
    KLOGSINK::SetWriter(SinkWriter);
  }
  return instance;
}

void LOG::DelInstance()
{
  // Only the log's own writer is removed, so one that replaced it stays. This comes before the
  // delete, so that sink messages no longer lead to an object being destroyed.
  if (KLOGSINK::GetWriter() == SinkWriter)
    KLOGSINK::SetWriter(nullptr);
  delete instance;
  instance = nullptr;
}

LOG::LOG()
{
  FACTORY* platform = FACTORY::GetInstance();
  mutex = platform->CreateMutex();
  file = platform->CreateFile();
}

LOG::~LOG()
{
  delete mutex;
  delete file;
}

int LOG::Init(const char16_t* name)
{
  // After shut-down the folder registry is gone: a late line must not
  // create a log at the root of the file system.
  const char16_t* base = PATHMANAGER::GetInstance()->GetBasePath();
  if (!base || !base[0])
    return -1;
  GRPSTRING lower(name ? name : u"");
  lower.ToLowerCase();
  {
    // The guard's scope ends before LogWide, which leads to WriteLine and the same mutex. A name
    // "Game" gives "/game.log" under the base folder.
    KMUTEXLOCK lock(mutex);
    path.Set(base);
    path.Add(u"/");
    path.Add(lower);
    path.Add(u".log");
    // Must be set before LogWide below: WriteLine calls Init while this is false, so the two would
    // call each other without end.
    initialised = true;
  }
  LogWide("MOPRA::LOG::Init", 0, u"Initializing %ls", name ? name : u"");
  return 0;
}

int LOG::Init(const char* name)
{
  GRPSTRING wide;
  if (name)
    wide.ConvertFromUTF8(std::string(name));
  return Init(wide.Get() ? wide.Get() : u"");
}

bool LOG::Log(const char* source, int level, const char* format, ...)
{
  if (!enabled)
    return true;
  if (!format)
    format = "";
  char message[MESSAGE_LIMIT];
  // A format too long to be used is never formatted: it is often a text
  // whose '%' signs have no arguments.
  int length = -1;
  // With the limit of 2000, formats of up to 1998 bytes are formatted; longer ones leave length at
  // -1 and are copied as they are.
  if (strlen(format) < MESSAGE_LIMIT - 1)
  {
    va_list args;
    va_start(args, format);
    length = KFORMATTER::FormatNarrow(message, sizeof(message), format, args);
    va_end(args);
  }
  // A longer message stays in the buffer cut to its size.
  if (length < 0)
  {
    strncpy(message, format, MESSAGE_LIMIT - 1);
    // strncpy writes no terminator when the source fills the count, so the last byte is set here.
    message[MESSAGE_LIMIT - 1] = 0;
  }
  return WriteLine(level, message, source);
}

bool LOG::LogWide(const char* source, int level, const char16_t* format, ...)
{
  if (!enabled)
    return true;
  char16_t message[MESSAGE_LIMIT];
  va_list args;
  va_start(args, format);
  int length = KFORMATTER::FormatWide(message, MESSAGE_LIMIT, format ? format : u"", args);
  va_end(args);
  // After a failed format the line is still written, with its time and source but an empty
  // message.
  if (length < 0)
    message[0] = 0;
  return WriteLineWide(level, message, source);
}

bool LOG::WriteLineWide(int level, const char16_t* text, const char* source)
{
  std::string utf8 = text ? GRPSTRING(text).ConvertToStdString() : std::string();
  return WriteLine(level, utf8.c_str(), source);
}

std::string LOG::BuildLine(int year, int month, int day, int hour, int minute, int second,
                           long long millisecond, const char* source, const char* text)
{
  char head[96];
  snprintf(head, sizeof(head), "%04d-%02d-%02d %02d:%02d:%02d::%03lld ", year, month, day, hour,
           minute, second, millisecond);
  std::string line = head;
  char tag[32];
  const char* shown = source ? source : "";
  // "MOPRA::LOG::Init" has 16 characters and gets 4 spaces in front. A source of 20 or more is
  // used whole, so a longer one shifts the message to the right.
  if (strlen(shown) < 20)
  {
    snprintf(tag, sizeof(tag), "%20s", shown);
    shown = tag;
  }
  line += shown;
  line += ' ';
  line += text ? text : "";
  line += "\r\n";
  return line;
}

bool LOG::WriteLine(int level, const char* text, const char* source)
{
  if (!enabled)
    return true;
  // Runs before the lock below, because Init uses the same mutex itself. Without a resource folder
  // Init fails and the line is dropped.
  if (!initialised && (Init(u"log") != 0 || !initialised))
    return false;
  OSCLOCK::LOCALTIME now = OSCLOCK::GetLocalTime();
  std::string line = BuildLine(now.year, now.month, now.day, now.hour, now.minute, now.second,
                               (long long)now.millisecond, source, text);
  KMUTEXLOCK lock(mutex);
  if (!file || !lock.Lock())
    return false;
  // When the file cannot be opened the line is lost without notice; the result is false either
  // way.
  if (file->Open(path.Get(), GRPFILE::MODE_APPEND) == 0)
  {
    file->Write(line.data(), (uint32_t)line.size());
    file->Close();
  }
  return false;
}
} // namespace MOPRA
