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
};

#endif
