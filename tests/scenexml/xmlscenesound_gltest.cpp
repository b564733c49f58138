// Scene description sounds heard for real: the mix of OpenAL Soft's loopback
// device is rendered 10 ms at a time while the stacks' clock moves as far.
#include <gtest/gtest.h>

#include <string>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grpobjectbuilder.h"
#include "graphics/grpmateriallibrary.h"
#include "import/grpfile3d.h"
#include "import/grpmodel.h"
#include "platform/sndregistry.h"
#include "scenexml/grpfile3dxml.h"
#include "scenexml/grpmodelxml.h"
#include "scenexml/sndanimationlistener.h"
#include "tests/media/wavemix.h"
#include "tests/scenexml/behaviourrig.h"
#include "tests/scenexml/scenefiles.h"
#include "tests/scenexml/scenefolder.h"
#include "tests/support/logcapture.h"

using namespace WAVEMIX;

namespace
{
// Samples in two playlists, music that starts at load, and on the stack of
// "walk" (two seconds) a sound one second in (volume 0.5 x master 0.8 x
// sample 0.5), a playlist sound at relative frames past the stack's end and
// a stop at frame 0; the other sounds make no listener.
const char* DESCRIPTION =
  "<scene><definitions><d name=\"walk\" value=\"5\"/><d name=\"beep\" value=\"11\"/>"
  "<d name=\"boop\" value=\"12\"/><d name=\"tune\" value=\"13\"/><d name=\"gone\" value=\"-1\"/></definitions>"
  "<layers><layer file=\"red.obj\" id=\"walk\" status=\"true\"/></layers>"
  "<audio><media><playlist name=\"effects\"><sample id=\"beep\" file=\"low.wav\" volume=\"50%\"/>"
  "<sample id=\"boop\" file=\"high.wav\"/></playlist>"
  "<playlist name=\"songs\"><sample id=\"tune\" file=\"music.wav\"/></playlist><playlist><sample id=\"x\"/>"
  "</playlist></media>"
  "<musics><music sample=\"tune\" status=\"true\"/><music name=\"nofile\" status=\"true\"/></musics>"
  "<sounds mastervolume=\"80%\"><group id=\"walk\"><sound sample=\"beep\" frame=\"FRAME\" end=\"END\""
  " volume=\"0.5\" passes=\"1\"/><sound name=\"effects\" type=\"playlist\" default=\"12\" frame=\"+90\""
  " end=\"-2\"/><sound sample=\"gone\"/><sound sample=\"boop\" frame=\"0\" end=\"0\" type=\"stop\"/></group>"
  "<group id=\"nostack\"><sound sample=\"boop\" frame=\"0\"/></group><group><sound sample=\"boop\"/></group>"
  "</sounds></audio></scene>";

class SceneSound : public testing::Test, public MIXER
{
protected:
  void SetUp() override
  {
    Start();
    ASSERT_TRUE(manager->IsActive());
    SCENEFILES::Prepare(resources);
    SCENEFILES::Tone(resources, "low.wav", 300, 0.3);
    SCENEFILES::Tone(resources, "high.wav", 800, 0.3);
    SCENEFILES::Tone(resources, "music.wav", 500, 0.3);
    GRPMODELXML::Register();
    GRPFILE3DXML::Register();
    object = new GRPOBJECT();
    stack = SCENEFOLDER::AddStack(object, 5);
    stack->SetLocalStop(2 * GRPANIMATION::TICKS_PER_SECOND);
    stack->SetStop(2 * GRPANIMATION::TICKS_PER_SECOND);
    control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
    clock = new HANDTIMER();
    control->SetTimer(clock);
    fps = control->GetFrameRate();
    std::string text = DESCRIPTION;
    text.replace(text.find("FRAME"), 5, std::to_string((int)fps));
    text.replace(text.find("END"), 3, std::to_string((int)(fps * 1.2)));
    SCENEFILES::Description(resources, "scene.xml", text);
  }
  void TearDown() override
  {
    delete object;
    GRPMODEL::RegisterReader("xml", nullptr);
    GRPFILE3D::RegisterReader("xml", nullptr);
    SNDREGISTRY::DelInstance();
    GRPMATERIALLIBRARY::DelInstance();
    GRPOBJECTBUILDER::DelInstance();
  }

  SNDANIMATIONLISTENER* Listener(uint32_t index)
  {
    return index < stack->GetEvents()->size ? dynamic_cast<SNDANIMATIONLISTENER*>(stack->GetEvent(index)) : nullptr;
  }
  // Frames of 10 ms for the given time: the sound manager, the stacks on
  // their clock and the mix.
  void Play(double seconds)
  {
    for (int frames = 0; frames < seconds * MIX_RATE; frames += STEP)
    {
      manager->Update();
      clock->now += 10000;
      control->Update();
      Render(STEP);
    }
  }

  GRPOBJECT* object = nullptr;
  GRPANIMATION::STACK* stack = nullptr;
  GRPANIMATION::CONTROL* control = nullptr;
  HANDTIMER* clock = nullptr; // owned by the control
  double fps = 0.0;
};
} // namespace

TEST_F(SceneSound, SamplesListenersAndMusicOfTheModelReader)
{
  // The stack's range as the build finds it (in frames).
  float first = (float)stack->TicksToFrames(stack->GetStart());
  float last = (float)stack->TicksToFrames(stack->GetStop());
  GRPMODEL model;
  model.SetObject(object);
  ASSERT_EQ(model.Load(u"scene.xml", -1), object);
  // Only this reader hands its master volume to the sound manager.
  EXPECT_FLOAT_EQ(manager->GetVolume(), 0.8f);
  EXPECT_FLOAT_EQ(GRPMODELXML::GetMasterVolume(), 0.8f);
  EXPECT_TRUE(manager->IsAnyPlaying()); // the music started during the load

  // Registry groups are the playlists, in table order.
  SNDREGISTRY* registry = SNDREGISTRY::GetInstance();
  ASSERT_NE(registry->GetGroup(u"effects"), nullptr);
  EXPECT_EQ(registry->GetGroup(u"effects")->size, 2u);
  EXPECT_NE(registry->Find(u"low.wav", u"effects"), nullptr);
  EXPECT_NE(registry->Find(u"high.wav", u"effects"), nullptr);
  EXPECT_NE(registry->Find(u"music.wav", u"songs"), nullptr);

  // Three listeners on the stack: two sounds and the playlist sound.
  ASSERT_EQ(stack->GetEvents()->size, 3u);
  SNDANIMATIONLISTENER* beep = Listener(0);
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->GetAction(), SNDLISTENER_PLAY);
  EXPECT_FLOAT_EQ(beep->GetStartFrame(), (float)(int)fps);
  EXPECT_FLOAT_EQ(beep->GetEndFrame(), (float)(int)(fps * 1.2));
  EXPECT_FLOAT_EQ(beep->GetVolume(), 0.5f * 0.8f * 0.5f);
  EXPECT_EQ(beep->GetHitCount(), 1);
  EXPECT_EQ(beep->GetID(), 5);
  EXPECT_TRUE(beep->GetSampleName() == u"low.wav");
  SNDANIMATIONLISTENER* list = Listener(1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetAction(), SNDLISTENER_PLAYLIST);
  EXPECT_EQ(list->GetSounds()->GetSize(), 2u); // the playlist's samples
  EXPECT_EQ(list->GetCurrent(), 12);
  EXPECT_FLOAT_EQ(list->GetVolume(), 0.8f);
  // Relative frames count from the stack's start (above 0) or its stop.
  EXPECT_FLOAT_EQ(list->GetStartFrame(), 90.0f + first);
  EXPECT_FLOAT_EQ(list->GetEndFrame(), -2.0f + last);
  EXPECT_GT(last, 0.0f);
  // A frame without "+" or "-" is used as written, also 0.
  ASSERT_NE(Listener(2), nullptr);
  EXPECT_FLOAT_EQ(Listener(2)->GetStartFrame(), 0.0f);
  EXPECT_FLOAT_EQ(Listener(2)->GetEndFrame(), 0.0f);
  // Samples and sounds each could fill the sound share: it stops at 100.
  EXPECT_FLOAT_EQ(model.GetReader()->GetProgress(), 100.0f);

  // Heard: the music at once, the listener's tone one second into the stack.
  control->Update();
  stack->ResetEventsAndPlay();
  Play(1.8);
  std::vector<SEGMENT> found;
  Close();
  const MIX& mix = heard;
  found = FindSegments(mix.left);
  ASSERT_EQ(found.size(), 2u);
  size_t skip = MIX_RATE / 20, length = MIX_RATE / 5;
  EXPECT_NEAR(ZeroCrossingFrequency(mix.left, found[0].begin + skip, found[0].begin + skip + length), 500.0, 10.0);
  EXPECT_NEAR(ZeroCrossingFrequency(mix.left, found[1].begin + skip, found[1].begin + skip + length), 300.0, 10.0);
  // One second of stack time apart, within two frames of 10 ms (samples).
  EXPECT_NEAR((double)(found[1].begin - found[0].begin), MIX_RATE, 2 * STEP);
  // The listener's volume (0.2) against the music's (1.0), both under the
  // same master volume.
  double music = Rms(mix.left, found[0].begin + skip, found[0].begin + skip + length);
  double tone = Rms(mix.left, found[1].begin + skip, found[1].begin + skip + length);
  EXPECT_NEAR(tone / music, 0.2, 0.02);
}

TEST_F(SceneSound, TheFileReaderKeepsTheManagersVolumeAndGroupsByName)
{
  manager->SetVolume(1.0f);
  GRPFILE3D front;
  front.SetObject(object);
  ASSERT_EQ(front.Load(u"scene.xml"), object);
  EXPECT_FLOAT_EQ(manager->GetVolume(), 1.0f);
  EXPECT_FLOAT_EQ(GRPFILE3DXML::GetMasterVolume(), 0.8f);
  // Samples are registered under their own names.
  EXPECT_NE(SNDREGISTRY::GetInstance()->Find(u"low.wav", u"beep"), nullptr);
  EXPECT_EQ(SNDREGISTRY::GetInstance()->GetGroup(u"effects"), nullptr);
  ASSERT_NE(Listener(0), nullptr);
  EXPECT_FLOAT_EQ(Listener(0)->GetVolume(), 0.2f);
}

TEST_F(SceneSound, SoundOffMakesNoSampleListenerOrMusic)
{
  GRPAPPLICATION_SOUNDENABLED = false;
  GRPMODEL model;
  model.SetObject(object);
  ASSERT_EQ(model.Load(u"scene.xml", -1), object);
  EXPECT_EQ(SNDREGISTRY::GetInstance()->GetGroup(u"effects"), nullptr);
  EXPECT_EQ(stack->GetEvents()->size, 0u);
  EXPECT_FALSE(manager->IsAnyPlaying());
  EXPECT_FLOAT_EQ(model.GetReader()->GetProgress(), 100.0f);
}

// A sound whose sample file is missing gets no listener and one line; the
// sounds after it get theirs.
TEST_F(SceneSound, AMissingSampleSkipsOnlyItsSound)
{
  SCENEFILES::Description(
    resources, "lost.xml",
    "<scene><definitions><d name=\"walk\" value=\"5\"/><d name=\"lost\" value=\"21\"/>"
    "<d name=\"beep\" value=\"11\"/></definitions>"
    "<layers><layer file=\"red.obj\" id=\"walk\"/></layers>"
    "<audio><media><playlist name=\"effects\"><sample id=\"lost\" file=\"lost.wav\"/>"
    "<sample id=\"beep\" file=\"low.wav\"/></playlist></media>"
    "<sounds><group id=\"walk\"><sound sample=\"lost\" frame=\"1\"/><sound sample=\"beep\" frame=\"2\"/>"
    "</group></sounds></audio></scene>");
  GRPMODEL model;
  model.SetObject(object);
  LOGCAPTURE log;
  ASSERT_EQ(model.Load(u"lost.xml", -1), object);
  ASSERT_EQ(stack->GetEvents()->size, 1u);
  ASSERT_NE(Listener(0), nullptr);
  EXPECT_TRUE(Listener(0)->GetSampleName() == u"low.wav");
  EXPECT_FLOAT_EQ(Listener(0)->GetStartFrame(), 2.0f);
  EXPECT_TRUE(log.Has("a sound whose sample \"lost.wav\" cannot be loaded is skipped", "XMLSCENE::AttachSounds"));
  EXPECT_FLOAT_EQ(model.GetReader()->GetProgress(), 100.0f);
}
