#ifndef MOPRA_FOUNDATION_KFBXNOTAPPLIED_H
#define MOPRA_FOUNDATION_KFBXNOTAPPLIED_H

#include <string>
#include <string_view>
#include <vector>

// What an FBX reader reads and does not apply: a skinning other than linear
// ("SkinningType" DualQuaternion or Blend, "BlendWeights"; the skin is drawn
// linearly), or what the reader leaves out (blend shapes, say). A load notes
// them and says so in one line when it ends.
class KFBXNOTAPPLIED
{
public:
  // Notes a skin's "SkinningType" unless linear (Linear, Rigid or none).
  void NoteSkinningType(std::string_view type);
  // Notes a skin's "BlendWeights".
  void NoteBlendWeights();
  // Notes something else left out, by name.
  void Note(std::string_view what);
  // One warning from source naming the file and what was not applied, when
  // anything was noted; then forgets it.
  void Report(const char* source, const char16_t* file);
  void Report(const char* source, const char* file);

private:
  void Add(const std::string& what, bool skinning);
  // The noted names, comma-separated, and how the skin is drawn instead.
  std::string Text() const;

  std::vector<std::string> noted;
  bool linearInstead = false;
};

#endif
