#include "entity/mopraanimationclip.h"

#include "entity/mopraanimationchannel.h"
#include "entity/mopraanimationcurve.h"

namespace MOPRA
{
namespace ANIMATION
{
CLIP::~CLIP()
{
  curves.DeleteContents();
  channels.DeleteContents();
}
} // namespace ANIMATION
} // namespace MOPRA
