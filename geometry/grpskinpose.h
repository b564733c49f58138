#ifndef MOPRA_GEOMETRY_GRPSKINPOSE_H
#define MOPRA_GEOMETRY_GRPSKINPOSE_H

#include <cstdint>

#include "foundation/grpmatrix.h"
#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"
#include "foundation/kvector.h"
#include "geometry/grpskin.h"
#include "graphics/grpowneditem.h"

class GRPNODE;

const int GRPSKIN_POSENODE_TYPE = 13;

// Bind pose: the entries it owns, each a node and its bind matrix. The
// object keeps its poses as owned items.
class GRPSKIN::POSE : public GRPOWNEDITEM
{
public:
  class NODE;

  POSE() = default;
  POSE(const POSE&) = delete;
  POSE& operator=(const POSE&) = delete;
  ~POSE() override;

  bool AddNode(NODE* entry) { return entry ? nodes.Add(entry) : false; }
  // Removes every occurrence of the entry (not deleted).
  void RemoveNode(GRPSUBJECT* entry);
  KVECTOR<NODE*>* GetNodes() { return &nodes; }

private:
  KVECTOR<NODE*> nodes;
};

// One bind-pose entry. It observes its node and forgets it when the node
// goes away.
class GRPSKIN::POSE::NODE : public GRPOBSERVER, public GRPSUBJECT
{
public:
  NODE();
  ~NODE() override;

  void SetNode(GRPNODE* value);
  GRPNODE* GetNode() const { return node; }
  GRPMATRIX* GetMatrix() { return &matrix; }
  void SetKey(int64_t value) { key = value; }
  int64_t GetKey() const { return key; }

  using GRPSUBJECT::Notify;
  // Accepts every event, so that the node's other observers hear it too.
  bool Notify(int event, GRPSUBJECT* subject) override;

private:
  GRPNODE* node = nullptr;
  GRPMATRIX matrix;
  int64_t key = 0;
};

#endif
