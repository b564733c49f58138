#ifndef MOPRA_SCENEXML_GRPFILE3DXML_H
#define MOPRA_SCENEXML_GRPFILE3DXML_H

#include <cstdint>

#include "import/grpfile3d.h"
#include "scenexml/xmlscene.h"

class GRPPASS;

// The file front end's reader of XML scene descriptions: the same format
// and build as GRPMODELXML with the switches of its own form (no "gui",
// every element property, relative cell sizes, media as progress entries,
// a "main" pass record applied to the scene's main pass, cancel checks
// between the steps). Its parameter, when not 0, is the GRPSCENE whose main
// pass a "main" record changes.
//
// It never deletes the target; a target it made itself (used without a
// front end) goes again when the load fails.
class GRPFILE3DXML : public GRPFILE3D
{
public:
  GRPFILE3DXML();
  ~GRPFILE3DXML() override;

  static GRPFILE3D* Make();
  // The reader of "xml" files of GRPFILE3D.
  static void Register();

  using GRPSUBJECT::Notify;
  // 12 from a file front end or loader cancels; 17 from a file front end
  // fills the current layer's progress entry and is passed on as this
  // reader's; others are passed on as they came.
  bool Notify(int event, GRPSUBJECT* subject) override;
  using GRPFILE3D::Load;
  GRPOBJECT* Load(const char16_t* file) override;
  void Clear() override;
  // Build step 3: every layer through one file front end.
  bool LoadLayers();

  XMLSCENE* GetScene() { return &scene; }
  // The master volume of this reader's scene sounds, process-wide.
  static float GetMasterVolume();

private:
  bool Build();
  // Progress base and event 17.
  void ReportBase(float base);
  GRPPASS* GetMainPass() const;

  XMLSCENE scene;
};

#endif
