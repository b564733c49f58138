/*
 * Loads a list of model files on a worker thread while the render thread draws a progress bar.
 * SetFiles queues the names and sets the material and bar program, Init starts the worker, and
 * RunFiles feeds the files to the model one by one. Events come back through Notify, which stores
 * the progress that Begin hands to the shader, and which passes the finished object to the scene.
 * The files must be set before the first Init, since the worker walks the list without a lock.
 */
#include "import/grploaderpass.h"

#include <new> // std::nothrow

#include "foundation/klogsink.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "import/grploader.h"
#include "platform/kthread.h"
#include "platform/moprafactory.h"

namespace
{
// The shader time of every loader pass.
float frameCounter = 0.0f;

// Writes w into z, so after the divide the depth is 1.0, the far end of the range, whatever z the
// vertex had. Positions are taken as clip coordinates; no matrix is applied.
const char* const LOADER_VERTEX = "#version 120\n"
                                  "attribute vec3 a_position;\n"
                                  "attribute vec2 a_texCoord;\n"
                                  "varying vec3 v_position;\n"
                                  "varying vec3 v_normal;\n"
                                  "varying vec2 v_texCoord;\n"
                                  "uniform sampler2D s_texture;\n"
                                  "void main()\n"
                                  "{\n"
                                  "  vec4 p = vec4(a_position, 1.0);\n"
                                  "  v_position = p.xyz;\n"
                                  "  v_normal = vec3(0.0, 0.0, 1.0);\n"
                                  "  v_texCoord = a_texCoord;\n"
                                  "  gl_Position = p.xyww;\n"
                                  "}\n";

// The bar along the bottom, the picture in the middle third.
const char* const LOADER_FRAGMENT = "#version 120\n"
                                    "uniform sampler2D s_texture;\n"
                                    "uniform vec2 iResolution;\n"
                                    "uniform float fGlobalTime;\n"
                                    "uniform float percent;\n"
                                    "uniform vec3 barcolor;\n"
                                    "void main()\n"
                                    "{\n"
                                    "  vec2 c = gl_FragCoord.xy / iResolution;\n"
                                    "  if (c.y < 0.06 && c.x < percent)\n"
                                    "    gl_FragColor = vec4(barcolor * sin(c.y / 0.015) *\n"
                                    "                        (abs(sin(fGlobalTime / 10.0)) * 0.5 + 0.5), 1.0);\n"
                                    "  else if (c.x > 0.33 && c.x < 0.66 && c.y > 0.33 && c.y < 0.66)\n"
                                    "    gl_FragColor = texture2D(s_texture, vec2((c.x - 0.33) * 3.0, (c.y - 0.33) * 3.0));\n"
                                    "  else\n"
                                    "    gl_FragColor = vec4(0.0);\n"
                                    "}\n";

GRPPASS* MakeLoaderPass()
{
  return new (std::nothrow) GRPLOADERPASS();
}
} // namespace

void GRPLOADERPASS::Register()
{
  GRPPASSMANAGER::RegisterType("loader", MakeLoaderPass);
}

GRPLOADERPASS::GRPLOADERPASS() : GRPBACKGROUNDPASS(u"background")
{
  SetSubjectType(GRPLOADERPASS_SUBJECT_TYPE);
  // The worker notifies while the scene and others come and go.
  GuardObservers();
}

GRPLOADERPASS::GRPLOADERPASS(const char16_t* picture, const char16_t* const* first, const char16_t* const* last)
  : GRPLOADERPASS()
{
  SetFiles(picture, first, last);
}

GRPLOADERPASS::~GRPLOADERPASS()
{
  // The worker uses model and files, which are members, so it has to end before anything here is
  // taken apart.
  EndWorker();
  model.RemoveObserver(this);
  Unsubscribe(&model);
}

void GRPLOADERPASS::SetFiles(const char16_t* picture, const char16_t* const* first, const char16_t* const* last)
{
  percent = 0.0f;
  for (const char16_t* const* name = first; first && name < last; name++)
    files.Add(GRPSTRING(*name ? *name : u""));
  SetMaterial(GRPMATERIALLIBRARY::GetInstance()->CreateMaterialFromFile(picture, picture));
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  if (!library->FindProgram(u"Loader"))
    library->CreateProgram(u"Loader", LOADER_VERTEX, LOADER_FRAGMENT);
  SetProgram(library->FindProgram(u"Loader"));
}

bool GRPLOADERPASS::Init()
{
  GRPBACKGROUNDPASS::Init();
  GRPSHADERPROGRAM::Use(program);
  if (program && scene && scene->GetScreen())
  {
    program->SetUniformVector2("iResolution", (float)scene->GetScreen()->GetWidth(),
                               (float)scene->GetScreen()->GetHeight());
    program->SetUniformFloat("fGlobalTime", 0.4f);
    program->SetUniformFloat("percent", 0.0f);
    program->SetUniformVector3("barcolor", 0.65f, 0.07f, 0.4f);
  }
  // Set up again after the pass joins a scene: the worker runs once.
  if (started)
    return true;
  started = true;
  // Cleared before Start: a worker that ends at once sets it to true, and clearing it later would
  // overwrite that.
  workerDone = false;
  worker = MOPRA::FACTORY::GetInstance()->CreateThread("loaderpassthread", Work, this);
  if (!worker || !worker->Start())
  {
    delete worker;
    worker = nullptr;
    workerDone = true;
    KLOGSINK::Log("GRPLOADERPASS::Init", 4, "No worker thread: nothing can be loaded");
    // Sent by a direct call, as no worker will do it; observers get 32. Init still returns true,
    // and started stays set, so a later Init does not try again.
    Notify(GRPSUBJECT_EVENT_LOADFAILED, &model);
    SetEnabled(false);
  }
  return true;
}

void GRPLOADERPASS::Begin()
{
  // Counts the Begin calls of all loader passes, not seconds. The shader scales the bar by
  // abs(sin(t / 10)) * 0.5 + 0.5, so it swings between half and full strength about every 31 calls
  // (10 times pi).
  frameCounter += 1.0f;
  GRPSHADERPROGRAM::Use(program);
  if (program)
  {
    program->SetUniformFloat("fGlobalTime", frameCounter);
    program->SetUniformFloat("percent", percent);
    program->SetUniformFloat("iTime", frameCounter);
  }
  GRPBACKGROUNDPASS::Begin();
}

uint32_t GRPLOADERPASS::Work(void* argument)
{
  GRPLOADERPASS* pass = (GRPLOADERPASS*)argument;
  pass->RunFiles();
  pass->workerDone = true;
  return 0;
}

void GRPLOADERPASS::RunFiles()
{
  // An object set before the run is the caller's; one the loads made is
  // the pass's until it goes to the scene.
  GRPOBJECT* given = model.GetObject();
  bool ok = true;
  for (uint32_t i = 0; i < files.size; i++)
  {
    if (stop)
      break;
    // Observed once, not once a file.
    if (!model.Lists(this))
      SubscribeOrThrow(&model);
    if (!model.Load(files.data[i].Get(), -1))
    {
      ok = false;
      break;
    }
  }
  // With three files and the second refused, ok is false, the third is not tried, and the object
  // the first file made is deleted. A stop after the last file deletes it too.
  if ((stop || !ok) && model.GetObject() != given)
    model.DeleteTarget();
  // A stop leaves ok true, so without this return a list cut short would be reported as loaded.
  if (stop)
    return;
  Notify(ok ? GRPSUBJECT_EVENT_LOADED : GRPSUBJECT_EVENT_LOADFAILED, &model);
  SetEnabled(false);
}

void GRPLOADERPASS::Stop()
{
  // Set even without a worker: one that Init starts later finds the flag, loads nothing and sends
  // no closing event.
  stop = true;
  EndWorker();
}

void GRPLOADERPASS::EndWorker()
{
  if (!worker)
    return;
  // The stop flag is seen between files; the running reader sees its own.
  stop = true;
  // Comes after the flag: when the cancelled Load returns, RunFiles already sees stop and does not
  // report a failed file.
  model.CancelRunningReader();
  worker->Terminate();
  delete worker;
  worker = nullptr;
}

bool GRPLOADERPASS::Notify(int event, GRPSUBJECT* subject)
{
  switch (event)
  {
  case GRPSUBJECT_EVENT_LOADFAILED:
    NotifyObservers(GRPLOADERPASS_EVENT_FAILED, this);
    return true;
  case GRPSUBJECT_EVENT_LOADPROGRESS:
    // A progress of 45 becomes 0.45, and the bar fills the left 45 % of the width. It is the
    // running reader's own figure, not a sum over the list.
    if (GRPIMPORTER* reader = dynamic_cast<GRPIMPORTER*>(subject))
      percent = reader->GetProgress() / 100.0f;
    return true;
  case GRPSUBJECT_EVENT_LOADED:
    SetEnabled(false);
    // An object the scene refused (it said so) is not shown: failed.
    if (scene && model.GetObject() && !scene->AddObject(model.GetObject(), true))
      NotifyObservers(GRPLOADERPASS_EVENT_FAILED, this);
    else
      NotifyObservers(GRPLOADERPASS_EVENT_FINISHED, this);
    return true;
  default:
    // The model's relayed reader events are the pass's own business.
    if (subject && subject->GetSubjectType() == GRPSUBJECT_TYPE_FILE3D)
      return true;
    return GRPBACKGROUNDPASS::Notify(event, subject);
  }
}
