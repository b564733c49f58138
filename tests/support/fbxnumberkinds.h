#ifndef MOPRA_TESTS_SUPPORT_FBXNUMBERKINDS_H
#define MOPRA_TESTS_SUPPORT_FBXNUMBERKINDS_H

#include <string>

// The numbers of tests/import/data/fbx-numbers-every-kind.fbx that the tests
// of every FBX reader write again in spellings no float holds.
namespace FBXNUMBERKINDS
{
const char* const SPELLINGS[] = {"NaN", "inf", "1.#INF", "-1.#IND", "1e300", "3.5e38"};

// One kind of number: the text around it in the file, the value written
// there, the object and property the reader's line names.
struct KIND
{
  const char* what;
  const char* before;
  const char* written;
  const char* after;
  const char* object;
  const char* property;
  // A number of a blend shape (the entity reader applies none).
  bool blendShape = false;
  // The readers that read the number in this form ("GRPMODELFBX",
  // "GRPFILE3DFBX", "entity"), null for all three.
  const char* readers = nullptr;
};

// Whether the reader reads the kind's number.
inline bool Reads(const KIND& kind, const char* reader)
{
  return !kind.readers || std::string(kind.readers).find(reader) != std::string::npos;
}

const KIND KINDS[] = {
    {"default", "P: \"d|Y\", \"Number\", \"\", \"A\",", "2", "\n", "AnimCurveNode::T", "d|Y"},
    {"translation", "\"Lcl Translation\", \"\", \"A\",0,", "0", ",-5\n", "Model::M", "Lcl Translation"},
    {"rotation", "\"Lcl Rotation\", \"\", \"A\",10,", "0", ",0\n", "Model::N", "Lcl Rotation"},
    {"scaling", "\"Lcl Scaling\", \"\", \"A\",1,1,", "1", "\n", "Model::N", "Lcl Scaling"},
    {"camera", "\"FieldOfView\", \"FieldOfView\", \"\", \"A\",", "40", "\n", "NodeAttribute::CAM", "FieldOfView"},
    {"light", "\"Intensity\", \"Number\", \"\", \"A\",", "100", "\n", "NodeAttribute::L", "Intensity"},
    {"light type", "\"LightType\", \"enum\", \"\", \"\",", "1", "\n", "NodeAttribute::L", "LightType"},
    {"vertex", "a: ", "0", ",0,0,1,0,0,0,1,0\n", "Geometry::M", "Vertices"},
    {"normal", "a: 0,0,1,0,0,1,0,0,", "1", "\n", "Geometry::M", "Normals"},
    {"texture point", "a: 0,0,1,0,0,", "1", "\n", "Geometry::M", "UV"},
    {"user value", "\"UserValue\", \"Number\", \"\", \"U\",", "2.5", ",0\n", "Model::N", "UserValue"},
    {"diffuse colour", "\"DiffuseColor\", \"Color\", \"\", \"A\",0.5,0.25,", "0.75", "\n", "Material::Mat", "DiffuseColor"},
    {"opacity", "\"Opacity\", \"Number\", \"\", \"A\",", "0.5", "\n", "Material::Mat", "Opacity"},
    {"shininess", "\"ShininessExponent\", \"Number\", \"\", \"A\",", "20", "\n", "Material::Mat", "ShininessExponent"},
    {"skin weight", "a: 1,0.75,", "0.5", "\n", "SubDeformer::B", "Weights"},
    {"cluster matrix", "a: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,", "-5", ",1\n", "SubDeformer::B", "Transform"},
    {"cluster link matrix", "a: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,", "-4.5", ",1\n", "SubDeformer::B", "TransformLink"},
    {"pose matrix", "a: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,", "-4.25", ",1\n", "Pose::BIND", "Matrix"},
    {"deform percent", "DeformPercent: ", "50", "\n", "SubDeformer::Lift", "DeformPercent", true},
    {"full weight", "a: ", "100", "\n", "SubDeformer::Lift", "FullWeights", true},
    {"blend-shape vertex", "a: 0,0,", "0.5", "\n", "Geometry::Lift", "Vertices", true},
    {"unit scale", "\"UnitScaleFactor\", \"double\", \"Number\", \"\",", "1.0", "\n", "GlobalSettings", "UnitScaleFactor"},
    {"solid colour", "\"3dsMax|params|solidcolor\", \"ColorAndAlpha\", \"\", \"A\",0.5,", "0.5", ",0.5,1\n", "Texture::Solid",
     "3dsMax|params|solidcolor", false, "entity"},
    {"layer weight", "\"Weight\", \"Number\", \"\", \"A\",", "100", "\n", "AnimLayer::Base", "Weight"},
    {"geometry colour", "\"Color\", \"ColorRGB\", \"Color\", \"\",0.25,0.5,", "0.75", "\n", "Geometry::M", "Color",
     false, "GRPMODELFBX entity"},
    {"geometry colour line", "Color: 0.75,0.5,", "0.25", "\n", "Geometry::M", "Color", false, "GRPFILE3DFBX"},
};
// The whole numbers of N's x curve in tests/import/data/fbx-keytime-base.fbx
// (keys 0, 4, 2 at 0, 1, 2 s) that the tests write again in spellings no
// 64-bit integer holds: the text as written, the same with '@' for the
// middle number, and what the reader's line calls the number.
struct WHOLE
{
  const char* what;
  const char* written;
  const char* respelled;
  const char* called;
};
const WHOLE WHOLES[] = {
    {"key time", "a: 0,46186158000,92372316000\n\t\t}\n\t\tKeyValueFloat: *3 {\n\t\t\ta: 0.0,4.0,2.0",
     "a: 0,@,92372316000\n\t\t}\n\t\tKeyValueFloat: *3 {\n\t\t\ta: 0.0,4.0,2.0", "a key time"},
    {"attribute flag", "a: 0.0,4.0,2.0\n\t\t}\n\t\tKeyAttrFlags: *3 {\n\t\t\ta: 4,4,4\n",
     "a: 0.0,4.0,2.0\n\t\t}\n\t\tKeyAttrFlags: *3 {\n\t\t\ta: 4,@,4\n", "a key attribute"},
    {"reference count", "a: 1,1,1\n\t\t}\n\t}\n\tAnimationCurve: 50002",
     "a: 1,@,1\n\t\t}\n\t}\n\tAnimationCurve: 50002", "a key attribute"},
};
const char* const WHOLE_SPELLINGS[] = {"nan",  "inf", "-1.#IND", "1e39", "1000000000000000000000000000000",
                                       "9223372036854775808"};

// The text with the whole number written in that spelling.
inline std::string Respelled(const std::string& text, const WHOLE& whole, const std::string& spelling)
{
  std::string respelled = whole.respelled;
  respelled.replace(respelled.find('@'), 1, spelling);
  const size_t at = text.find(whole.written);
  return at == std::string::npos ? text : std::string(text).replace(at, std::string(whole.written).size(), respelled);
}

// The line that leaves the curve out for it.
inline std::string WholeLeftOut(const WHOLE& whole)
{
  return std::string("curve \"AnimCurve::\" (50001) has ") + whole.called +
         " that is not a whole number a 64-bit integer holds: the curve is left out";
}
} // namespace FBXNUMBERKINDS

#endif
