#ifndef MOPRA_GAME_GAMEASSETS_H
#define MOPRA_GAME_GAMEASSETS_H

#include <string>
#include <vector>

namespace MOPRA
{
class OBJECT;
}

// The models and nodes the game reaches into without a further test. They
// are loaded and checked once, before the round can start.
class GAMEASSETS
{
public:
  struct NEED
  {
    std::string model;
    // The model's first part is used (its material, frame or mesh).
    bool firstPart = false;
    std::vector<std::string> nodes;
  };

  // What a check found missing: the model and what it lacks ("" when the
  // model did not load, "part 0", "node \"Model::mixamorig:Head\""); for a
  // model that did not load, the file its reader refused and the reader's
  // reason, when the reader gave them.
  struct MISSING
  {
    std::string model;
    std::string lack;
    std::string file;
    std::string reason;
  };

  static const std::vector<NEED>& GetNeeds();
  // Loads every needed model (the cached one when there is one) and checks it.
  // False with the first thing missing described in `missing`:
  // model "axe.fbx", or node "Model::mixamorig:Head" of "card.mopra".
  static bool Check(std::string& missing) { return Check(GetNeeds(), missing); }
  static bool Check(const std::vector<NEED>& needs, std::string& missing);
  static bool Check(const std::vector<NEED>& needs, MISSING& missing);
  // Loads the soldier's parts into the model cache: axe, suit heads, body,
  // the dropped card.
  static void Preload();
  // The model file's top node hung under the object's root node, so that
  // placing the object places the model. The object.
  static MOPRA::OBJECT* Mount(MOPRA::OBJECT* object);
};

#endif
