#ifndef MOPRA_PLATFORM_MOPRADEBUG_H
#define MOPRA_PLATFORM_MOPRADEBUG_H

#include "foundation/grpstring.h"

namespace MOPRA
{
// A hook through which an in-game console can receive debug messages.
namespace DEBUG
{
class PRINTER
{
public:
  virtual ~PRINTER() = default;
  virtual void Print(int level, const char* source, const char* text) = 0;
  virtual void Print(int level, const char* source, const char16_t* text) = 0;
};

// Null unregisters; the printer is not owned.
void SetPrinter(PRINTER* printer);
PRINTER* GetPrinter();
// Levels below the threshold (1 by default) are filtered.
void SetLevel(int threshold);
// True when filtered; otherwise the registered printer gets the text and the
// answer is false.
bool Print(int level, const char* source, const char* text);
bool PrintWide(int level, const char* source, const char16_t* text);
// The game's message entry points, which print nothing in this engine.
bool PrintFormat(int level, const char* source, const char* format, ...);
bool PrintText(int level, const char* source, const char16_t* text);
bool IsDebuggerAttached();
} // namespace DEBUG
} // namespace MOPRA

#endif
