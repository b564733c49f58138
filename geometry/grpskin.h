#ifndef MOPRA_GEOMETRY_GRPSKIN_H
#define MOPRA_GEOMETRY_GRPSKIN_H

#include <cstdint>

#include "foundation/grpmatrix.h"
#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"
#include "foundation/kvector.h"
#include "geometry/grpdeformer.h"

const int GRPSKIN_SUBJECT_TYPE = 14;
const int GRPSKIN_DEFORMER_TYPE = 13;
// Bone influences per vertex, and the bone palette of the skinning programs.
const int GRPSKIN_MAX_INFLUENCES = 4;
const uint32_t GRPSKIN_MAX_BONES = 65;

// Skinning deformer: deforms one element's mesh by bones on the GPU. Set-up
// writes up to four bone indices and weights into every vertex record and
// chooses the skinning program; before every draw Update works out three
// matrices and SetUniforms sends them to the program. A cluster's index in
// the cluster list is its bone index. Its going away (event 2) clears the
// element's skin.
class GRPSKIN : public GRPDEFORMER, public GRPOBSERVER, public GRPSUBJECT
{
public:
  class CLUSTER;
  class LIMB;
  class POSE;

  GRPSKIN();
  ~GRPSKIN() override;

  int GetDeformerType() const override { return GRPSKIN_DEFORMER_TYPE; }
  bool Setup() override;
  // The root matrix (the inverse of the element's model matrix) and every
  // cluster's pose and bone matrices from the nodes as they stand.
  bool Update() override;
  // Sends the matrices of the last Update.
  bool SetUniforms(GRPSHADERPROGRAM* program) override;
  GRPSUBJECT* GetSubject() override { return this; }
  // Program, node preparation and root matrix only.
  bool SetupElement();

  bool AddCluster(CLUSTER* cluster);
  KVECTOR<CLUSTER*>* GetClusters() { return &clusters; }
  bool SetPose(POSE* value);
  POSE* GetPose() const { return pose; }
  bool AddPoseNode(GRPSUBJECT* poseNode);
  // One bone and one pose matrix per cluster; false without clusters.
  bool AllocateMatrices();
  const float* GetBoneMatrices() const { return boneMatrices; }
  const float* GetPoseMatrices() const { return poseMatrices; }
  GRPMATRIX* GetRootMatrix() { return &rootMatrix; }

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

private:
  void FreeMatrices();
  void ComputeBoneMatrices();
  void WriteInfluences(const KVECTOR<int32_t>& corners);

  GRPMATRIX rootMatrix;
  float* boneMatrices = nullptr; // 16 floats per cluster
  float* poseMatrices = nullptr;
  uint32_t matrixCount = 0;
  KVECTOR<CLUSTER*> clusters;
  POSE* pose = nullptr;
};

#endif
