#ifndef MOPRA_IMPORT_GRPLOADERINTERFACE_H
#define MOPRA_IMPORT_GRPLOADERINTERFACE_H

#include <cstdint>

#include "foundation/grpobserver.h"
#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"

class GRPELEMENT;
class GRPFILE3D;
class GRPLOADER;
class GRPSCENE;
class GRPSCREEN;
class GRPSHADERPROGRAM;

// Subject type of the loading screen.
const int GRPLOADERINTERFACE_SUBJECT_TYPE = 35;

// The loading screen of the batch loader: a full-screen plane named
// "LoaderScreenPlane" with the bar program and a centred picture in a scene.
// It shows the loader's progress, puts each loaded object into the scene and
// passes the load events on to its own observers (the application).
//
// The scene owns the plane once it is added; Close takes it out again.
class GRPLOADERINTERFACE : public GRPOBSERVER, public GRPSUBJECT
{
public:
  // Watching the scene and the library's loader; std::bad_alloc, nothing
  // left watched, when memory is refused.
  GRPLOADERINTERFACE();
  GRPLOADERINTERFACE(GRPSCENE* scene, const char16_t* picture, GRPSHADERPROGRAM* program);
  ~GRPLOADERINTERFACE() override;

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;
  // A load task for the file in the object library's loader; false without
  // a loader or a task. The flags are not used.
  virtual bool AddFile(const char16_t* path, int32_t flags);
  // Puts the plane into the scene; false only when no plane can be made.
  virtual bool Init();
  // Pushes the progress into the bar program.
  virtual bool Update();

  void Cancel();
  bool Close();
  // Forgets loader, scene, plane, screen and program; nothing is deleted.
  void Reset();

  void SetPicture(const char16_t* text) { picture = text; }
  void SetScene(GRPSCENE* value);
  void SetScreen(GRPSCREEN* value) { screen = value; }
  void SetProgram(GRPSHADERPROGRAM* value) { program = value; }
  GRPLOADER* GetLoader() const { return loader; }
  GRPSCENE* GetScene() const { return scene; }
  GRPELEMENT* GetPlane() const { return plane; }
  float GetPercent() const { return percent; }
  bool IsCancelled() const { return cancelled; }

private:
  void Observe(GRPSUBJECT* subject);
  void Leave(GRPSUBJECT* subject);
  void RemovePlane();
  void ShowPicture();
  void OnLoaded(GRPSUBJECT* task);
  void OnReaderProgress(GRPFILE3D* reader);

  float percent = 0.0f;
  GRPSTRING picture;
  GRPLOADER* loader = nullptr;
  GRPSCENE* scene = nullptr;
  GRPELEMENT* plane = nullptr;
  GRPSCREEN* screen = nullptr;
  GRPSHADERPROGRAM* program = nullptr;
  bool cancelled = false;
};

#endif
