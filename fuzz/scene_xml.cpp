// The XML scene description readers over arbitrary bytes: the first byte
// picks the front end (even GRPMODEL, odd GRPFILE3D), the rest is saved as
// "scene.xml" in a "graphics" folder beside two tiny OBJ layers ("a.obj",
// "b.obj"), an FBX layer with an animation stack ("c.fbx", so that stacks
// get configured), a description to nest ("f0-inner.xml", "<scene/>") and a
// font ("font.ttf" when the tests' font is there). Sound is off.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/grpstring.h"
#include "fuzz/fuzztempfile.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grptextelement.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpfile3d.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodel.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "scenexml/grpfile3dxml.h"
#include "scenexml/grpmodelxml.h"

namespace
{
void WriteText(const std::string& path, const std::string& text)
{
  WriteFuzzFile(path, (const uint8_t*)text.data(), text.size());
}

void CopyFile(const char* from, const std::string& to)
{
  FILE* source = fopen(from, "rb");
  if (!source)
    return;
  std::string bytes;
  char piece[4096];
  for (size_t n; (n = fread(piece, 1, sizeof piece, source)) > 0;)
    bytes.append(piece, n);
  fclose(source);
  WriteText(to, bytes);
}

// Registers the makers and readers, lays out the folder; the "graphics" path.
std::string Prepare()
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  GRPMODELXML::Register();
  GRPFILE3DFBX::Register();
  // [file3d] the file front end's reader of "xml" registers here.
  GRPFILE3DXML::Register();
  // Text boxes, scores and timers need the text-element maker, as in the game.
  GRPTEXTELEMENT::Register();
  std::string base = FuzzFolder();
  std::string graphics = FuzzSubfolder("graphics");
  const char* mtl = "newmtl red\nKd 1 0 0\n";
  WriteText(graphics + "a.mtl", mtl);
  const std::string corners = "vt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n";
  WriteText(graphics + "a.obj", "mtllib a.mtl\n# object Box\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\n" + corners);
  WriteText(graphics + "b.obj", "# object Plane\nv 0 0 1\nv 1 0 1\nv 0 1 1\n" + corners);
  CopyFile(MOPRA_FUZZ_FBX_LAYER, graphics + "c.fbx");
  WriteText(graphics + "f0-inner.xml", "<scene/>");
  std::string fonts = FuzzSubfolder("fonts");
  CopyFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", fonts + "font.ttf");
  PATHMANAGER* paths = PATHMANAGER::GetInstance();
  paths->SetBasePath(GRPSTRING((base + "/").c_str()).Get());
  paths->AddPath(u"graphics");
  paths->AddPath(u"fonts");
  return graphics;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static std::string graphics = Prepare();
  bool model = size == 0 || (data[0] & 1) == 0;
  WriteFuzzFile(graphics + "scene.xml", size ? data + 1 : data, size ? size - 1 : 0);
  GRPOBJECT* object = new GRPOBJECT();
  if (model)
  {
    GRPMODEL front;
    front.SetObject(object);
    front.Load(u"scene.xml", 0);
  }
  else
  {
    GRPFILE3D front;
    front.SetObject(object);
    front.Load(u"scene.xml");
  }
  // The passes a description made go to a scene; here nobody takes them.
  KVECTOR<GRPPASS*>* passes = object->GetPasses();
  for (uint32_t i = 0; i < passes->size; i++)
    delete passes->data[i];
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return 0;
}
