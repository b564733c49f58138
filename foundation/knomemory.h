#ifndef MOPRA_FOUNDATION_KNOMEMORY_H
#define MOPRA_FOUNDATION_KNOMEMORY_H

#include <new> // std::bad_alloc

#include "foundation/klogsink.h"

// The one place a refused throwing new (std::bad_alloc) becomes an answer:
// "run this; refused, answer that". Code keeps a catch of its own only
// where it undoes something of its own and lets the refusal go on.
class KNOMEMORY
{
public:
  // The work's answer, or refused()'s when a throwing new in the work was
  // refused.
  template <class WORK, class REFUSED> static auto Run(WORK work, REFUSED refused) -> decltype(work())
  {
    try
    {
      return work();
    }
    catch (const std::bad_alloc&)
    {
      return refused();
    }
  }
  // Run at a boundary whose calls may nest (a load inside a load): memory
  // refused ends the outermost call of this thread under the tag with
  // refused()'s answer; an inner call lets the refusal go on.
  template <class TAG, class WORK, class REFUSED>
  static auto Outermost(WORK work, REFUSED refused) -> decltype(work())
  {
    struct LEVEL
    {
      LEVEL() { depth<TAG>++; }
      ~LEVEL() { depth<TAG>--; }
      LEVEL(const LEVEL&) = delete;
      LEVEL& operator=(const LEVEL&) = delete;
    } level;
    if (depth<TAG> > 1)
      return work();
    return Run(work, refused);
  }
  // The work's answer, or the answer given after one log line (source,
  // level and a printf-style line, as KLOGSINK::Log) when a throwing new in
  // the work was refused.
  template <class WORK, class ANSWER, class... ARGS>
  static auto Logged(WORK work, ANSWER answer, const char* source, int level, const char* format, ARGS... args)
      -> decltype(work())
  {
    return Run(work, [&]() -> decltype(work()) {
      KLOGSINK::Log(source, level, format, args...);
      return answer;
    });
  }

private:
  // Outermost's calls under way on this thread, by tag (not by work).
  template <class TAG> static inline thread_local int depth = 0;
};

#endif
