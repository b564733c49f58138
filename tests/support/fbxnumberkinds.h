#ifndef MOPRA_TESTS_SUPPORT_FBXNUMBERKINDS_H
#define MOPRA_TESTS_SUPPORT_FBXNUMBERKINDS_H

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
};

const KIND KINDS[] = {
    {"default", "P: \"d|Y\", \"Number\", \"\", \"A\",", "2", "\n", "AnimCurveNode::T", "d|Y"},
    {"translation", "\"Lcl Translation\", \"\", \"A\",0,", "0", ",-5\n", "Model::M", "Lcl Translation"},
    {"rotation", "\"Lcl Rotation\", \"\", \"A\",10,", "0", ",0\n", "Model::N", "Lcl Rotation"},
    {"scaling", "\"Lcl Scaling\", \"\", \"A\",1,1,", "1", "\n", "Model::N", "Lcl Scaling"},
    {"camera", "\"FieldOfView\", \"FieldOfView\", \"\", \"A\",", "40", "\n", "NodeAttribute::CAM", "FieldOfView"},
    {"light", "\"Intensity\", \"Number\", \"\", \"A\",", "100", "\n", "NodeAttribute::L", "Intensity"},
    {"vertex", "a: ", "0", ",0,0,1,0,0,0,1,0\n", "Geometry::M", "Vertices"},
    {"normal", "a: 0,0,1,0,0,1,0,0,", "1", "\n", "Geometry::M", "Normals"},
    {"texture point", "a: 0,0,1,0,0,", "1", "\n", "Geometry::M", "UV"},
};
} // namespace FBXNUMBERKINDS

#endif
