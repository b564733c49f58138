#ifndef MOPRA_FOUNDATION_KFBXNAME_H
#define MOPRA_FOUNDATION_KFBXNAME_H

#include <string>
#include <string_view>

// Quoted text of an FBX file: a '"' inside it is written "&quot;".
class KFBXNAME
{
public:
  // The text as the file means it, every "&quot;" a '"'.
  static std::string Unescaped(std::string_view written);
  // Whether the text holds an "&quot;".
  static bool IsEscaped(std::string_view written) { return written.find("&quot;") != std::string_view::npos; }
};

#endif
