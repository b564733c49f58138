#ifndef MOPRA_TESTS_SUPPORT_LOGCAPTURE_H
#define MOPRA_TESTS_SUPPORT_LOGCAPTURE_H

#include <string>
#include <vector>

#include "foundation/klogsink.h"

// Catches the log lines written while it lives (one capture at a time).
class LOGCAPTURE
{
public:
  struct LINE
  {
    std::string source;
    int level;
    std::string message;
  };

  LOGCAPTURE();
  ~LOGCAPTURE();

  const std::vector<LINE>& GetLines() const;
  // True when a line with this message (and this source, when given) came.
  bool Has(const std::string& message, const std::string& source = std::string()) const;
  // The lines that came from this source.
  size_t CountFrom(const std::string& source) const;
  void Clear();

private:
  KLOGSINK::WRITER previous;
};

#endif
