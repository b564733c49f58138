#ifndef MOPRA_FOUNDATION_KFBXCUT_H
#define MOPRA_FOUNDATION_KFBXCUT_H

#include <string_view>

// FBX text cut right after a block's name: a keyword with its colon, no
// values and no brace, with nothing but blanks after it.
class KFBXCUT
{
public:
  // Whether the keyword, followed by the rest of the text, ends it so.
  static bool EndsOnName(std::string_view keyword, std::string_view rest);
};

#endif
