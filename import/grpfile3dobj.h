#ifndef MOPRA_IMPORT_GRPFILE3DOBJ_H
#define MOPRA_IMPORT_GRPFILE3DOBJ_H

#include <string_view>

#include "import/grpfile3d.h"

class GRPFILE3DTEXT;
class GRPMATERIAL;
class KTEXTCURSOR;

// Reader of Wavefront OBJ files. In a file with a "# object NAME" comment
// every such line starts an element with its own mesh; in any other file
// "o NAME" lines do, the first face before any object starts one named
// after the file, and a "usemtl" changing the material of an element that
// has faces starts another of the same name. In both forms an element that
// names no material takes the one named last. Faces are polygons of
// corners v, v/t, v//n or v/t/n, split into triangles on their plane
// (GRPFILE3DOBJPOLYGON); a missing texture coordinate is (0,0,0), a missing
// normal the triangle's own. Indices count over the whole file (a negative
// one from the current end of its list).
//
// A "g NAME" line names the faces after it: the element being filled takes
// the name while it has no faces; after faces the next face starts an
// element of that name (outside the "# object" form). A bare "g" names
// nothing.
//
// The material libraries the file names ("mtllib", one or more) are read
// into the material library, each material noted with its library file;
// "usemtl" looks in this file's libraries first, then the whole material
// library. A library file read before is not read again. Material names
// ("newmtl", "usemtl") and texture names ("map_Kd", after its options) run
// to the end of their line. Numbers "nan" and "inf" read as 0, with one log
// line.
//
// A line it cannot use is skipped (faces before the first object in the
// "# object" form, other corner forms, indices outside their lists,
// over-long lines); the file gets one log line naming the first. Paths are
// under the "graphics" folder.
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
  // A file whose text or path could not be made: one line; the target
  // given, untouched, or null.
  GRPOBJECT* Unread(const char16_t* file);
  // The file's lines into the target (made when none was given).
  void ReadLines(GRPFILE3DTEXT& text, const GRPSTRING& objPath);
  // A library whose text or path could not be made: one line, false.
  static bool UnreadMaterials(const char16_t* file);
  // Materials are noted as read from the library file when one is given.
  void ParseMaterials(GRPFILE3DTEXT& text, const GRPSTRING& objPath, const char16_t* library);
  void ReadMaterials(GRPFILE3DTEXT& text, const GRPSTRING& objPath, const char16_t* library);
  // The material a "newmtl" line starts, listed in the library; null with
  // the line skipped when it cannot be listed.
  static GRPMATERIAL* NewMaterial(GRPFILE3DTEXT& text, KTEXTCURSOR& line, const char16_t* library);
};

#endif
