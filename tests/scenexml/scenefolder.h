#ifndef MOPRA_TESTS_SCENEXML_SCENEFOLDER_H
#define MOPRA_TESTS_SCENEXML_SCENEFOLDER_H

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/grpstring.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "platform/pathmanager.h"
#include "tests/support/testfolder.h"

// A fresh test folder whose "graphics" resource folder holds two OBJ layers
// in MTL colours: "a.obj" (red) and "b.obj" (green). Descriptions and other
// files are written into it by the test.
class SCENEFOLDER
{
public:
  SCENEFOLDER()
  {
    resources = std::filesystem::current_path() / "resources";
    for (const char* folder : {"graphics", "fonts", "sounds"})
      std::filesystem::create_directories(resources / folder);
    PATHMANAGER* paths = PATHMANAGER::GetInstance();
    paths->SetBasePath(GRPSTRING(resources.string()).Get());
    for (const char16_t* key : {u"graphics", u"fonts", u"sounds"})
      paths->AddPath(key);
    Write("a.mtl", "newmtl red\nKd 1 0 0\n");
    const std::string corners = "vt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n";
    Write("a.obj", "mtllib a.mtl\n# object Box\nv -1 -1 0\nv 1 -1 0\nv 0 1 0\nusemtl red\n" + corners);
    Write("b.mtl", "newmtl green\nKd 0 1 0\n");
    Write("b.obj", "mtllib b.mtl\n# object Plane\nv -1 -1 0.5\nv 1 -1 0.5\nv 1 1 0.5\nusemtl green\n" + corners);
  }
  ~SCENEFOLDER() { GRPMATERIALLIBRARY::DelInstance(); }
  SCENEFOLDER(const SCENEFOLDER&) = delete;
  SCENEFOLDER& operator=(const SCENEFOLDER&) = delete;

  // Writes a file under "graphics" (bytes as given).
  void Write(const std::string& name, const std::string& bytes)
  {
    std::ofstream(resources / "graphics" / name, std::ios::binary) << bytes;
  }
  std::filesystem::path GetResources() const { return resources; }
  // Copies the descriptions of the test data folder, those of its subfolders
  // too, into "graphics" (they name each other by file name alone).
  void CopyFixtures()
  {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(MOPRA_TEST_DATA))
      if (entry.is_regular_file())
        std::filesystem::copy_file(entry.path(), resources / "graphics" / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
  }

  // A take of one second under key on the object's animation control (made
  // when the object has none), as a layer file with animation would leave.
  static GRPANIMATION::STACK* AddStack(GRPOBJECT* object, uint32_t key)
  {
    GRPANIMATION::CONTROL* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
    if (!control)
    {
      control = new GRPANIMATION::CONTROL();
      object->SetAnimationControl(control);
    }
    GRPANIMATION::STACK* stack = new GRPANIMATION::STACK();
    stack->AddLayer(new GRPANIMATION::LAYER());
    stack->SetLocalStop(GRPANIMATION::TICKS_PER_SECOND);
    stack->SetStop(GRPANIMATION::TICKS_PER_SECOND);
    control->AddStack(stack, key);
    return stack;
  }

private:
  TESTFOLDER folder;
  std::filesystem::path resources;
};

#endif
