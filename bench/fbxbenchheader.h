#ifndef MOPRA_BENCH_FBXBENCHHEADER_H
#define MOPRA_BENCH_FBXBENCHHEADER_H

// The scene information of an FBX 7 text header ("FBXHeaderExtension")
// naming the program that wrote the file, as exporters write it: the
// classic reader (GRPFILE3DFBX) refuses a file without it.
namespace FBXBENCHHEADER
{
const char* const SCENEINFO = "\tSceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {\n\t\tProperties70:  {\n"
                              "\t\t\tP: \"Original|ApplicationName\", \"KString\", \"\", \"\", \"Blender\"\n"
                              "\t\t}\n\t}\n";
} // namespace FBXBENCHHEADER

#endif
