#ifndef MOPRA_IMPORT_GRPFILE3DFBX_H
#define MOPRA_IMPORT_GRPFILE3DFBX_H

#include <cstdint>
#include <deque>
#include <map>
#include <string_view>
#include <vector>

#include "import/fbxdata.h"
#include "import/fbxnode.h"
#include "import/grpfile3d.h"

class GRPELEMENT;
class GRPFILE3DTEXT;
class GRPMATERIAL;
class GRPNODE;
class KTEXTCURSOR;

// Reader of FBX 7 text files: the file becomes a tree of FBXNodes, then
// "Mesh" geometries become elements of triangles, "Model"s nodes and
// "Material"s library materials, joined by the "OO" links. Other objects
// are read into the tree and left alone.
//
// The target is never deleted: a file it cannot use gives null, one log
// line and an untouched target. Nesting and array sizes are bounded
// (KREADERLIMITS); paths are under the "graphics" folder.
class GRPFILE3DFBX : public GRPFILE3D
{
public:
  GRPFILE3DFBX();
  ~GRPFILE3DFBX() override;

  // Registers this reader for "fbx" with the file front end.
  static void Register();
  static GRPFILE3D* Make();

  GRPOBJECT* Load(const char16_t* file) override;
  // The same over bytes already in memory; path names them in the log.
  GRPOBJECT* LoadText(std::string_view bytes, const char16_t* path);
  void Clear() override;

  // Number grammar: blanks, sign, digits, '.', digits, exponent (clamped
  // to 308). Stops at the first other character; 0 when nothing fits.
  static double ParseNumber(std::string_view text);
  // An optional '-' and digits; 0 when nothing fits.
  static int64_t ParseInteger(std::string_view text);

  // The document tree of the last load (valid until the next one).
  FBXNode* GetRoot() { return root; }
  // Depth-first search from start resuming after its last hit.
  FBXNode* FindNode(std::string_view key, FBXNode* start);
  // The same over start and its direct children only.
  FBXNode* FindChild(std::string_view key, FBXNode* start);
  // 1 "Maya", 2 "3ds Max", else 0.
  int32_t GetExporter() const { return exporter; }

private:
  FBXNode* Search(std::string_view key, FBXNode* start, bool deep);
  GRPOBJECT* Read(GRPFILE3DTEXT& text, const char16_t* path);
  void Reset();
  FBXNode* NewNode();
  // Fills node with the lines of its block; false when the nesting is too
  // deep (the file is then refused).
  bool ParseBlock(GRPFILE3DTEXT& text, FBXNode* node, int depth);
  void ParseArray(GRPFILE3DTEXT& text, FBXData* data, KTEXTCURSOR count);
  static void SkipBlock(GRPFILE3DTEXT& text);
  bool IsSkipped(const GRPSTRING& key) const;
  // Why the tree is no scene, or null.
  const char* CheckScene();
  void ReadGlobalSettings();
  void ReadObjects();
  void ReadGeometry(FBXNode* geometry, uint64_t id);
  void ReadModel(FBXNode* model, uint64_t id);
  void ReadMaterial(FBXNode* material, uint64_t id);
  void LinkObjects();
  void FinishObject();
  FBXNode* FindProperty(FBXNode* block, std::string_view name);
  bool GetVector(FBXNode* block, std::string_view name, float (&out)[3]);

  FBXNode* root = nullptr;
  FBXNode* connections = nullptr;
  FBXNode* objects = nullptr;
  std::deque<FBXNode> nodePool;
  std::deque<FBXData> dataPool;
  std::vector<GRPSTRING> skipList;
  bool tooDeep = false;
  int32_t exporter = 0;
  float unitScaleFactor = 1.0f;
  float originalUnitScaleFactor = 1.0f;
  // Objects made by this load, by file id (the target or the material
  // library holds them).
  std::map<uint64_t, GRPELEMENT*> elements;
  std::map<uint64_t, GRPNODE*> nodes;
  std::map<uint64_t, GRPMATERIAL*> materials;
};

#endif
