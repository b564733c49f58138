#ifndef MOPRA_GRAPHICS_GRPDRAWABLE_H
#define MOPRA_GRAPHICS_GRPDRAWABLE_H

#include <cstdint>

class GRPMATRIX;
class GRPSHADERPROGRAM;

// Sent by a drawable whose program or draw priority changed; the passes that
// hold it re-sort their draw lists.
const int GRPSUBJECT_EVENT_DRAWABLECHANGED = 9;

// What a render pass keeps in its ordered draw list: a draw priority (lower
// values are drawn first), a program, the per-draw matrix computation and
// the two ways of drawing.
class GRPDRAWABLE
{
public:
  virtual ~GRPDRAWABLE() = default;

  virtual GRPSHADERPROGRAM* GetProgram() = 0;
  virtual void SetProgram(GRPSHADERPROGRAM* program) = 0;
  virtual void ComputeMatrices(const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                               const GRPMATRIX* projection) = 0;
  // Draws with the matrices computed last and the program in use.
  virtual bool Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection) = 0;
  // Computes the matrices for a pass and draws. The pass hands over its view,
  // view-projection and projection matrices and its override program (null
  // when each drawable uses its own), so drawables need not know the pass.
  virtual bool DrawPass(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection,
                        GRPSHADERPROGRAM* overrideProgram) = 0;

  int32_t GetPriority() const { return priority; }

protected:
  int32_t priority = 0;
};

#endif
