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
//   curve of two keys.
namespace FBXBENCHSHAPES
{
enum SHAPE
{
  TEXTS,
  TEXTS2,
  CURVES1
};

const long long CURVENODES = 6000000; // the first curve node's id
const long long CURVES = 7000000;     // the first curve's id
const long long LAYER = 400;          // the hierarchy files' layer

inline std::string Property(const std::string& name, const char* type, const char* flags, const std::string& value)
{
  return "\t\t\tP: \"" + name + "\", \"" + type + "\", \"\", \"" + flags + "\"," + value + "\n";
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
// "curves1_1000.fbx".
inline std::string Name(SHAPE shape, int count)
{
  const char* names[] = {"texts", "texts2_", "curves1_"};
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

// A load that read the file: a text element a text, or a curve node a
// curve (and the top's) in the load's layer.
inline bool Loaded(GRPOBJECT* result, SHAPE shape, int count)
{
  if (!result)
    return false;
  if (shape != CURVES1)
    return result->GetTextElements()->size == (uint32_t)count;
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(result->GetAnimationControl());
  GRPANIMATION::STACK* stack = control && control->GetStacks()->GetSize() ? control->GetStacks()->values.data[0] : nullptr;
  GRPANIMATION::LAYER* layer = stack ? stack->GetCurrentLayer() : nullptr;
  return layer && layer->GetNodes()->size == (uint32_t)count + 1;
}
} // namespace FBXBENCHSHAPES

#endif
