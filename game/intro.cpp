#include "game/intro.h"

#include "app/mopraapplication.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopratexturecache.h"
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
  pass->AddPage(0, file.Get());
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
    FACTORY::GetInstance()->GetSoundFactory()->PlaySoundByName(step.resource.c_str());
  if (step.type == INTROTIMELINE::STEP_PAGE && owner->pass)
    owner->pass->SetEnabled(true);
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
