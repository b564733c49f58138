#ifndef MOPRA_TESTS_IMPORT_OBJGENERATOR_H
#define MOPRA_TESTS_IMPORT_OBJGENERATOR_H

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

#endif
