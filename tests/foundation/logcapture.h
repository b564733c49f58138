#ifndef MOPRA_TESTS_FOUNDATION_LOGCAPTURE_H
#define MOPRA_TESTS_FOUNDATION_LOGCAPTURE_H

#include <string>
#include <vector>

#include "foundation/klogsink.h"

// Collects the lines the foundation logs while it is alive.
class LOGCAPTURE
{
public:
  LOGCAPTURE()
  {
    Lines().clear();
    KLOGSINK::SetWriter(&Write);
  }
  ~LOGCAPTURE() { KLOGSINK::SetWriter(nullptr); }

  const std::vector<std::string>& Get() const { return Lines(); }

private:
  static std::vector<std::string>& Lines()
  {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Write(const char* source, int level, const char* message)
  {
    Lines().push_back(std::string(source) + " " + message);
  }
};

#endif
