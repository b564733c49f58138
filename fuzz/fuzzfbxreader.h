#ifndef MOPRA_FUZZ_FUZZFBXREADER_H
#define MOPRA_FUZZ_FUZZFBXREADER_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "geometry/grpanimationcontrol.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Objects get an animation control, so that stacks are registered too. A
// triangle model is read once before the first input, so that what the
// process keeps (the graphics factory, the element and mesh registries, the
// shader library) is made here: made during an input, it would count as a
// leak and libFuzzer would run that input twice. The header names its
// exporter, which the classic reader requires; the shader library, which
// only a skin asks that reader for, is made outright.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  GRPSHADERLIBRARY::GetInstance();
  const char triangle[] = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n"
                          "\tSceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {\n\t\tProperties70:  {\n"
                          "\t\t\tP: \"Original|ApplicationName\", \"KString\", \"\", \"\", \"Blender\"\n\t\t}\n\t}\n}\n"
                          "Objects:  {\n\tGeometry: 2, \"Geometry::G\", \"Mesh\" {\n"
                          "\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n\t\t}\n"
                          "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n"
                          "\tModel: 1, \"Model::M\", \"Mesh\" {\n\t}\n}\n"
                          "Connections:  {\n\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n}\n";
  return LLVMFuzzerTestOneInput((const uint8_t*)triangle, sizeof triangle - 1);
}

// Runs one FBX reader (any class with SetObject and LoadText) over the bytes
// with a target object of its own, freed afterwards.
template <class READER>
int FuzzFbxReader(const uint8_t* data, size_t size)
{
  GRPOBJECT* object = new GRPOBJECT();
  {
    READER reader;
    reader.SetObject(object);
    reader.LoadText(std::string_view((const char*)data, size), u"fuzz.fbx");
  }
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return 0;
}

#endif
