/*
 * Loads the game's models through the model cache and tests each against a table of the parts and
 * nodes it must have. Check stops at the first lack, so the table's order decides which one is
 * reported. Checking and preloading share one path, which hangs a new model's top node under its
 * object's root.
 */
#include "game/gameassets.h"

#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "game/gameerrorline.h"

namespace
{
const char* const HIPS = "Model::mixamorig:Hips";
const char* const RIGHT_HAND = "Model::mixamorig:RightHand";

MOPRA::OBJECT* Loaded(const std::string& name)
{
  MOPRA::OBJECT* object = MOPRA::MODEL::FindCached(name);
  // Only a newly loaded model is mounted, a cached one is returned as it is; a failed load passes
  // through Mount as null.
  return object ? object : GAMEASSETS::Mount(MOPRA::MODEL::LoadModel(name, 0));
}

std::string Quoted(const std::string& text)
{
  return "\"" + text + "\"";
}
} // namespace

// A soldier wears its suit's head: the first part of the head's model.
const std::vector<GAMEASSETS::NEED>& GAMEASSETS::GetNeeds()
{
  static const std::vector<NEED> needs = {
      {"nivra.mopra", false, {"Model::NivraModel", HIPS, RIGHT_HAND}},
      {"minigun.FBX", false, {}},
      {"card.mopra", true, {"Model::mixamorig:Head", RIGHT_HAND, HIPS}},
      {"justcard.fbx", true, {}},
      {"axe.fbx", true, {}},
      {"heart_head.fbx", true, {}},
      {"diamond_head.fbx", true, {}},
      {"spade_head.fbx", true, {}},
      {"club_head.fbx", true, {}},
  };
  return needs;
}

bool GAMEASSETS::Check(const std::vector<NEED>& needs, std::string& missing)
{
  MISSING found;
  if (Check(needs, found))
    return true;
  if (found.lack.empty())
    missing = "model " + Quoted(found.model);
  else
    missing = found.lack + " of " + Quoted(found.model);
  return false;
}

bool GAMEASSETS::Check(const std::vector<NEED>& needs, MISSING& missing)
{
  for (const NEED& need : needs)
  {
    missing.model = need.model;
    // Must exist before the load to catch the reader's error, and is made anew for each model so
    // that no earlier text remains.
    GAMEERRORLINE error;
    MOPRA::OBJECT* object = Loaded(need.model);
    if (!object)
    {
      missing.file = error.GetFileName();
      missing.reason = error.GetReason();
      return false;
    }
    if (need.firstPart && (object->GetParts()->GetSize() == 0 || !object->GetParts()->Get(0)))
    {
      missing.lack = "part 0";
      return false;
    }
    for (const std::string& node : need.nodes)
    {
      if (!object->FindNode(node))
      {
        missing.lack = "node " + Quoted(node);
        return false;
      }
    }
  }
  // The loop wrote each model's name here, so success clears it.
  missing = MISSING();
  return true;
}

void GAMEASSETS::Preload()
{
  for (const char* name : {"axe.fbx", "spade_head.fbx", "club_head.fbx", "heart_head.fbx", "diamond_head.fbx",
                           "card.mopra", "justcard.fbx"})
    Loaded(name);
}

MOPRA::OBJECT* GAMEASSETS::Mount(MOPRA::OBJECT* object)
{
  MOPRA::NODE* top = object ? object->FindNode("root") : nullptr;
  // A node that already has a parent keeps its place.
  if (top && !top->GetParent())
    top->SetParent(object->GetRootNode());
  return object;
}
