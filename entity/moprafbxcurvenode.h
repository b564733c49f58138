#ifndef MOPRA_ENTITY_MOPRAFBXCURVENODE_H
#define MOPRA_ENTITY_MOPRAFBXCURVENODE_H

#include <cstdint>
#include <map>
#include <string>

namespace MOPRA
{
namespace ANIMATION
{
class CHANNEL;
}

namespace FBX
{
class CURVE;

// One AnimationCurveNode while a file is read: the model properties it
// drives, its default values and its curves by channel key ("d|X").
struct CURVENODE
{
  // Channel type of a property name: 1 translation, 2 rotation, 3 scale,
  // 4 visibility, 0 other.
  static int32_t TypeOf(const std::string& property);
  // Component of a channel key: 1 "d|Y", 2 "d|Z", 3 "d|Visibility", else 0.
  static int32_t ComponentOf(const std::string& key);

  // Name, then the first binding's property, target and type, then the
  // defaults by component.
  void FillChannel(ANIMATION::CHANNEL* channel) const;

  std::string name;
  int64_t id = 0;
  std::map<std::string, std::string> bindings; // property -> model name
  std::map<std::string, double> defaults;
  std::map<std::string, CURVE*> curves;
};
} // namespace FBX
} // namespace MOPRA

#endif
