#ifndef MOPRA_GRAPHICS_GRPMESHDEFORMER_H
#define MOPRA_GRAPHICS_GRPMESHDEFORMER_H

#include "foundation/grpnamed.h"

class GRPELEMENT;
class GRPSHADERPROGRAM;
class GRPSUBJECT;

// What an element asks of its deformers (skin and morph, made by the
// animation layer): set-up once, an update and the uniforms before each
// draw.
class GRPMESHDEFORMER : public virtual GRPNAMED
{
public:
  GRPMESHDEFORMER() = default;
  GRPMESHDEFORMER(const GRPMESHDEFORMER&) = delete;
  GRPMESHDEFORMER& operator=(const GRPMESHDEFORMER&) = delete;
  ~GRPMESHDEFORMER() override = default;

  virtual int GetDeformerType() const = 0;
  // Once, after the element's mesh arrays exist.
  virtual bool Setup() = 0;
  // Before each draw, ahead of SetUniforms: works out what the uniforms
  // carry from the scene as it stands.
  virtual bool Update() { return true; }
  // Before each draw, for the program in use: sends what Update worked out.
  virtual bool SetUniforms(GRPSHADERPROGRAM* program) = 0;
  // The subject an element observes to hear of the deformer's end; null
  // for deformers that tell nobody.
  virtual GRPSUBJECT* GetSubject() { return nullptr; }

  void SetElement(GRPELEMENT* value) { element = value; }
  GRPELEMENT* GetElement() const { return element; }

protected:
  GRPELEMENT* element = nullptr;
};

#endif
