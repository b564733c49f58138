#ifndef MOPRA_BENCH_FBXBENCHSHAPES_H
#define MOPRA_BENCH_FBXBENCHSHAPES_H

#include <filesystem>
#include <string>

#include "bench/fbxbenchhierarchy.h"
#include "foundation/grpstring.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grptextelement.h"
#include "graphics/grpobject.h"
#include "platform/pathmanager.h"

// Generated FBX files of many texts or many curves, on the frame of the
// hierarchy files (bench/fbxbenchhierarchy.h: the keyed top model):
// - TEXTS: N Null models "T0".. under the top, each a text by its user
//   properties: UserValue k % 1000 (so that ten times the texts are ten
//   times the glyphs), UserMask "%.0f", Font "arial";
// - TEXTS2: the same with the value written "v,0" (GRPFILE3DFBX takes the
//   text up to the comma);
// - CURVES1: the top with N animatable user properties "U0".., each keyed
//   by a curve node of its own (channel d|X) on the file's one layer and a
//   curve of two keys;
// - TAKES: N more animation stacks "T0".., each with a layer of its own
//   keying the top's rotation about Y by a curve node and a curve of two
//   keys;
// - NODECURVES: N / 3 Null models "N0".. under the top, each keyed on the
//   file's one layer by a translation curve node of its own and three
//   curves of two keys (N curves);
// - CAMERAS, LIGHTS: N camera or point light models "C0".. or "L0"..
//   under the top, each with a node attribute of its own.
namespace FBXBENCHSHAPES
{
enum SHAPE
{
  TEXTS,
  TEXTS2,
  CURVES1,
  TAKES,
  NODECURVES,
  CAMERAS,
  LIGHTS
};

const long long CURVENODES = 6000000; // the first curve node's id
const long long CURVES = 7000000;     // the first curve's id
const long long LAYER = 400;          // the hierarchy files' layer
const long long STACKS = 8000000;     // the first take's stack
const long long LAYERS = 9000000;     // the first take's layer
const long long ATTRIBUTES = 2000000; // the first camera's or light's node attribute

inline std::string Property(const std::string& name, const char* type, const char* flags, const std::string& value)
{
  return "\t\t\tP: \"" + name + "\", \"" + type + "\", \"\", \"" + flags + "\"," + value + "\n";
}

// The k-th take: its stack, layer, curve node and curve, and their links.
inline void Take(int k, std::string& objects, std::string& links)
{
  using namespace FBXBENCHHIERARCHY;
  const std::string n = std::to_string(k), stop = std::to_string(STOP);
  objects += "\tAnimationStack: " + std::to_string(STACKS + k) + ", \"AnimStack::T" + n +
             "\", \"\" {\n\t\tProperties70:  {\n\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\"," + stop +
             "\n\t\t\tP: \"ReferenceStop\", \"KTime\", \"Time\", \"\"," + stop + "\n\t\t}\n\t}\n\tAnimationLayer: " +
             std::to_string(LAYERS + k) + ", \"AnimLayer::L" + n + "\", \"\" {\n\t}\n\tAnimationCurveNode: " +
             std::to_string(CURVENODES + k) + ", \"AnimCurveNode::R\", \"\" {\n\t\tProperties70:  {\n" +
             Property("d|X", "Number", "A", "0") + Property("d|Y", "Number", "A", "0") +
             Property("d|Z", "Number", "A", "1") + "\t\t}\n\t}\n" + Curve(CURVES + k, std::to_string(k % 90));
  links += Link(LAYERS + k, STACKS + k) + Link(CURVENODES + k, LAYERS + k) + "\tC: \"OP\"," +
           std::to_string(CURVENODES + k) + "," + std::to_string(TOP) + ", \"Lcl Rotation\"\n\tC: \"OP\"," +
           std::to_string(CURVES + k) + "," + std::to_string(CURVENODES + k) + ", \"d|Y\"\n";
}

// The k-th Null under the top, keyed by a translation curve node (d|X, d|Y,
// d|Z) of three curves on the file's layer.
inline void Keyed(int k, std::string& objects, std::string& links)
{
  using namespace FBXBENCHHIERARCHY;
  const long long model = TOP + 1 + k, node = CURVENODES + k;
  objects += Model(model, "N" + std::to_string(k), k % 100, k / 100) + "\tAnimationCurveNode: " +
             std::to_string(node) + ", \"AnimCurveNode::T\", \"\" {\n\t\tProperties70:  {\n" +
             Property("d|X", "Number", "A", "0") + Property("d|Y", "Number", "A", "0") +
             Property("d|Z", "Number", "A", "0") + "\t\t}\n\t}\n";
  links += Link(model, TOP) + Link(node, LAYER) + "\tC: \"OP\"," + std::to_string(node) + "," +
           std::to_string(model) + ", \"Lcl Translation\"\n";
  const char* axes[] = {"X", "Y", "Z"};
  for (int a = 0; a < 3; a++)
  {
    const long long curve = CURVES + 3LL * k + a;
    objects += Curve(curve, std::to_string(k % 10 * 0.1 + a));
    links += "\tC: \"OP\"," + std::to_string(curve) + "," + std::to_string(node) + ", \"d|" + axes[a] + "\"\n";
  }
}

// The k-th camera or point light model under the top and its node
// attribute.
inline void Attributed(SHAPE shape, int k, std::string& objects, std::string& links)
{
  using namespace FBXBENCHHIERARCHY;
  const long long model = TOP + 1 + k, attribute = ATTRIBUTES + k;
  const std::string n = std::to_string(k);
  const bool camera = shape == CAMERAS;
  objects += Model(model, (camera ? "C" : "L") + n, k % 100, k / 100, camera ? "Camera" : "Light") +
             "\tNodeAttribute: " + std::to_string(attribute) + ", \"NodeAttribute::" + (camera ? "C" : "L") + n +
             "\", \"" + (camera ? "Camera" : "Light") + "\" {\n\t\tProperties70:  {\n";
  if (camera)
    objects += Property("FieldOfView", "FieldOfView", "A", std::to_string(40 + k % 20)) +
               Property("NearPlane", "double", "", "1") + Property("FarPlane", "double", "", "1000") +
               "\t\t}\n\t\tTypeFlags: \"Camera\"\n\t\tGeometryVersion: 124\n\t\tPosition: 0,0,0\n"
               "\t\tUp: 0,1,0\n\t\tLookAt: 0,0,-1\n\t}\n";
  else
    objects += Property("LightType", "enum", "", "0") +
               Property("Color", "Color", "A", "1," + std::to_string(k % 10 / 10.0) + ",0.5") +
               Property("Intensity", "Number", "A", "100") +
               "\t\t}\n\t\tTypeFlags: \"Light\"\n\t\tGeometryVersion: 124\n\t\tCastLight: 1\n\t}\n";
  links += Link(model, TOP) + Link(attribute, model);
}

inline std::string Generate(SHAPE shape, int count)
{
  using namespace FBXBENCHHIERARCHY;
  std::string objects, links, top;
  for (int k = 0; k < count; k++)
  {
    const std::string n = std::to_string(k);
    if (shape == CURVES1)
    {
      top += Property("U" + n, "Number", "A+U", "0");
      objects += "\tAnimationCurveNode: " + std::to_string(CURVENODES + k) + ", \"AnimCurveNode::U" + n +
                 "\", \"\" {\n\t\tProperties70:  {\n" + Property("d|X", "Number", "A", "0") + "\t\t}\n\t}\n" +
                 Curve(CURVES + k, std::to_string(k % 50));
      links += Link(CURVENODES + k, LAYER) + "\tC: \"OP\"," + std::to_string(CURVENODES + k) + "," +
               std::to_string(TOP) + ", \"U" + n + "\"\n\tC: \"OP\"," + std::to_string(CURVES + k) + "," +
               std::to_string(CURVENODES + k) + ", \"d|X\"\n";
      continue;
    }
    if (shape == TAKES)
    {
      Take(k, objects, links);
      continue;
    }
    if (shape == NODECURVES)
    {
      if (k < count / 3)
        Keyed(k, objects, links);
      continue;
    }
    if (shape == CAMERAS || shape == LIGHTS)
    {
      Attributed(shape, k, objects, links);
      continue;
    }
    const std::string shown = std::to_string(k % 1000), value = shape == TEXTS2 ? shown + ",0" : shown;
    objects += Model(TOP + 1 + k, "T" + n, k % 100, k / 100, "Null",
                     Property("UserValue", "Number", "A+U", value) +
                         Property("UserMask", "KString", "A+U", "\"%.0f\"") +
                         Property("Font", "KString", "A+U", "\"arial\""));
    links += Link(TOP + 1 + k, TOP);
  }
  return Document(objects, links, top);
}

// The file's name in a folder: "texts1000.fbx", "texts2_1000.fbx",
// "curves1_1000.fbx", "takes1000.fbx", "curves1000.fbx", "cameras1000.fbx",
// "lights1000.fbx".
inline std::string Name(SHAPE shape, int count)
{
  const char* names[] = {"texts", "texts2_", "curves1_", "takes", "curves", "cameras", "lights"};
  return names[shape] + std::to_string(count) + ".fbx";
}

// Writes the file into the folder unless one of the same size is there;
// its path.
inline std::string Write(const std::filesystem::path& folder, SHAPE shape, int count)
{
  return FBXBENCHHIERARCHY::WriteText(folder, Name(shape, count), Generate(shape, count));
}

// The texts' font: the resources' arial.ttf in the "fonts" folder of the
// resource folder base (the path manager's base from now on); text
// elements made from user data.
inline void Fonts(const std::filesystem::path& base)
{
  std::filesystem::create_directories(base / "fonts");
  std::filesystem::copy_file(MOPRA_RESOURCES "/fonts/arial.ttf", base / "fonts" / "arial.ttf",
                             std::filesystem::copy_options::skip_existing);
  PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(base.string()).Get());
  PATHMANAGER::GetInstance()->AddPath(u"fonts");
  GRPTEXTELEMENT::Register();
}

// The curve nodes of the first stack's current layer; 0 without one.
inline uint32_t LayerNodes(GRPOBJECT* result)
{
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(result->GetAnimationControl());
  GRPANIMATION::STACK* stack = control && control->GetStacks()->GetSize() ? control->GetStacks()->values.data[0] : nullptr;
  GRPANIMATION::LAYER* layer = stack ? stack->GetCurrentLayer() : nullptr;
  return layer ? layer->GetNodes()->size : 0;
}

// A load that read the file: a text element a text, a curve node a curve
// (and the top's) in the load's layer, a curve node a keyed model (and
// the top's), a camera or light a model (the takes: the caller's).
inline bool Loaded(GRPOBJECT* result, SHAPE shape, int count)
{
  if (!result)
    return false;
  if (shape == CURVES1)
    return LayerNodes(result) == (uint32_t)count + 1;
  if (shape == NODECURVES)
    return LayerNodes(result) == (uint32_t)count / 3 + 1;
  if (shape == CAMERAS)
    return result->GetCameras()->size == (uint32_t)count;
  if (shape == LIGHTS)
    return result->GetLights()->size == (uint32_t)count;
  return result->GetTextElements()->size == (uint32_t)count;
}
} // namespace FBXBENCHSHAPES

#endif
