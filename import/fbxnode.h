#ifndef MOPRA_IMPORT_FBXNODE_H
#define MOPRA_IMPORT_FBXNODE_H

#include <cstdint>
#include <vector>

struct FBXData;

// A node of the document tree: the line that made it and the lines of its
// block. Searches of its children resume at searchPosition.
struct FBXNode
{
  int32_t searchPosition = 0;
  FBXData* data = nullptr;
  std::vector<FBXNode*> children;
};

#endif
