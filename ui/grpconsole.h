#ifndef MOPRA_UI_GRPCONSOLE_H
#define MOPRA_UI_GRPCONSOLE_H

#include <map>
#include <string>
#include <vector>

#include "platform/mopradebug.h"
#include "ui/grpwidgetpass.h"

class GRPWIDGET;
class KMUTEX;

// The on-screen console: a page pass that is also the process's debug
// printer. Printed lines wait in a queue (any thread); each frame the oldest
// becomes one coloured paragraph of the console page, which keeps at most
// 31 lines. Tab hides and shows it.
class GRPCONSOLE : public MOPRA::DEBUG::PRINTER, public GRPWIDGETPASS
{
public:
  struct LINE
  {
    std::string text;
    int level;
    std::string tag;
  };
  static constexpr size_t MAX_LINES = 31;
  static const char* const PAGE;

  GRPCONSOLE();
  ~GRPCONSOLE() override;

  // The maker of the pass type "console".
  static GRPPASS* Make();

  void Print(int level, const char* tag, const char* text) override;
  void Print(int level, const char* tag, const char16_t* text) override;
  // The oldest line into the page; it stays queued while the page has no body.
  void Flush();

  bool Init() override;
  bool Render() override;

  size_t GetQueuedCount();
  GRPWIDGET* GetBody() const { return body; }
  // The paragraph markup of a line: tag and text escaped, shown as written.
  std::string MakeMarkup(const LINE& line);

private:
  KMUTEX* mutex = nullptr;
  std::vector<LINE> lines;
  std::map<int, std::string> colours;
  GRPWIDGET* body = nullptr;
};

#endif
