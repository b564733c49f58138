/*
 * Picks fixed words for missing files and folders by error number; the one-argument form only
 * looks up the system text and passes it on.
 */
#include "foundation/kopenreason.h"

#include <cerrno> // ENOENT, ENOTDIR, EISDIR
#include <system_error>

std::string KOPENREASON::Of(int code, const std::string& systemText)
{
  if (code == ENOENT || code == ENOTDIR)
    return "not found";
  if (code == EISDIR)
    return "is a folder";
  return "cannot be read (" + systemText + ")";
}

std::string KOPENREASON::Of(int code)
{
  return Of(code, std::generic_category().message(code));
}
