#ifndef MOPRA_ENTITY_MOPRAANIMATIONSET_H
#define MOPRA_ENTITY_MOPRAANIMATIONSET_H

#include <cstdint>
#include <map>
#include <string>

namespace MOPRA
{
namespace ANIMATION
{
class CLIP;

// The animations of one model file by id; owns them.
class SET
{
public:
  SET() = default;
  SET(const SET&) = delete;
  SET& operator=(const SET&) = delete;
  virtual ~SET();

  // Stores the animation under its id; an animation stored before under
  // that id is deleted.
  void AddAnimation(CLIP* clip);
  CLIP* GetAnimation(int32_t id) const;
  size_t GetAnimationCount() const { return clips.size(); }

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }

private:
  std::map<int32_t, CLIP*> clips;
  std::string name;
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
