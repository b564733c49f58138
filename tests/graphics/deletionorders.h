#ifndef MOPRA_TESTS_GRAPHICS_DELETIONORDERS_H
#define MOPRA_TESTS_GRAPHICS_DELETIONORDERS_H

#include <vector>

// Orders in which a test deletes six members: their places in the order
// made.
struct DELETIONORDER
{
  const char* name;
  std::vector<int> order;
};

inline const std::vector<DELETIONORDER>& DeletionOrders()
{
  static const std::vector<DELETIONORDER> orders = {
      {"first to last", {0, 1, 2, 3, 4, 5}},
      {"last to first", {5, 4, 3, 2, 1, 0}},
      {"every other", {0, 2, 4}},
      {"every other from the end", {5, 3, 1}},
  };
  return orders;
}

#endif
