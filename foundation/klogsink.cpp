/*
 * Formats log lines for one process-wide writer, dropping them before any formatting while none is
 * set.
 */
#include "foundation/klogsink.h"

#include <cstdarg>

#include "foundation/kformatter.h"

namespace
{
KLOGSINK::WRITER currentWriter = nullptr;
}

void KLOGSINK::SetWriter(WRITER writer)
{
  currentWriter = writer;
}

KLOGSINK::WRITER KLOGSINK::GetWriter()
{
  return currentWriter;
}

void KLOGSINK::Log(const char* source, int level, const char* format, ...)
{
  // Read once, so the writer tested is the one called.
  WRITER writer = currentWriter;
  if (!writer)
    return;
  char message[2000];
  va_list args;
  va_start(args, format);
  KFORMATTER::FormatNarrow(message, sizeof(message), format, args);
  va_end(args);
  writer(source, level, message);
}
