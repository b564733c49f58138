#ifndef MOPRA_ENTITY_MOPRAANIMATIONSET_H
#define MOPRA_ENTITY_MOPRAANIMATIONSET_H

#include <cstdint>
#include <map>
#include <string>

namespace MOPRA
{
class OBJECT;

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
  const std::map<int32_t, CLIP*>& GetAnimations() const { return clips; }

  // Every channel's target index := the first of the object's nodes named
  // as its target; a channel whose target is absent keeps its index.
  void Bind(OBJECT* object);
  // Only the animation of that id is marked current.
  void SelectAnimation(int32_t id);
  // One frame of the object's player over every animation, in id order.
  void Advance(OBJECT* object);
  void CopyFrom(const SET& other);

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }

private:
  std::map<int32_t, CLIP*> clips;
  std::string name;
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
