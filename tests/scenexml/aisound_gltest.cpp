// Behaviour sounds heard for real: the mix of OpenAL Soft's loopback device
// is rendered step by step with the behaviour's hand clock, and lengths are
// checked in samples.
#include <gtest/gtest.h>

#include "behaviourrig.h"
#include "geometry/grpanimationlayer.h"
#include "scenexml/aiinterpolator.h"
#include "scenexml/sndanimationlistener.h"
#include "tests/media/wavemix.h"

using namespace AI;
using namespace WAVEMIX;

namespace
{
// Samples a run of sound may differ from its length: the manager's frame.
const double SLACK = STEP;

struct BEHAVIOURSOUND : testing::Test, MIXER
{
  void SetUp() override
  {
    Start();
    ASSERT_TRUE(manager->IsActive());
    rig = std::make_unique<BEHAVIOURRIG>();
  }
  void TearDown() override { rig.reset(); }

  // A sine tone made with sox in the "sounds" folder, loaded.
  SNDELEMENT* Tone(const std::string& name, double seconds)
  {
    std::string path = resources + "/sounds/" + name;
    EXPECT_TRUE(MEDIAFIXTURE::Run("sox -n -r " + std::to_string(MIX_RATE) + " -c 1 -b 16 \"" + path +
                                  "\" synth " + std::to_string(seconds) + " sine 440"));
    GRPSTRING wide(name.c_str());
    return manager->LoadSound(wide.Get(), false);
  }

  // Steps the mix and then the behaviour by the same time, step by step.
  void Run(double seconds, double step = 0.05)
  {
    for (int steps = (int)std::lround(seconds / step); steps > 0; steps--)
    {
      Pump(step);
      rig->Step(step);
    }
  }

  GRPANIMATION::STACK* Stack(double seconds, bool repeat)
  {
    GRPANIMATION::STACK* stack = rig->AddStack(1, seconds);
    if (repeat)
      stack->GetLayers()->data[0]->SetLoopMode(GRPANIMATION::LOOP_REPEAT);
    stack->SetActive(true);
    return stack;
  }

  SNDANIMATIONLISTENER* Listener(GRPANIMATION::STACK* stack, int action, const char* sample, double from,
                                 double to)
  {
    double fps = rig->control->GetFrameRate();
    SNDANIMATIONLISTENER* listener = new SNDANIMATIONLISTENER();
    listener->SetAction(action);
    listener->SetLocal(true);
    listener->SetVolume(1.0f);
    listener->SetSample(GRPSTRING(sample));
    listener->SetStartFrame((float)(from * fps));
    listener->SetEndFrame((float)(to * fps));
    EXPECT_TRUE(listener->Resolve());
    stack->AddEvent(listener);
    stack->ResetEventsAndPlay();
    return listener;
  }

  // The runs of sound in the mix, in samples.
  std::vector<double> Lengths()
  {
    Close();
    std::vector<double> out;
    for (const SEGMENT& segment : FindSegments(heard.left))
      out.push_back((double)(segment.end - segment.begin));
    return out;
  }

  std::unique_ptr<BEHAVIOURRIG> rig;
};

class REFUSER : public EVENTLOG
{
public:
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    EVENTLOG::Notify(event, subject);
    return event != 33;
  }
};
} // namespace

// A progress counter at 25 of 100 starts its 1 s tone a quarter in.
TEST_F(BEHAVIOURSOUND, ProgressCounterStartsItsSoundWhereItsValueStands)
{
  SNDELEMENT* tone = Tone("tone.wav", 1.0);
  ASSERT_NE(tone, nullptr);
  INTERPOLATOR* counter = new INTERPOLATOR(INTERPOLATOR_CURVE);
  counter->SetObject(&rig->object);
  rig->logic->AddController(counter);
  counter->SetMaximum(100);
  counter->SetValue(25);
  counter->SetTarget(100);
  counter->SetSpeed(0.001f);
  counter->SetSound(tone);
  counter->SetVolume(1.0f);
  Run(1.2);
  // At the target the slot is emptied and the sound stopped.
  counter->SetValue(100);
  Run(0.1);
  std::vector<double> lengths = Lengths();
  ASSERT_EQ(lengths.size(), 1u);
  EXPECT_NEAR(lengths[0], 0.75 * MIX_RATE, SLACK);
}

// Hit count 3 on a looping stack of 0.6 s: the tone plays on passes 3 and 6.
TEST_F(BEHAVIOURSOUND, ListenerPlaysOnEveryThirdPass)
{
  ASSERT_NE(Tone("blip.wav", 0.2), nullptr);
  SNDANIMATIONLISTENER* listener = Listener(Stack(0.6, true), SNDLISTENER_PLAY, "blip.wav", 0.1, 0.3);
  listener->SetHitCount(3);
  Run(3.8);
  std::vector<double> lengths = Lengths();
  ASSERT_EQ(lengths.size(), 2u);
  for (double length : lengths)
    EXPECT_NEAR(length, 0.2 * MIX_RATE, SLACK);
}

// A refused 33 and local off leave silence (33 still sent); then it plays.
TEST_F(BEHAVIOURSOUND, RefusedOrNotLocalPlaysNothing)
{
  ASSERT_NE(Tone("blip.wav", 0.2), nullptr);
  SNDANIMATIONLISTENER* listener = Listener(Stack(0.6, false), SNDLISTENER_PLAY, "blip.wav", 0.1, 0.3);
  {
    REFUSER refuser;
    refuser.Subscribe(listener);
    listener->Play();
    Pump(0.4);
    EXPECT_EQ(refuser.Count(33), 1);
  }
  EVENTLOG log;
  log.Subscribe(listener);
  listener->SetLocal(false);
  listener->Play();
  Pump(0.4);
  listener->SetLocal(true);
  listener->Play();
  Pump(0.4);
  EXPECT_EQ(log.Count(33), 2);
  std::vector<double> lengths = Lengths();
  ASSERT_EQ(lengths.size(), 1u);
  EXPECT_NEAR(lengths[0], 0.2 * MIX_RATE, SLACK);
}

// Action 2 stops a playing sound when the stack leaves the interval (0.8 s).
TEST_F(BEHAVIOURSOUND, StopAtEndCutsTheSoundAtTheEndFrame)
{
  SNDELEMENT* tone = Tone("long.wav", 3.0);
  ASSERT_NE(tone, nullptr);
  Listener(Stack(1.5, false), SNDLISTENER_STOPATEND, "long.wav", 0.0, 0.8);
  ASSERT_NE(manager->PlaySound(tone), nullptr);
  Run(1.6);
  std::vector<double> lengths = Lengths();
  ASSERT_EQ(lengths.size(), 1u);
  EXPECT_NEAR(lengths[0], 0.85 * MIX_RATE, SLACK);
}

// A playlist listener plays the sound under its current key, whichever
// samples the list holds.
TEST_F(BEHAVIOURSOUND, PlaylistPlaysTheSoundUnderItsCurrentKey)
{
  ASSERT_NE(Tone("blip.wav", 0.2), nullptr);
  ASSERT_NE(Tone("half.wav", 0.5), nullptr);
  SNDANIMATIONLISTENER* listener = Listener(Stack(0.6, false), SNDLISTENER_PLAYLIST, "", 0.1, 0.3);
  EXPECT_TRUE(listener->AddSample(1, GRPSTRING(u"blip.wav")));
  EXPECT_TRUE(listener->AddSample(2, GRPSTRING(u"half.wav")));
  EXPECT_FALSE(listener->AddSample(3, GRPSTRING(u"missing.wav")));
  listener->SetCurrent(2);
  EXPECT_EQ(listener->GetSampleName().Compare(u"half.wav"), 0);
  Run(0.45);
  Pump(0.6);
  std::vector<double> lengths = Lengths();
  ASSERT_EQ(lengths.size(), 1u);
  EXPECT_NEAR(lengths[0], 0.5 * MIX_RATE, SLACK);
}
