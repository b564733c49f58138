#ifndef MOPRA_ENTITY_MOPRAANIMATIONCURVE_H
#define MOPRA_ENTITY_MOPRAANIMATIONCURVE_H

#include <string>

namespace MOPRA
{
namespace ANIMATION
{
// A curve of timed keys that feeds one component of a channel.
class CURVE
{
public:
  CURVE() = default;
  virtual ~CURVE() = default;

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }

private:
  std::string name; // the FBX channel key, such as "d|X"
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
