// Both FBX readers of this library over reduced files of faults found with
// files other programs wrote: two models of one name, files cut short, every
// prefix of a small file, ids given twice, a blend shape on a blend shape,
// pivots they do not apply, and texts that start like numbers (with the
// entity reader).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entity/mopramodel.h"
#include "entity/mopraobject.h"
#include "geometry/grpdeformer.h"
#include "graphics/grpelement.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodelfbx.h"
#include "tests/import/fbxclassicload.h"
#include "tests/import/fbxscenetext.h"
#include "tests/entity/modelfiles.h"
#include "tests/import/importfolder.h"
#include "tests/support/fbxcurverule.h"
#include "tests/support/logcapture.h"

namespace
{
const char* const READERS[] = {"GRPMODELFBX", "GRPFILE3DFBX"};

// The text through one reader into the object.
GRPOBJECT* Load(const char* reader, const std::string& text, GRPOBJECT* object)
{
  GRPOBJECT* result = LoadClassic(reader, text, u"reduced.fbx", object);
  GRPMATERIALLIBRARY::DelInstance();
  return result;
}

size_t Errors(const LOGCAPTURE& log)
{
  size_t errors = 0;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    errors += line.level >= 4;
  return errors;
}
} // namespace

TEST(FbxReaders, TwoModelsOfOneNameStayTwo)
{
  std::string text = ImportFixture("fbx-two-models-one-name.fbx");
  for (const char* reader : READERS)
  {
    GRPOBJECT object;
    ASSERT_EQ(Load(reader, text, &object), &object) << reader;
    KVECTOR<GRPELEMENT*>* elements = object.GetElements();
    ASSERT_EQ(elements->size, 2u) << reader;
    GRPELEMENT* first = elements->data[0];
    GRPELEMENT* second = elements->data[1];
    ASSERT_TRUE(first->GetNode() && second->GetNode()) << reader;
    EXPECT_NE(first->GetNode(), second->GetNode()) << reader;
    EXPECT_TRUE(*first->GetNode()->GetName() == "Model::Box") << reader;
    EXPECT_TRUE(*second->GetNode()->GetName() == "Model::Box") << reader;
    EXPECT_EQ(first->GetNode()->GetID(), 11) << reader;
    EXPECT_EQ(second->GetNode()->GetID(), 12) << reader;
    ASSERT_TRUE(first->GetMesh() && second->GetMesh()) << reader;
    EXPECT_NE(first->GetMesh(), second->GetMesh()) << reader;
    EXPECT_EQ(first->GetMesh()->GetVertexCount(), 3) << reader;
    EXPECT_EQ(second->GetMesh()->GetVertexCount(), 3) << reader;
  }
}

TEST(FbxReaders, CutFilesAreRefusedWithOneLine)
{
  for (const char* name : {"fbx-cut-before-connections.fbx", "fbx-cut-inside-objects.fbx"})
  {
    std::string text = ImportFixture(name);
    ASSERT_FALSE(text.empty()) << name;
    for (const char* reader : READERS)
    {
      GRPOBJECT object;
      LOGCAPTURE log;
      EXPECT_EQ(Load(reader, text, &object), nullptr) << reader << " " << name;
      ASSERT_EQ(log.GetLines().size(), 1u) << reader << " " << name;
      EXPECT_EQ(log.GetLines()[0].level, 4) << reader << " " << name;
      EXPECT_NE(log.GetLines()[0].source.find(reader), std::string::npos) << log.GetLines()[0].source;
      EXPECT_NE(log.GetLines()[0].message.find("reduced.fbx"), std::string::npos) << log.GetLines()[0].message;
      EXPECT_EQ(object.GetElements()->size, 0u) << reader << " " << name;
    }
  }
}

// A file that ends on a block's name (as after the word "Connections:") is
// cut short: refused with one line.
TEST(FbxReaders, FileEndingOnABlocksNameIsRefusedWithOneLine)
{
  std::vector<NAMECUT> cuts = CutsAfterBlockNames(ImportFixture("fbx-two-models-one-name.fbx"));
  ASSERT_GT(cuts.size(), 10u);
  cuts.push_back({"Connections:", ImportFixture("fbx-cut-after-connections-key.fbx")});
  ASSERT_EQ(cuts.back().text.substr(cuts.back().text.size() - 13), "Connections:\n");
  for (const NAMECUT& cut : cuts)
    for (const char* reader : READERS)
    {
      const std::string what = std::string(reader) + " after " + cut.name + " at " + std::to_string(cut.text.size());
      GRPOBJECT object;
      LOGCAPTURE log;
      EXPECT_EQ(Load(reader, cut.text, &object), nullptr) << what;
      ASSERT_EQ(log.GetLines().size(), 1u) << what;
      EXPECT_EQ(log.GetLines()[0].level, 4) << what;
      EXPECT_NE(log.GetLines()[0].message.find("cut short"), std::string::npos) << log.GetLines()[0].message;
    }
}

namespace
{
// The tip of the file cut inside its last link line, and of the file made
// whole, at 1 s in the scene's frame; far off when not loaded.
GRPVECTOR TipAtOneSecond(const char* reader, const std::string& text, size_t* lines, size_t* elements)
{
  GRPOBJECT object;
  LOGCAPTURE log;
  GRPOBJECT* result = Load(reader, text, &object);
  *lines = log.GetLines().size();
  *elements = object.GetElements()->size;
  GRPNODE* tip = object.GetNode(u"Model::Tip");
  if (!result || !tip)
    return GRPVECTOR(1e9f, 1e9f, 1e9f);
  PoseClassic(&object, 1.0);
  return ClassicSceneInverse(&object).TransformPoint(tip->GetWorldMatrix()->TransformPoint(GRPVECTOR(0, 0, 0)));
}
} // namespace

TEST(FbxReaders, FileCutInsideItsLinksIsRefusedOrWhole)
{
  const std::string cut = ImportFixture("fbx-cut-inside-connections.fbx");
  ASSERT_EQ(cut.substr(cut.size() - 8), "Lcl Rota");
  const std::string whole = cut + "tion\"\n\tC: \"OP\",9000071,9000070, \"d|Z\"\n}\n";
  for (const char* reader : READERS)
  {
    {
      GRPOBJECT object;
      LOGCAPTURE log;
      EXPECT_EQ(Load(reader, cut, &object), nullptr) << reader;
      ASSERT_EQ(log.GetLines().size(), 1u) << reader;
      EXPECT_EQ(log.GetLines()[0].level, 4) << reader;
      EXPECT_NE(log.GetLines()[0].message.find("cut short"), std::string::npos) << log.GetLines()[0].message;
      if (std::string(reader) == "GRPFILE3DFBX")
      {
        EXPECT_NE(log.GetLines()[0].message.find("\"Connections\""), std::string::npos) << log.GetLines()[0].message;
      }
    }
    // At 1 s the Hips (scaled (1, 2, 1), turned (10, 20, 30)) stand at x
    // 1.75 (the curve node's defaults give y and z 0) and the Arm (x 0.5)
    // has turned 90 about Z (the last link): the Tip, 1.25 along the Arm's
    // Y, at Hips + Rh Sh (0.5, 0, 0) + Rh Ra Sh (0, 1.25, 0) (RrSs, the
    // inherit type of a model that writes none), R = Rz Ry Rx.
    size_t lines = 0, elements = 0;
    const GRPVECTOR tip = TipAtOneSecond(reader, whole, &lines, &elements);
    EXPECT_NEAR(tip.x, 0.1224, 1e-3) << reader;
    EXPECT_NEAR(tip.y, -0.9397, 1e-3) << reader;
    EXPECT_NEAR(tip.z, 0.6840, 1e-3) << reader;
    EXPECT_EQ(lines, 0u) << reader;
    // Cut every 97th byte: refused with one line, or loaded whole.
    for (size_t size = 97; size < whole.size(); size += 97)
    {
      size_t cutLines = 0, cutElements = 0;
      const GRPVECTOR at = TipAtOneSecond(reader, whole.substr(0, size), &cutLines, &cutElements);
      if (at.x == 1e9f)
      {
        EXPECT_EQ(cutLines, 1u) << reader << " cut at " << size;
        continue;
      }
      EXPECT_NEAR(at.x, tip.x, 1e-4) << reader << " cut at " << size;
      EXPECT_NEAR(at.y, tip.y, 1e-4) << reader << " cut at " << size;
      EXPECT_NEAR(at.z, tip.z, 1e-4) << reader << " cut at " << size;
      EXPECT_EQ(cutElements, elements) << reader << " cut at " << size;
    }
  }
}

TEST(FbxReaders, ModelIdGivenTwiceKeepsTheFirstCameraOrLight)
{
  // Run under the sanitizers: the second object must not leak.
  const struct
  {
    const char* name;
    uint32_t cameras;
    uint32_t lights;
  } files[] = {{"fbx-camera-id-twice.fbx", 1, 0}, {"fbx-light-id-twice.fbx", 0, 1}};
  for (const auto& file : files)
  {
    GRPOBJECT object;
    LOGCAPTURE log;
    ASSERT_EQ(Load("GRPFILE3DFBX", ImportFixture(file.name), &object), &object) << file.name;
    EXPECT_EQ(object.GetCameras()->size, file.cameras) << file.name;
    EXPECT_EQ(object.GetLights()->size, file.lights) << file.name;
    EXPECT_EQ(Errors(log), 0u) << file.name;
  }
}

TEST(FbxReaders, BlendShapeOnBlendShapeIsSkippedWithOneLine)
{
  // Deformer A, with a channel and its shape, linked to the deformer B of
  // the triangle; or to the triangle's model, where B stands in for it.
  std::string text = ImportFixture("fbx-blendshape-on-blendshape.fbx");
  const std::string link = "C: \"OO\",50,55";
  ASSERT_NE(text.find(link), std::string::npos);
  std::string toModel = text;
  toModel.replace(toModel.find(link), link.size(), "C: \"OO\",50,10");
  const std::pair<std::string, size_t> files[] = {{text, 1}, {toModel, 0}};
  for (const auto& [file, lines] : files)
  {
    GRPOBJECT object;
    LOGCAPTURE log;
    ASSERT_EQ(Load("GRPFILE3DFBX", file, &object), &object) << lines;
    ASSERT_EQ(log.GetLines().size(), lines);
    if (lines)
    {
      EXPECT_EQ(log.GetLines()[0].level, 3);
      EXPECT_NE(log.GetLines()[0].message.find("Deformer::A"), std::string::npos) << log.GetLines()[0].message;
    }
    // The triangle keeps the deformer linked to its geometry, without the
    // channel of the other one.
    ASSERT_EQ(object.GetElements()->size, 1u) << lines;
    auto* deformer = dynamic_cast<GRPDEFORMER*>(object.GetElements()->data[0]->GetMorphDeformer());
    ASSERT_NE(deformer, nullptr) << lines;
    EXPECT_TRUE(*deformer->GetName() == "Deformer::B") << lines;
    EXPECT_EQ(deformer->GetSubDeformers()->values.size, 0u) << lines;
  }
}

TEST(FbxReaders, EveryPrefixIsRefusedExactlyWhenOneLineSaysSo)
{
  std::string text = ImportFixture("fbx-two-models-one-name.fbx");
  ASSERT_GT(text.size(), 100u);
  for (const char* reader : READERS)
    for (size_t size = 0; size <= text.size(); size++)
    {
      GRPOBJECT object;
      LOGCAPTURE log;
      GRPOBJECT* result = Load(reader, text.substr(0, size), &object);
      EXPECT_EQ(result == nullptr, Errors(log) == 1) << reader << " prefix " << size;
      if (!result)
        EXPECT_EQ(log.GetLines().size(), 1u) << reader << " prefix " << size;
      else
        EXPECT_EQ(Errors(log), 0u) << reader << " prefix " << size;
    }
}

TEST(FbxReaders, PivotsAndOffsetsNotAppliedAreSaidOnce)
{
  // GRPMODELFBX applies them all; GRPFILE3DFBX none.
  struct CASE
  {
    std::string properties;
    const char* model;
    const char* file3d;
  } cases[] = {
      {P("RotationPivot", "Vector3D", "0,0,0") + P("ScalingOffset", "Vector3D", "0,0,0"), nullptr, nullptr},
      {P("RotationPivot", "Vector3D", "1,0,0") + P("ScalingOffset", "Vector3D", "0,2,0"), nullptr,
       "RotationPivot, ScalingOffset"},
      {P("ScalingOffset", "Vector3D", "0,2,0"), nullptr, "ScalingOffset"},
      {P("RotationOffset", "Vector3D", "0,0,3") + P("ScalingPivot", "Vector3D", "1,1,1"), nullptr,
       "RotationOffset, ScalingPivot"},
  };
  for (const CASE& c : cases)
  {
    // Two models with pivots: still one line for the file.
    std::string text = File(Object("Model", 10, "Model::A", "Mesh", c.properties) +
                                Object("Model", 11, "Model::B", "Null", c.properties) + Triangle(40),
                            OO(10, 0) + OO(11, 10) + OO(40, 10));
    for (const char* reader : READERS)
    {
      const char* names = std::string(reader) == "GRPMODELFBX" ? c.model : c.file3d;
      GRPOBJECT object;
      LOGCAPTURE log;
      ASSERT_EQ(Load(reader, text, &object), &object) << reader;
      if (!names)
      {
        EXPECT_TRUE(log.GetLines().empty()) << reader << " " << c.properties;
        continue;
      }
      ASSERT_EQ(log.GetLines().size(), 1u) << reader << " " << c.properties;
      const LOGCAPTURE::LINE& line = log.GetLines()[0];
      EXPECT_EQ(line.level, 3) << reader;
      EXPECT_EQ(line.message, std::string("\"reduced.fbx\": non-zero ") + names + " not applied") << reader;
    }
  }
}

namespace
{
// The text through the entity reader as a whole model, or null.
MOPRA::OBJECT* LoadEntity(const std::string& text)
{
  MOPRA::MODEL reader;
  reader.SetFileName("reduced.fbx");
  reader.SetReadMode(3);
  reader.CreateRootNode(0);
  return reader.ParseDocument(text, "reduced");
}

// The lines that leave out a number.
std::string LeftOutNumbers(const LOGCAPTURE& log)
{
  std::string text;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    if (line.message.find(" holds ") != std::string::npos)
      text += line.message + "\n";
  return text;
}
} // namespace

// User texts that start like numbers ("3 lives left", "2nd mask", "nano
// scale") and a layer's comment ("2nd pass") are texts, as written and with
// the font before the user value: every reader loads the file without a
// line that leaves a number out, and both classic readers keep the node's
// user value, mask and font (a font the resources lack is said by its
// loader).
TEST(FbxReaders, TextsThatStartLikeNumbersAreTexts)
{
  const std::string written = ImportFixture("fbx-texts-that-start-like-numbers.fbx");
  const std::string font = "\t\t\tP: \"Font\", \"KString\", \"\", \"U\", \"Inconsolata\"\n";
  const std::string value = "\t\t\tP: \"UserValue\", \"KString\", \"\", \"U\", \"3 lives left\"\n";
  ASSERT_NE(written.find(font), std::string::npos);
  const std::string fontFirst = FBXCURVERULE::Replaced(FBXCURVERULE::Replaced(written, font, ""), value, font + value);
  const std::pair<const char16_t*, const char*> texts[] = {
      {u"UserValue", "3 lives left"}, {u"UserMask", "2nd mask"}, {u"Font", "Inconsolata"}};
  const std::pair<const char*, const std::string*> orders[] = {{"as written", &written}, {"font first", &fontFirst}};
  for (const auto& [order, file] : orders)
  {
    const std::string& text = *file;
    for (const char* reader : READERS)
    {
      GRPOBJECT object;
      LOGCAPTURE log;
      ASSERT_EQ(Load(reader, text, &object), &object) << reader << " " << order;
      EXPECT_EQ(LeftOutNumbers(log), "") << reader << " " << order;
      GRPNODE* n = object.GetNode(u"Model::N");
      ASSERT_NE(n, nullptr) << reader << " " << order;
      for (const auto& [key, kept] : texts)
      {
        const GRPSTRING* read = n->GetUserData()->Get(key);
        EXPECT_TRUE(read && *read == kept) << reader << " " << order << " " << kept;
      }
    }
    LOGCAPTURE log;
    MOPRA::OBJECT* object = LoadEntity(text);
    ASSERT_NE(object, nullptr) << order;
    EXPECT_NE(object->FindNode("Model::N"), nullptr) << order;
    EXPECT_EQ(LeftOutNumbers(log), "") << "entity " << order;
    MODELFILES::DeleteLoadedAndCaches();
  }
}

// A property typed as text whose value is written wholly as a number no
// float holds ("Lcl Translation" typed "KString", 1e39) is still left out
// with its line in every reader: the node stays at the origin.
TEST(FbxReaders, NumberInATextTypeNoFloatHoldsIsLeftOut)
{
  const std::string text =
      File(Object("Model", 10, "Model::N", "Null", P("Lcl Translation", "KString", "1e39,0,0")), OO(10, 0));
  const std::string line = "\"reduced.fbx\": \"Model::N\" has a number no float holds in \"Lcl Translation\": it is "
                           "left out";
  for (const char* reader : READERS)
  {
    GRPOBJECT object;
    LOGCAPTURE log;
    ASSERT_EQ(Load(reader, text, &object), &object) << reader;
    EXPECT_EQ(LeftOutNumbers(log), line + "\n") << reader;
    GRPNODE* n = object.GetNode(u"Model::N");
    ASSERT_NE(n, nullptr) << reader;
    EXPECT_EQ(n->GetPosition()->x, 0.0f) << reader;
  }
  LOGCAPTURE log;
  MOPRA::OBJECT* object = LoadEntity(text);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->FindNode("Model::N"), nullptr);
  EXPECT_EQ(object->FindNode("Model::N")->GetPosition().x, 0.0f);
  EXPECT_EQ(LeftOutNumbers(log), line + "\n") << "entity";
  MODELFILES::DeleteLoadedAndCaches();
}

namespace
{
using USERTEXTS = std::vector<std::pair<const char16_t*, std::string>>;

// The text through every reader: the lines leaving a number out are lines
// (each with its line feed), and both classic readers keep N's user texts
// given.
void ExpectReadAs(const std::string& text, const std::string& lines, const USERTEXTS& kept, const std::string& what)
{
  for (const char* reader : READERS)
  {
    GRPOBJECT object;
    LOGCAPTURE log;
    ASSERT_EQ(Load(reader, text, &object), &object) << reader << " " << what;
    EXPECT_EQ(LeftOutNumbers(log), lines) << reader << " " << what;
    GRPNODE* n = object.GetNode(u"Model::N");
    ASSERT_NE(n, nullptr) << reader << " " << what;
    for (const auto& [key, value] : kept)
    {
      const GRPSTRING* read = n->GetUserData()->Get(key);
      EXPECT_TRUE(read && *read == value.c_str()) << reader << " " << what << " " << value;
    }
  }
  LOGCAPTURE log;
  MOPRA::OBJECT* object = LoadEntity(text);
  ASSERT_NE(object, nullptr) << what;
  EXPECT_NE(object->FindNode("Model::N"), nullptr) << what;
  EXPECT_EQ(LeftOutNumbers(log), lines) << "entity " << what;
  MODELFILES::DeleteLoadedAndCaches();
}
} // namespace

// N's UserValue typed as each type the authoring tools write for user
// properties, in the case variants they read alike, valued "3 lives left":
// a number type takes it as a number no float holds (one line leaving it
// out, in every reader); a text type keeps it as written, with the mask and
// the font, no line. An enum's choices ("2D~3D~4D") after its number are
// text. Every type at once (with a digit-led enum) loads without a line.
TEST(FbxReaders, PropertyTypesTakeNumbersOnlyWhereTheFormatDoes)
{
  const std::string base = ImportFixture("fbx-counts-base.fbx");
  const std::string value = "P: \"UserValue\", \"KString\", \"\", \"U\", \"3 lives left\"";
  ASSERT_NE(base.find(value), std::string::npos);
  const std::string line = "\"reduced.fbx\": \"Model::N\" has a number no float holds in \"UserValue\": it is "
                           "left out\n";
  const USERTEXTS texts = {{u"UserValue", "3 lives left"}, {u"UserMask", "2nd mask"}, {u"Font", "Inconsolata"}};
  auto typed = [&](const std::string& type, const std::string& values) {
    return FBXCURVERULE::Replaced(base, value, "P: \"UserValue\", \"" + type + "\", \"\", \"A+U\"," + values);
  };
  for (const char* text : {"KString", "Kstring", "KSTRING", "kstring", "String", "string", "Url", "URL", "XRefUrl",
                           "DateTime", "charptr", "Blob", "Reference", "object", "Compound", "Matrix Transformation"})
    ExpectReadAs(typed(text, " \"3 lives left\""), "", texts, text);
  for (const char* number : {"bool", "Bool", "int", "Integer", "INTEGER", "double", "Number", "NUMBER", "float",
                             "Float", "Vector", "Vector3D", "Vector2D", "ColorRGB", "Color", "ColorAndAlpha", "enum",
                             "Enum", "ENUM", "KTime", "Time", "ULongLong", "Visibility", "Distance", "Action", "UByte",
                             "Lcl Translation"})
    ExpectReadAs(typed(number, " \"3 lives left\""), line, {}, number);
  ExpectReadAs(typed("Enum", "1, \"2D~3D~4D\""), "",
               {{u"UserValue", "1"}, {u"UserMask", "2nd mask"}, {u"Font", "Inconsolata"}}, "enum user value");
  ExpectReadAs(ImportFixture("fbx-user-every-type.fbx"), "", texts, "every type");
}

namespace
{
// Corners of the triangles of M's mesh (two triangles as written: 6).
size_t ClassicCorners(GRPOBJECT& object)
{
  KVECTOR<GRPELEMENT*>* elements = object.GetElements();
  return elements->size && elements->data[0]->GetMesh() ? (size_t)elements->data[0]->GetMesh()->GetVertexCount() : 0;
}

// Every line said, in the order of their texts, each with its line feed.
std::string Said(const LOGCAPTURE& log)
{
  std::vector<std::string> lines;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    lines.push_back(line.message + "\n");
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines)
    text += line;
  return text;
}

size_t EntityCorners(MOPRA::OBJECT* object)
{
  return object->GetParts()->GetSize() && object->GetParts()->Get(0)->GetMesh()
             ? object->GetParts()->Get(0)->GetMesh()->GetIndexCount()
             : 0;
}
} // namespace

// One change of the two-triangle file at a time, in each spelling, through
// all three readers: an array's count that disagrees with its values
// (short, zero, negative, nan, 2^64) changes nothing, every value is read,
// no line; a polygon index no 32-bit integer holds (2^31, 2^32, nan, 1e39,
// 2^64 + 1) leaves its triangle out with one line; numbers written quoted
// are numbers, no line; an id or a link no 64-bit integer holds leaves its
// object or link out with one line, so does a link to an id no object of
// the file has; a take's stop or start no 64-bit
// integer holds, written as a plain integer, leaves the range out with one
// line.
TEST(FbxReaders, CountsAndIndicesAsWrittenReadWholeOrSayWhatIsLeftOut)
{
  // Without N's user texts (whose font the resources lack).
  std::string base = ImportFixture("fbx-counts-base.fbx");
  for (const char* user : {"\t\t\tP: \"UserValue\", \"KString\", \"\", \"U\", \"3 lives left\"\n",
                           "\t\t\tP: \"UserMask\", \"KString\", \"\", \"U\", \"2nd mask\"\n",
                           "\t\t\tP: \"Font\", \"KString\", \"\", \"U\", \"Inconsolata\"\n"})
    base = FBXCURVERULE::Replaced(base, user, "");
  struct SPELLING
  {
    std::string what;
    std::string text;
    size_t corners;
    size_t lines;
  };
  std::vector<SPELLING> cases = {{"as written", base, 6, 0}};
  for (const char* count : {"3", "0", "-6", "nan", "18446744073709551616"})
  {
    cases.push_back({std::string("indices *") + count,
                     FBXCURVERULE::Replaced(base, "PolygonVertexIndex: *6", std::string("PolygonVertexIndex: *") + count),
                     6, 0});
    cases.push_back({std::string("vertices *") + count,
                     FBXCURVERULE::Replaced(base, "Vertices: *12", std::string("Vertices: *") + count), 6, 0});
  }
  for (const char* index : {"2147483648", "4294967296", "nan", "1e39", "18446744073709551617"})
    cases.push_back({std::string("index ") + index,
                     FBXCURVERULE::Replaced(base, "a: 0,1,-3,0,2,-4", std::string("a: 0,") + index + ",-3,0,2,-4"), 3,
                     1});
  // A pentagon with a corner so written is left out whole (GRPFILE3DFBX
  // takes triangles only: the geometry is left out with its line).
  cases.push_back({"pentagon index nan", FBXCURVERULE::Replaced(base, "a: 0,1,-3,0,2,-4", "a: 0,1,3,nan,-3"), 0, 1});
  cases.push_back({"quoted scaling",
                   FBXCURVERULE::Replaced(base, "\t\t\t\n\t\t}", "\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", "
                                                                "\"A\", \"2\", \"2\", \"2\"\n\t\t}"),
                   6, 0});
  for (const SPELLING& c : cases)
  {
    for (const char* reader : READERS)
    {
      const std::string what = std::string(reader) + " " + c.what;
      GRPOBJECT object;
      LOGCAPTURE log;
      ASSERT_EQ(Load(reader, c.text, &object), &object) << what;
      EXPECT_EQ(log.GetLines().size(), c.lines) << what << "\n" << Said(log);
      EXPECT_EQ(ClassicCorners(object), c.corners) << what;
      GRPNODE* n = object.GetNode(u"Model::N");
      ASSERT_NE(n, nullptr) << what;
      EXPECT_EQ(n->GetScale()->x, c.what == "quoted scaling" ? 2.0f : 1.0f) << what;
    }
    LOGCAPTURE log;
    MOPRA::OBJECT* object = LoadEntity(c.text);
    ASSERT_NE(object, nullptr) << c.what;
    EXPECT_EQ(log.GetLines().size(), c.lines) << "entity " << c.what << "\n" << Said(log);
    EXPECT_EQ(EntityCorners(object), c.corners) << "entity " << c.what;
    ASSERT_NE(object->FindNode("Model::N"), nullptr) << c.what;
    EXPECT_EQ(object->FindNode("Model::N")->GetScale().x, c.what == "quoted scaling" ? 2.0f : 1.0f) << c.what;
    MODELFILES::DeleteLoadedAndCaches();
  }
  // N's id (in its object line and its links) or only its links written as
  // no 64-bit integer holds: the object is left out with one line naming
  // it, the links with one line; N linked by no line hangs at the root.
  auto linked = [&](const std::string& object, const std::string& link) {
    std::string text = FBXCURVERULE::Replaced(base, "Model: 200, ", "Model: " + object + ", ");
    text = FBXCURVERULE::Replaced(text, "C: \"OO\",210,200", "C: \"OO\",210," + link);
    text = FBXCURVERULE::Replaced(text, "C: \"OO\",200,100", "C: \"OO\"," + link + ",100");
    return FBXCURVERULE::Replaced(text, "C: \"OP\",500,200,", "C: \"OP\",500," + link + ",");
  };
  const std::string idLine = "\"reduced.fbx\": \"Model::N\" has an id that is not a whole number a 64-bit integer "
                             "holds: it is left out";
  const std::string linksLine = "\"reduced.fbx\": 3 links naming an id that is not a whole number a 64-bit integer "
                                "holds are left out";
  const std::string noObjectLine = "\"reduced.fbx\": 3 links naming an id no object of the file has are left out";
  struct IDCASE
  {
    std::string what;
    std::string text;
    std::string lines;
  };
  const IDCASE ids[] = {{"id nan", linked("nan", "nan"), idLine + "\n" + linksLine + "\n"},
                        {"id 2^64", linked("18446744073709551616", "18446744073709551616"),
                         idLine + "\n" + linksLine + "\n"},
                        {"links 1e39", linked("200", "1e39"), linksLine + "\n"},
                        {"links nan", linked("200", "nan"), linksLine + "\n"},
                        {"links -200", linked("200", "-200"), noObjectLine + "\n"}};
  for (const IDCASE& c : ids)
  {
    const bool kept = c.what[0] == 'l';
    for (const char* reader : READERS)
    {
      const std::string what = std::string(reader) + " " + c.what;
      GRPOBJECT object;
      LOGCAPTURE log;
      ASSERT_EQ(Load(reader, c.text, &object), &object) << what;
      EXPECT_EQ(Said(log), c.lines) << what;
      EXPECT_EQ(ClassicCorners(object), 6u) << what;
      EXPECT_EQ(object.GetNode(u"Model::N") != nullptr, kept) << what;
    }
    LOGCAPTURE log;
    MOPRA::OBJECT* object = LoadEntity(c.text);
    ASSERT_NE(object, nullptr) << c.what;
    EXPECT_EQ(Said(log), c.lines) << "entity " << c.what;
    EXPECT_EQ(EntityCorners(object), 6u) << "entity " << c.what;
    EXPECT_EQ(object->FindNode("Model::N") != nullptr, kept) << "entity " << c.what;
    MODELFILES::DeleteLoadedAndCaches();
  }
  // N's x repeats 0 -> 4 past its last key at 1 s, the take 0 .. 2 s.
  const std::string take = ImportFixture("fbx-take-extrapolated-2s.fbx");
  const std::string stop = "\"LocalStop\", \"KTime\", \"Time\", \"\",92372316000";
  ASSERT_NE(take.find(stop), std::string::npos);
  const std::pair<const char*, std::string> ranges[] = {
      {"LocalStop", FBXCURVERULE::Replaced(take, stop, "\"LocalStop\", \"KTime\", \"Time\", \"\",9223372036854775808")},
      {"LocalStop", FBXCURVERULE::Replaced(take, stop, "\"LocalStop\", \"KTime\", \"Time\", \"\",1" + std::string(30, '0'))},
      {"LocalStart", FBXCURVERULE::Replaced(take, "\"LocalStart\", \"KTime\", \"Time\", \"\",0",
                                            "\"LocalStart\", \"KTime\", \"Time\", \"\",-9223372036854775809")}};
  for (const auto& [property, text] : ranges)
  {
    const std::string line = std::string("\"reduced.fbx\": take \"AnimStack::Take\" has a \"") + property +
                             "\" that is not a whole number a 64-bit integer holds: its range is left out, the take "
                             "plays over its keys";
    for (const char* reader : READERS)
    {
      GRPOBJECT object;
      LOGCAPTURE log;
      ASSERT_EQ(Load(reader, text, &object), &object) << reader << " " << property;
      ASSERT_EQ(log.GetLines().size(), 1u) << reader << " " << property;
      EXPECT_EQ(log.GetLines()[0].message, line) << reader;
    }
    LOGCAPTURE log;
    ASSERT_NE(LoadEntity(text), nullptr) << property;
    ASSERT_EQ(log.GetLines().size(), 1u) << "entity " << property;
    EXPECT_EQ(log.GetLines()[0].message, line) << "entity";
    MODELFILES::DeleteLoadedAndCaches();
  }
}
