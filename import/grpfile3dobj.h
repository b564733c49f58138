#ifndef MOPRA_IMPORT_GRPFILE3DOBJ_H
#define MOPRA_IMPORT_GRPFILE3DOBJ_H

#include <string_view>

#include "import/grpfile3d.h"
#include "import/grploadundo.h"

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
// under the "graphics" folder. A texture whose picture is missing or cannot
// be decoded is left out (the picture's reader says why); its material
// keeps its colours.
//
// Memory refused anywhere in a load (the material libraries, their
// textures and pictures included) fails it whole with one line: the target
// is left as it was, and the materials and textures the load made leave the
// material library, so that a later load reads the libraries again. A
// material library loaded by itself is taken back the same way.
class GRPFILE3DOBJ : public GRPFILE3D
{
public:
  ~GRPFILE3DOBJ() override;

  // The target, or null when the file cannot be read or memory is refused.
  GRPOBJECT* Load(const char16_t* file) override;
  // The same over bytes already in memory; objPath names the file for the
  // material library and the log.
  GRPOBJECT* LoadText(std::string_view bytes, const char16_t* objPath);
  // Reads a material library named beside the OBJ file; false when it
  // cannot be read (or memory is refused: nothing of it kept).
  bool LoadMaterials(const char16_t* library, const GRPSTRING& objPath);
  // The same over bytes already in memory.
  bool LoadMaterialsText(std::string_view bytes, const GRPSTRING& objPath);

  // A name read from a file (backslashes as '/'), beside the OBJ file.
  static GRPSTRING Beside(const GRPSTRING& objPath, const GRPSTRING& name);

private:
  // Runs a load whole: memory refused in it takes back what it added to
  // marked (the target, or none) and to the material library, deletes a
  // target it made, and gives refused()'s answer. Inside another load of
  // this reader the refusal goes on to that load.
  template <class WORK, class REFUSED>
  auto Whole(GRPOBJECT* marked, WORK work, REFUSED refused) -> decltype(work());
  GRPOBJECT* Parse(GRPFILE3DTEXT& text, const GRPSTRING& objPath);
  // Elements whose material has no picture (or that have none) draw their
  // diffuse colour: "Diffuse" in place of "Texture".
  static void GivePrograms(GRPOBJECT* object);
  // A load refused memory: one line; null.
  GRPOBJECT* Unread(const char16_t* file);
  // The file's lines into the target (made when none was given).
  void ReadLines(GRPFILE3DTEXT& text, const GRPSTRING& objPath);
  // A library load refused memory: one line, false.
  static bool UnreadMaterials(const char16_t* file);
  // Materials are noted as read from the library file when one is given.
  void ParseMaterials(GRPFILE3DTEXT& text, const GRPSTRING& objPath, const char16_t* library);
  void ReadMaterials(GRPFILE3DTEXT& text, const GRPSTRING& objPath, const char16_t* library);
  // The material a "newmtl" line starts, listed in the library
  // (std::bad_alloc when it cannot be).
  GRPMATERIAL* NewMaterial(KTEXTCURSOR& line, const char16_t* library);

  // What the running load made, and whether one runs.
  GRPLOADUNDO undo;
  bool loading = false;
};

#endif
