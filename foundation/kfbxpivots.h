#ifndef MOPRA_FOUNDATION_KFBXPIVOTS_H
#define MOPRA_FOUNDATION_KFBXPIVOTS_H

#include <string>
#include <string_view>

// The pivots and offsets of FBX models, which some FBX readers do not apply
// (GRPMODELFBX applies them all itself). A load notes the non-zero
// ones and says so in one line when it ends.
class KFBXPIVOTS
{
public:
  static const char* const NAMES[4];

  // True for one of NAMES.
  static bool IsPivot(std::string_view name);
  // Notes the property when one of its values is not 0.
  void Note(std::string_view name, const float (&value)[3]);
  // One warning from source naming the file and what was not applied, when
  // anything was noted; then forgets it.
  void Report(const char* source, const char16_t* file);
  // The same for a UTF-8 file name.
  void Report(const char* source, const char* file);

private:
  // The noted names, comma-separated.
  std::string Names() const;

  // Bit k: NAMES[k] held a non-zero value.
  unsigned found = 0;
};

#endif
