#ifndef MOPRA_IMPORT_GRPLOADERPASS_H
#define MOPRA_IMPORT_GRPLOADERPASS_H

#include <atomic>
#include <cstdint>

#include "foundation/kvector.h"
#include "graphics/grpbackgroundpass.h"
#include "import/grpmodel.h"

class KTHREAD;

// Subject type of the loader pass.
const int GRPLOADERPASS_SUBJECT_TYPE = 40;
// Sent to the pass's observers (with the pass as sender).
const int GRPLOADERPASS_EVENT_FINISHED = 31;
const int GRPLOADERPASS_EVENT_FAILED = 32;

// A background pass that loads its files one after another into one object
// on the worker thread "loaderpassthread" while it draws a progress bar and
// a picture. At the end it adds the object to its scene, switches itself off
// and sends 31; a failed file stops the list with 32 and adds nothing. An
// object the loads made and the scene did not get (a failed or stopped list)
// is deleted by the pass.
//
// The worker makes no GL call. Stop (and the destructor) cancels the
// running reader and waits for the worker; it is never killed. Observers of
// the pass are called on the worker thread; its observer list is guarded.
class GRPLOADERPASS : public GRPBACKGROUNDPASS
{
public:
  // Registers the pass type "loader" with the pass manager.
  static void Register();

  GRPLOADERPASS();
  GRPLOADERPASS(const char16_t* picture, const char16_t* const* first, const char16_t* const* last);
  ~GRPLOADERPASS() override;

  // First render: the bar's uniforms, then the worker starts (once).
  bool Init() override;
  void Begin() override;
  virtual void SetFiles(const char16_t* picture, const char16_t* const* first, const char16_t* const* last);
  // Asks the worker to stop (between files, and the running reader through
  // its cancel flag) and waits for it.
  virtual void Stop();

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

  GRPMODEL* GetModel() { return &model; }
  KVECTOR<GRPSTRING>* GetFiles() { return &files; }
  float GetPercent() const { return percent; }
  bool IsStopped() const { return stop; }
  // True once the worker has ended (or none was started).
  bool IsWorkerDone() const { return workerDone; }

private:
  static uint32_t Work(void* argument);
  void RunFiles();
  void EndWorker();

  KVECTOR<GRPSTRING> files;
  KTHREAD* worker = nullptr;
  GRPMODEL model;
  std::atomic<float> percent{0.0f};
  std::atomic<bool> stop{false};
  std::atomic<bool> workerDone{true};
  bool started = false;
};

#endif
