/*
 * Passes debug messages through a level filter to one registered printer. The setters change the
 * shared printer and threshold, which Print and PrintWide read at each call.
 */
#include "platform/mopradebug.h"

#include "platform/os/osprocess.h"

namespace MOPRA
{
namespace DEBUG
{
namespace
{
PRINTER* printer = nullptr;
int threshold = 1;
} // namespace

void SetPrinter(PRINTER* value)
{
  printer = value;
}

PRINTER* GetPrinter()
{
  return printer;
}

void SetLevel(int value)
{
  threshold = value;
}

bool Print(int level, const char* source, const char* text)
{
  // With the threshold at 1, level 0 stops here and answers true, while level 1 goes on. Without a
  // printer the text is dropped, yet the answer is still false.
  if (level < threshold)
    return true;
  if (printer)
    printer->Print(level, source, text);
  return false;
}

bool PrintWide(int level, const char* source, const char16_t* text)
{
  if (level < threshold)
    return true;
  if (printer)
    printer->Print(level, source, text);
  return false;
}

bool PrintFormat(int level, const char* source, const char* format, ...)
{
  return true;
}

bool PrintText(int level, const char* source, const char16_t* text)
{
  return false;
}

bool IsDebuggerAttached()
{
  return OSPROCESS::IsDebuggerAttached();
}
} // namespace DEBUG
} // namespace MOPRA
