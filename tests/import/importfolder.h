#ifndef MOPRA_TESTS_IMPORT_IMPORTFOLDER_H
#define MOPRA_TESTS_IMPORT_IMPORTFOLDER_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "foundation/grpobserver.h"
#include "graphics/grpmateriallibrary.h"
#include "platform/pathmanager.h"
#include "tests/support/testfolder.h"

// The bytes of a committed fixture of tests/import/data.
inline std::string ImportFixture(const char* name)
{
  std::ifstream in(std::string(MOPRA_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh test folder whose "graphics" resource folder holds the committed
// OBJ/MTL fixtures with their folders; files can be added to it.
class IMPORTFOLDER
{
public:
  IMPORTFOLDER()
  {
    graphics = std::filesystem::current_path() / "resources" / "graphics";
    std::filesystem::create_directories(graphics);
    std::filesystem::copy(MOPRA_TEST_DATA, graphics, std::filesystem::copy_options::recursive);
    PATHMANAGER* paths = PATHMANAGER::GetInstance();
    paths->SetBasePath(GRPSTRING((std::filesystem::current_path() / "resources").string()).Get());
    paths->AddPath(u"graphics");
  }
  ~IMPORTFOLDER() { GRPMATERIALLIBRARY::DelInstance(); }

  // Writes a file under "graphics" (bytes as given).
  void Write(const std::string& name, const std::string& bytes)
  {
    std::filesystem::path file = graphics / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::string GetGraphics() const { return graphics.string() + "/"; }

private:
  TESTFOLDER folder;
  std::filesystem::path graphics;
};

// Records the events a subject sends, with their senders.
class EVENTLOG : public GRPOBSERVER
{
public:
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    events.push_back(event);
    senders.push_back(subject);
    return true;
  }
  std::vector<int> events;
  std::vector<GRPSUBJECT*> senders;
};

#endif
