#ifndef MOPRA_UI_GRPWIDGETTEXT_H
#define MOPRA_UI_GRPWIDGETTEXT_H

#include <string>
#include <string_view>
#include <vector>

// Small text steps shared by the CSS and HTML readers. Every step walks its
// input once, so long texts cost linear time.
class GRPWIDGETTEXT
{
public:
  // The non-empty pieces between separators, in order.
  static std::vector<std::string_view> Split(std::string_view text, char separator);
  // The blank-separated words, in order.
  static std::vector<std::string_view> Words(std::string_view text) { return Split(text, ' '); }
  static std::string_view TrimLeft(std::string_view text);
  static std::string_view TrimRight(std::string_view text);
  static std::string_view Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }
  // The leading base-10 integer after leading blanks (0 when none; clamped
  // to the int range).
  static int ToInt(std::string_view text);
  // The leading float after leading blanks (0 when none).
  static float ToFloat(std::string_view text);
  // Equal first characters and one text a prefix of the other.
  static bool IsPrefixEqual(std::string_view text, std::string_view keyword);
  // Every character of the set removed.
  static std::string Remove(std::string_view text, std::string_view set);
};

#endif
