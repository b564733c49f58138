#ifndef MOPRA_TESTS_IMPORT_OBJGENERATOR_H
#define MOPRA_TESTS_IMPORT_OBJGENERATOR_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

// Writes OBJ text in the per-object triangle form: each object opens with
// "# object NAME" (and "o NAME", so that other readers split it alike), its
// v, vt, vn lines, then faces v/t/n whose indices count over the whole file
// and may point back into earlier objects; some are negative.
inline std::string GenerateObj(int objects, int pointsPerObject, int facesPerObject, uint32_t seed,
                               bool negative = true)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
  std::string text;
  text.reserve((size_t)objects * (pointsPerObject * 100 + facesPerObject * 60));
  char line[160];
  int total = 0;
  for (int o = 0; o < objects; o++)
  {
    text += "# object part" + std::to_string(o) + "\no part" + std::to_string(o) + "\n";
    for (int i = 0; i < pointsPerObject; i++)
    {
      snprintf(line, sizeof line, "v %.4f %.4f %.4f\nvt %.4f %.4f\nvn %.4f %.4f %.4f\n", coordinate(random),
               coordinate(random), coordinate(random), coordinate(random) / 100.0f, coordinate(random) / 100.0f,
               coordinate(random) / 100.0f, coordinate(random) / 100.0f, coordinate(random) / 100.0f);
      text += line;
    }
    total += pointsPerObject;
    std::uniform_int_distribution<int> pick(1, total);
    text += "s 1\n";
    for (int f = 0; f < facesPerObject; f++)
    {
      text += "f";
      for (int k = 0; k < 3; k++)
      {
        int index = pick(random);
        int written = negative && (random() & 3) == 0 ? index - total - 1 : index;
        snprintf(line, sizeof line, " %d/%d/%d", written, written, written);
        text += line;
      }
      text += "\n";
    }
  }
  return text;
}

// The forms other exporters write: how objects start and which corners and
// polygons faces have.
struct OBJFORM
{
  enum OBJECTS
  {
    O_LINES,   // "o NAME" ahead of each object
    NO_OBJECTS // no object line at all
  };
  enum CORNERS
  {
    V,     // f 1 2 3
    VT,    // f 1/1 2/2 3/3
    VN,    // f 1//1 2//2 3//3
    VTN,   // f 1/1/1 2/2/2 3/3/3
    MIXED, // one of the four, chosen per face
  };
  OBJECTS objects;
  CORNERS corners;
  int fewestCorners; // polygons of fewest..most corners
  int mostCorners;
  // Faces switch among this many materials of the library "forms.mtl"
  // (named m0, m1, ...) with "usemtl"; 0 writes no material lines.
  int materials;
};

// The library of GenerateObjForm's materials, each its own colour.
inline std::string GenerateObjFormLibrary(int materials)
{
  std::string text;
  for (int m = 0; m < materials; m++)
    text += "newmtl m" + std::to_string(m) + "\nKd " + std::to_string((m + 1) % 2) + " " +
            std::to_string(m % 3 == 1) + " " + std::to_string(m / 2 % 2) + "\n";
  return text;
}

// Writes OBJ text in the given form: each face is a convex polygon, flat in
// a plane of constant z, whose own v, vt and vn lines come just before its
// "f" line; its corners name them by positive or negative indices.
inline std::string GenerateObjForm(const OBJFORM& form, int objects, int facesPerObject, uint32_t seed)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
  std::uniform_int_distribution<int> cornerCount(form.fewestCorners, form.mostCorners);
  std::string text = form.materials ? "mtllib forms.mtl\n" : "";
  char line[160];
  int total = 0;
  for (int o = 0; o < objects; o++)
  {
    if (form.objects == OBJFORM::O_LINES)
      text += "o part" + std::to_string(o) + "\n";
    for (int f = 0; f < facesPerObject; f++)
    {
      if (form.materials && (random() & 1))
        text += "usemtl m" + std::to_string((int)(random() % (unsigned)form.materials)) + "\n";
      int n = cornerCount(random);
      float cx = coordinate(random), cy = coordinate(random), z = coordinate(random);
      float radius = 1.0f + (coordinate(random) + 100.0f) / 20.0f;
      for (int k = 0; k < n; k++)
      {
        float angle = 6.2831853f * (float)k / (float)n;
        snprintf(line, sizeof line, "v %.4f %.4f %.4f\nvt %.4f %.4f\nvn %.4f %.4f %.4f\n",
                 cx + radius * std::cos(angle), cy + radius * std::sin(angle), z, coordinate(random) / 100.0f,
                 coordinate(random) / 100.0f, coordinate(random) / 100.0f, coordinate(random) / 100.0f,
                 coordinate(random) / 100.0f);
        text += line;
      }
      total += n;
      int corners = form.corners == OBJFORM::MIXED ? (int)(random() % 4) : form.corners;
      text += "f";
      for (int k = 0; k < n; k++)
      {
        int index = total - n + k + 1;
        int written = (random() & 3) == 0 ? index - total - 1 : index;
        const char* const FORMATS[] = {" %d", " %d/%d", " %d//%d", " %d/%d/%d"};
        if (corners == OBJFORM::VTN)
          snprintf(line, sizeof line, FORMATS[corners], written, written, written);
        else
          snprintf(line, sizeof line, FORMATS[corners], written, written);
        text += line;
      }
      text += "\n";
    }
  }
  return text;
}

#endif
