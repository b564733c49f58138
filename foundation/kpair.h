/*
 * Holds two values compared member by member; != is built from ==, so comparing pairs needs only
 * == from A and B.
 */
#ifndef MOPRA_FOUNDATION_KPAIR_H
#define MOPRA_FOUNDATION_KPAIR_H

// Pair of two values, zero-initialised by default.
template <typename A, typename B>
class KPAIR
{
public:
  A first = A();
  B second = B();

  KPAIR() = default;
  KPAIR(const A& a, const B& b) : first(a), second(b) {}
  bool operator==(const KPAIR& o) const { return first == o.first && second == o.second; }
  bool operator!=(const KPAIR& o) const { return !(*this == o); }
};

#endif
