#ifndef MOPRA_PLATFORM_WINDOWS_GRPWINDOWSDIR_H
#define MOPRA_PLATFORM_WINDOWS_GRPWINDOWSDIR_H

#include "platform/grpdir.h"

// The platform folder listing. Regular files count as files and folders as
// folders; other entries (devices, sockets, broken links) are never listed.
class GRPWINDOWSDIR : public GRPDIR
{
public:
  bool Exists(const char16_t* path) override;
  int Readable(const char16_t* path, std::string& reason) override;
  bool List(const char* folder, std::vector<std::string>& names, int flags) override;
  bool List(const char16_t* folder, KVECTOR<GRPSTRING*>& names, int flags) override;
};

#endif
