#include "game/intro.h"

#include <cstdio> // fprintf
#include <new>    // std::bad_alloc

#include "app/mopraapplication.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopratexturecache.h"
#include "game/gamefiles.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "graphics/grpscene.h"
#include "platform/moprafactory.h"
#include "platform/sndfactory.h"
#include "ui/grpwidgetpass.h"

namespace MOPRA
{
INTRO::INTRO()
{
  SetSubjectType(SUBJECT_TYPE);
}

// The pass belongs to the main scene once added.
INTRO::~INTRO() = default;

void INTRO::AddStep(int duration, int type, const std::string& resource)
{
  timeline.AddStep(duration, type, resource);
}

bool INTRO::ShowsPicture(const INTROTIMELINE::STEP& step)
{
  return step.type >= 1 && step.type <= 5 && !step.resource.empty();
}

// A material named after the picture, with the picture in slot 0.
MATERIAL* INTRO::MakePictureMaterial(const std::string& picture)
{
  MATERIAL::DESCRIPTION description;
  description.name = picture;
  description.entries.push_back({0, picture});
  return TEXTURECACHE::GetInstance()->CreateMaterial(description);
}

void INTRO::MakePagePass(const std::string& page)
{
  GRPAPPLICATION* application = APPLICATION::GetInstance();
  GRPSCENE* mainScene = application ? application->GetMainScene() : nullptr;
  pass = new GRPWIDGETPASS();
  GRPSTRING file;
  file.SetFromNarrow(page.c_str());
  // A page that cannot be made fails the start as refused memory does.
  if (!pass->AddPage(0, file.Get()))
  {
    delete pass;
    pass = nullptr;
    throw std::bad_alloc();
  }
  if (mainScene)
    mainScene->AddPass(pass, false);
  if (application)
    application->SubscribeOrThrow(pass);
  pass->SetEnabled(false);
  if (!mainScene)
  {
    // Nothing owns a pass that no scene holds.
    delete pass;
    pass = nullptr;
  }
}

void INTRO::Start()
{
  for (const INTROTIMELINE::STEP& step : timeline.GetSteps())
  {
    if (ShowsPicture(step))
      MakePictureMaterial(step.resource);
    if (step.type == INTROTIMELINE::STEP_PAGE && !pass)
      MakePagePass(step.resource);
  }
  SetMesh(MESH::GetScreenPlane());
  SetMaterial(nullptr);
  SetProgram(PROGRAMLIBRARY::GetProgram("intro"));
  timeline.Begin(clock->Now(), steps);
}

void INTRO::STEPS::OnStepBegin(const INTROTIMELINE::STEP& step)
{
  if ((step.type == INTROTIMELINE::STEP_FADE_IN || step.type == INTROTIMELINE::STEP_FADE_OUT) &&
      !step.resource.empty())
    owner->SetMaterial(TEXTURECACHE::GetInstance()->FindMaterial(step.resource));
  if (step.type == INTROTIMELINE::STEP_SOUND || step.type == INTROTIMELINE::STEP_MUSIC)
    PlaySound(step.resource);
  if (step.type == INTROTIMELINE::STEP_PAGE && owner->pass)
    owner->pass->SetEnabled(true);
}

// The game plays on without a sound that memory refused: one line.
void INTRO::PlaySound(const std::string& name)
{
  try
  {
    FACTORY::GetInstance()->GetSoundFactory()->PlaySoundByName(name.c_str());
  }
  catch (const std::bad_alloc&)
  {
    std::string line = GAMEFILES::Line("sounds", name, "no memory to play it; the game goes on without it");
    fprintf(stderr, "%s\n", line.c_str());
  }
}

void INTRO::STEPS::OnFinished()
{
  owner->Notify(EVENT_FINISHED);
}

bool INTRO::Update()
{
  if (!timeline.IsStarted())
    Start();
  if (timeline.IsFinished() || !timeline.Update(clock->Now(), steps))
    return true;
  // An animated picture shows its next frame on each drawn frame.
  ENTITY::Update();
  PROGRAM* program = GetProgram();
  if (program)
  {
    program->Use();
    program->SetFloat("fade", timeline.GetFade());
  }
  return true;
}
} // namespace MOPRA
