#ifndef MOPRA_ENTITY_MOPRAANIMATIONCHANNEL_H
#define MOPRA_ENTITY_MOPRAANIMATIONCHANNEL_H

#include <string>

namespace MOPRA
{
namespace ANIMATION
{
// One node property driven by up to four curves.
class CHANNEL
{
public:
  CHANNEL() = default;
  virtual ~CHANNEL() = default;

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }

private:
  std::string name; // the FBX curve node's name
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
