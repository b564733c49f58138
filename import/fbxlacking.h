#ifndef MOPRA_IMPORT_FBXLACKING_H
#define MOPRA_IMPORT_FBXLACKING_H

#include <string>

// What an FBX load could not make because memory was refused (an element,
// a mesh, the object's animation player). Such a load fails whole: the
// reader notes the first part and, at its end, says so in one line.
class FBXLACKING
{
public:
  // Notes the part unless one is noted already.
  void Note(const std::string& part);
  bool Any() const { return !part.empty(); }
  // One line from source naming the file and the part; then forgets it.
  void Report(const char* source, const char16_t* file);
  void Clear() { part.clear(); }

private:
  std::string part;
};

#endif
