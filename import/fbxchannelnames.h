#ifndef MOPRA_IMPORT_FBXCHANNELNAMES_H
#define MOPRA_IMPORT_FBXCHANNELNAMES_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class GRPDEFORMER;
class GRPSUBDEFORMER;

// The channels of the blend-shape deformers of one FBX load by name, beside
// each deformer's own list: a name finds the first channel of the list that
// bears it, as a walk along the list would. Each look-up first takes in the
// channels the list gained since the last one, however they were added.
class FBXCHANNELNAMES
{
public:
  // The first channel of the deformer's list named as channel is, other
  // than channel itself, or null.
  GRPSUBDEFORMER* Find(GRPDEFORMER* deformer, GRPSUBDEFORMER* channel);
  // Forgets every deformer (before a load's deformers may go).
  void Clear() { deformers.clear(); }

private:
  struct NAMES
  {
    // The channels of the list taken in so far.
    uint32_t taken = 0;
    // The places in the list of each name, in list order.
    std::unordered_map<std::u16string, std::vector<uint32_t>> places;
  };

  std::unordered_map<const GRPDEFORMER*, NAMES> deformers;
};

#endif
