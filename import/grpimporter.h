#ifndef MOPRA_IMPORT_GRPIMPORTER_H
#define MOPRA_IMPORT_GRPIMPORTER_H

#include <atomic>
#include <cstdint>

#include "foundation/grpobserver.h"
#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "foundation/kvector.h"

class GRPELEMENT;
class GRPOBJECT;
class KMUTEX;
namespace MOPRA
{
class TIMER;
}

// Subject type of the model front ends, their readers and the load tasks.
const int GRPSUBJECT_TYPE_FILE3D = 34;
// Load flags every front end starts with: bits 1 to 512 except 2.
const int32_t GRPIMPORTER_DEFAULT_LOADFLAGS = 1021;
// Options bit: GRPMODEL logs "Loading Complete" after every load.
const int32_t GRPIMPORTER_OPTION_REPORTCOMPLETION = 0x40;

// What the two model front ends (GRPFILE3D, GRPMODEL) and every reader
// share: the settings a caller gives, the reader the last load made, and the
// choice-and-run steps of a load. A reader is itself a front end of its
// kind, so it receives the same settings the same way.
//
// Ownership: the target is never deleted by a reader, nor by a destructor.
// A reader that fails returns null and keeps the target untouched; only the
// front end that made the target for this load deletes it (both kinds do).
// The reader is owned and replaced at every load.
class GRPIMPORTER : public GRPOBSERVER, public GRPSUBJECT
{
public:
  GRPIMPORTER();
  ~GRPIMPORTER() override;

  using GRPSUBJECT::Notify;
  // Passes the reader's events on with the reader as sender; on 2 the
  // record of subjects is cleared first.
  bool Notify(int event, GRPSUBJECT* subject) override;
  virtual void SetOptions(int32_t value) { options = value; }
  virtual void SetLoadFlags(int32_t value) { loadFlags = value; }
  virtual void SetPath(const char16_t* value) { path.Set(value ? value : u""); }
  virtual const char16_t* GetPath() { return path.Get(); }
  virtual void SetSourcePath(const char16_t* value) { sourcePath.Set(value ? value : u""); }
  virtual void SetAnimationId(int32_t value) { animationId = value; }
  // Nothing calls it.
  virtual bool Accept(void* value) { return true; }
  virtual void SetObject(GRPOBJECT* value) { target = value; }
  // A pointer-wide word handed unchanged to the reader (a scene for the
  // XML readers).
  virtual void SetParam(intptr_t value) { parameter = value; }
  // Readers that keep working data free it here.
  virtual void Clear() {}
  // Asks a running reader to stop at its next check; any thread may call it.
  virtual void SetCancel(bool value) { cancelled = value; }
  virtual bool IsCancelled() { return cancelled; }
  // Nothing calls it.
  virtual void Idle() {}
  // From any thread: the running reader's cancel flag is set, and so is
  // that of every reader a later load makes.
  void CancelRunningReader();
  // Percent of the current load: the base, averaged with the layer entries
  // when there are any.
  virtual float GetProgress();

  GRPOBJECT* GetObject() const { return target; }
  // Deletes the target and forgets it, in the reader too.
  void DeleteTarget();
  GRPIMPORTER* GetReader() const { return reader; }
  intptr_t GetParam() const { return parameter; }
  int32_t GetLoadFlags() const { return loadFlags; }
  int32_t GetOptions() const { return options; }
  int32_t GetAnimationId() const { return animationId; }
  const char16_t* GetSourcePath() const { return sourcePath.Get(); }
  void SetProgressBase(float value) { progressBase = value; }
  float GetProgressBase() const { return progressBase; }
  KVECTOR<float>* GetLayerProgress() { return &layerProgress; }
  int32_t GetCurrentLayer() const { return currentLayer; }
  void SetCurrentLayer(int32_t value) { currentLayer = value; }

  // One line naming a reader this program lacks.
  static void ReportMissing(const char* readerName);
  // One line: the reader (or the object it fills) could not be made.
  static void ReportNoMemory(const char* what);

protected:
  // Load steps 1 to 8: store the path, drop the previous reader, make one
  // for the lower-cased extension (null: return null), make a target when
  // none is set, observe the reader, hand it the settings and run it.
  // Step 9 (the failure paths) is the caller's. Memory refused in the load
  // (std::bad_alloc) ends it at the outermost front end of this thread:
  // null and one line.
  GRPOBJECT* Dispatch(const char16_t* file);
  // Dispatch's steps; std::bad_alloc passes through.
  GRPOBJECT* DispatchToReader(const char16_t* file);
  // The reader for a lower-cased extension, or null.
  virtual GRPIMPORTER* MakeReader(const GRPSTRING& extension) = 0;
  // Runs the reader's own Load.
  virtual GRPOBJECT* RunReader(GRPIMPORTER* made, const char16_t* file) = 0;
  // True when the last Dispatch made the target.
  bool MadeTarget() const { return madeTarget; }

  GRPOBJECT* target = nullptr;
  GRPIMPORTER* reader = nullptr;
  intptr_t parameter = 0;
  GRPELEMENT* element = nullptr;
  MOPRA::TIMER* loadTimer = nullptr;
  int32_t loadFlags = GRPIMPORTER_DEFAULT_LOADFLAGS;
  int32_t animationId = 0;
  int32_t options = 1;
  GRPSTRING path;
  GRPSTRING sourcePath;
  std::atomic<bool> cancelled{false};
  float progressBase = 0.0f;
  KVECTOR<float> layerProgress;
  int32_t currentLayer = 0;

private:
  void DeleteReader();
  bool madeTarget = false;
  // Guards the reader pointer against CancelRunningReader.
  KMUTEX* readerLock = nullptr;
  bool cancelReaders = false;
};

// The readers of "fbx" and "xml" that the higher libraries register with
// one kind of front end (so that import never includes them).
template <typename MAKER>
struct GRPIMPORTERMAKERS
{
  MAKER fbx = nullptr;
  MAKER xml = nullptr;

  void Register(const char* extension, MAKER maker)
  {
    GRPSTRING name(extension ? extension : "");
    if (name == "fbx")
      fbx = maker;
    else if (name == "xml")
      xml = maker;
  }
  // The reader for "fbx" or "xml"; for one not registered, null and one
  // line naming it (names[0] the FBX reader, names[1] the XML reader).
  GRPIMPORTER* Make(const GRPSTRING& extension, const char* const (&names)[2]) const
  {
    bool isFbx = extension == "fbx";
    if (!isFbx && extension != "xml")
      return nullptr;
    MAKER maker = isFbx ? fbx : xml;
    if (maker)
    {
      GRPIMPORTER* made = maker();
      if (!made)
        GRPIMPORTER::ReportNoMemory(names[isFbx ? 0 : 1]);
      return made;
    }
    GRPIMPORTER::ReportMissing(names[isFbx ? 0 : 1]);
    return nullptr;
  }
};

#endif
