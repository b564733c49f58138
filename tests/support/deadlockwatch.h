#ifndef MOPRA_TESTS_SUPPORT_DEADLOCKWATCH_H
#define MOPRA_TESTS_SUPPORT_DEADLOCKWATCH_H

#include "tests/support/stepwatch.h"

// Watches a step that two threads may deadlock in (see STEPWATCH).
class DEADLOCKWATCH : public STEPWATCH
{
public:
  explicit DEADLOCKWATCH(const char* what) : STEPWATCH("deadlock", what) {}
};

#endif
