#ifndef MOPRA_IMPORT_FBXGEOMETRYMODELS_H
#define MOPRA_IMPORT_FBXGEOMETRYMODELS_H

#include <cstdint>
#include <unordered_map>
#include <utility> // pair
#include <vector>

// The models the geometries of one FBX load hang on, by the file's object
// links: a geometry's first link, and for each model whether a geometry
// given an element so far links to it. A look-up costs the links of one
// geometry, not every link of the file.
class FBXGEOMETRYMODELS
{
public:
  // Takes the links (each with its from and to) in file order, once a load.
  template <class LINKS>
  void Take(const LINKS& links)
  {
    byFrom.clear();
    byFrom.reserve(links.size());
    for (const auto& link : links)
      byFrom.emplace_back(link.from, link.to);
    SortLinks();
    taken = true;
  }
  bool IsTaken() const { return taken; }
  void Clear();
  // The destination of the first link from the object; false without one.
  bool FirstTo(uint64_t from, uint64_t& to) const;
  // The object (a geometry) has an element now: so has each object it links to.
  void NoteElement(uint64_t from);
  // True when an object noted, other than from, links to the destination.
  bool HasOtherElement(uint64_t to, uint64_t from) const;

private:
  void SortLinks();

  // The links' (from, to), by from, in file order within one from.
  std::vector<std::pair<uint64_t, uint64_t>> byFrom;
  // The first object noted on each destination, and whether another was.
  struct HOLDERS
  {
    uint64_t first;
    bool another;
  };
  std::unordered_map<uint64_t, HOLDERS> holders;
  bool taken = false;
};

#endif
