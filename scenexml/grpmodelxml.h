#ifndef MOPRA_SCENEXML_GRPMODELXML_H
#define MOPRA_SCENEXML_GRPMODELXML_H

#include <cstdint>

#include "import/grpmodel.h"
#include "scenexml/xmlscene.h"

// The model front end's reader of XML scene descriptions ("xml" files of the
// "graphics" folder): reads the sections into its scene's tables, then
// builds the target object from them.
//
// It never deletes the target, not even one it made itself when used alone
// (then it hands it back only on success; a failed load deletes the one it
// made): the front end keeps the rule of the objects it made.
class GRPMODELXML : public GRPMODEL
{
public:
  GRPMODELXML();
  ~GRPMODELXML() override;

  static GRPMODEL* Make();
  // The reader of "xml" files of GRPMODEL.
  static void Register();

  using GRPSUBJECT::Notify;
  // Passes every event on with this reader as the sender.
  bool Notify(int event, GRPSUBJECT* subject) override;
  using GRPMODEL::Load;
  GRPOBJECT* Load(const char16_t* file, int32_t stack) override;
  void Clear() override;
  // With sound on, the mean of the layer and sound shares; else the layer share.
  float GetProgress() override;
  // Build step 2: every layer through one file front end.
  bool LoadLayers();

  XMLSCENE* GetScene() { return &scene; }
  // The master volume of scene sounds, process-wide.
  static float GetMasterVolume();

private:
  // The fifteen build steps.
  bool Build();
  void Fail(const char16_t* file, const char* reason);

  XMLSCENE scene;
};

#endif
