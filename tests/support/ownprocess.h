#ifndef MOPRA_TESTS_SUPPORT_OWNPROCESS_H
#define MOPRA_TESTS_SUPPORT_OWNPROCESS_H

#include <functional>

// Runs body in a process of its own: the test program started again for the
// running test only (GoogleTest's "threadsafe" death-test child). For tests
// that must make the first window or GL context of a process, or that change
// what the process holds for good (the current context, the GL layer's
// cache, the main-window record). The child's failures are written to its
// error output and fail the test here, with their places.
void RunInOwnProcess(const std::function<void()>& body);

#endif
