#ifndef MOPRA_IMPORT_GRPFILE3DOBJ_H
#define MOPRA_IMPORT_GRPFILE3DOBJ_H

#include <string_view>

#include "import/grpfile3d.h"

class GRPFILE3DTEXT;

// Reader of Wavefront OBJ files in the per-object triangle form: every
// "# object NAME" comment starts an element with its own mesh; faces are
// triangles "f v/t/n v/t/n v/t/n". Indices count over the whole file (a
// negative one from the current end of its list). The material library the
// file names ("mtllib") is read into the material library.
//
// A line it cannot use is skipped (faces before the first object, faces of
// other forms, indices outside their lists, over-long lines); the file gets
// one log line naming the first. Paths are under the "graphics" folder.
class GRPFILE3DOBJ : public GRPFILE3D
{
public:
  ~GRPFILE3DOBJ() override;

  // The target, or null when the file cannot be read.
  GRPOBJECT* Load(const char16_t* file) override;
  // The same over bytes already in memory; objPath names the file for the
  // material library and the log.
  GRPOBJECT* LoadText(std::string_view bytes, const char16_t* objPath);
  // Reads a material library named beside the OBJ file; false when it
  // cannot be read.
  bool LoadMaterials(const char16_t* library, const GRPSTRING& objPath);
  // The same over bytes already in memory.
  bool LoadMaterialsText(std::string_view bytes, const GRPSTRING& objPath);

  // A name read from a file (backslashes as '/'), beside the OBJ file.
  static GRPSTRING Beside(const GRPSTRING& objPath, const GRPSTRING& name);

private:
  GRPOBJECT* Parse(GRPFILE3DTEXT& text, const GRPSTRING& objPath);
  void ParseMaterials(GRPFILE3DTEXT& text, const GRPSTRING& objPath);
};

#endif
