#include "game/gameassets.h"

#include "entity/mopramodel.h"
#include "entity/mopraobject.h"

namespace
{
const char* const HIPS = "Model::mixamorig:Hips";
const char* const RIGHT_HAND = "Model::mixamorig:RightHand";

MOPRA::OBJECT* Loaded(const std::string& name)
{
  MOPRA::OBJECT* object = MOPRA::MODEL::FindCached(name);
  return object ? object : MOPRA::MODEL::LoadModel(name, 0);
}

std::string Quoted(const std::string& text)
{
  return "\"" + text + "\"";
}
} // namespace

// The suit heads may be missing: a soldier then has no head.
const std::vector<GAMEASSETS::NEED>& GAMEASSETS::GetNeeds()
{
  static const std::vector<NEED> needs = {
      {"nivra.mopra", false, {"Model::NivraModel", HIPS, RIGHT_HAND}},
      {"minigun.FBX", false, {}},
      {"card.mopra", true, {"Model::mixamorig:Head", RIGHT_HAND, HIPS}},
      {"justcard.fbx", true, {}},
      {"axe.fbx", true, {}},
  };
  return needs;
}

bool GAMEASSETS::Check(const std::vector<NEED>& needs, std::string& missing)
{
  for (const NEED& need : needs)
  {
    MOPRA::OBJECT* object = Loaded(need.model);
    if (!object)
    {
      missing = "model " + Quoted(need.model);
      return false;
    }
    if (need.firstPart && (object->GetParts()->GetSize() == 0 || !object->GetParts()->Get(0)))
    {
      missing = "part 0 of " + Quoted(need.model);
      return false;
    }
    for (const std::string& node : need.nodes)
    {
      if (!object->FindNode(node))
      {
        missing = "node " + Quoted(node) + " of " + Quoted(need.model);
        return false;
      }
    }
  }
  return true;
}
