// Whole-number settings and visibility of FBX files, read by both FBX
// readers as the format gives them: enumerations and integers only with a
// value the format knows (any other is left out), a "Visibility" double
// shown when above 0.
#include <gtest/gtest.h>

#include <string>
#include <type_traits> // is_same_v

#include "geometry/grpanimationcontrol.h"
#include "graphics/grplight.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodelfbx.h"
#include "tests/import/fbxscenetext.h"

namespace
{
struct NUMBERS
{
  const char* visibility;
  bool shown;
  const char* decayType;
  int32_t decay; // GRPLIGHT's code: 0, 4, 8, 16
  const char* upAxis;
  int32_t axis;
  const char* timeMode;
  int32_t mode; // LEFT: as when not given
  const char* timeProtocol;
  int32_t protocol;
};
const int32_t LEFT = -100;

std::string NumbersFile(const NUMBERS& n)
{
  std::string settings = "GlobalSettings:  {\n\tProperties70:  {\n" + P("UpAxis", "int", n.upAxis) +
                         P("UpAxisSign", "int", "1") + P("FrontAxis", "int", "2") + P("FrontAxisSign", "int", "1") +
                         P("CoordAxis", "int", "0") + P("CoordAxisSign", "int", "1") +
                         P("UnitScaleFactor", "double", "1") + P("TimeMode", "enum", n.timeMode) +
                         P("TimeProtocol", "enum", n.timeProtocol) + "\t}\n}\n";
  std::string objects =
      Object("Model", 1, "Model::Shown", "Null", P("Visibility", "Visibility", n.visibility)) +
      Object("Model", 2, "Model::Lamp", "Light") +
      Object("NodeAttribute", 11, "NodeAttribute::", "Light", P("DecayType", "enum", n.decayType)) +
      Object("AnimationStack", 20, "AnimStack::Take", "", P("LocalStop", "KTime", "46186158000")) +
      Object("AnimationLayer", 21, "AnimLayer::Base", "");
  return File(objects, OO(1, 0) + OO(2, 0) + OO(11, 2) + OO(21, 20), "Blender", settings);
}

template <class READER>
void Check(const NUMBERS& n, int32_t modeLeftOut, int32_t protocolLeftOut = 0)
{
  READER reader;
  GRPOBJECT* object = new GRPOBJECT();
  reader.SetObject(object);
  const std::string text = NumbersFile(n);
  ASSERT_EQ(reader.LoadText(text, u"numbers.fbx"), object);
  GRPNODE* node = object->GetNode(u"Model::Shown");
  GRPLIGHT* lamp = object->GetLight(u"Model::Lamp");
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
  ASSERT_TRUE(node && lamp && control);
  EXPECT_EQ(node->IsVisible(), n.shown);
  EXPECT_EQ(lamp->GetDecayType(), n.decay);
  EXPECT_EQ(object->GetUpAxis(), n.axis);
  EXPECT_EQ(control->GetTimeMode(), n.mode == LEFT ? modeLeftOut : n.mode);
  // The player keeps the protocol without telling it; the classic reader
  // tells its own.
  if constexpr (std::is_same_v<READER, GRPFILE3DFBX>)
  {
    EXPECT_EQ((int32_t)reader.GetTimeProtocol(), n.protocol == LEFT ? protocolLeftOut : n.protocol);
  }
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
}

// Known values, values past the ends of what the format knows, fractions
// and numbers no integer type holds (undefined behaviour when cast).
const NUMBERS CASES[] = {
  {"1", true, "2", 8, "2", 2, "11", 11, "1", 1},
  {"0.9", true, "3", 16, "0", 0, "18", 18, "0", 0},
  {"0.25", true, "1", 4, "1", 1, "0", 0, "2", 2},
  {"1e30", true, "1e30", 0, "1e30", 1, "1e30", LEFT, "1e30", LEFT},
  {"-1e30", false, "-1", 0, "-1", 1, "-1", LEFT, "-1", LEFT},
  {"0", false, "4", 0, "3", 1, "19", LEFT, "3", LEFT},
  {"-0.5", false, "1.5", 0, "1.5", 1, "6.5", LEFT, "-1e30", LEFT},
};
} // namespace

// The classic reader keeps time mode and protocol 0 when the file gives
// none it knows; the model reader leaves the player's own time mode, 6.
TEST(FbxNumbers, BothReadersTakeOnlyWhatTheFormatKnows)
{
  for (const NUMBERS& n : CASES)
  {
    SCOPED_TRACE(std::string("visibility ") + n.visibility + ", decay " + n.decayType + ", up " + n.upAxis +
                 ", time mode " + n.timeMode + ", protocol " + n.timeProtocol);
    {
      SCOPED_TRACE("GRPFILE3DFBX");
      Check<GRPFILE3DFBX>(n, 0, 0);
    }
    {
      SCOPED_TRACE("GRPMODELFBX");
      Check<GRPMODELFBX>(n, 6);
    }
  }
}
