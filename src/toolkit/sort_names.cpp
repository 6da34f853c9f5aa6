#include "toolkit/sort_names.h"

#include <cstdint>

namespace toolkit {

namespace {

uint8_t Folded(char c) {
  const uint8_t u = static_cast<uint8_t>(c);
  return u >= 'a' && u <= 'z' ? static_cast<uint8_t>(u - 'a' + 'A') : u;
}

}  // namespace

int CompareNames(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const uint8_t x = Folded(*a);
    const uint8_t y = Folded(*b);
    if (x != y || x == 0) return x - y;
  }
}

// An insertion sort: each name goes after the nearest earlier one that is not greater, so
// equal names keep their order. (Gap pre-passes would swap a greater name over an equal pair
// and lose that; a directory's few hundred names need no more than this.)
void SortNames(char** table) {
  int n = 0;
  while (table[n])
    ++n;
  for (int j = 1; j < n; ++j) {
    char* name = table[j];
    int i = j - 1;
    while (i >= 0 && CompareNames(table[i], name) > 0) {
      table[i + 1] = table[i];
      --i;
    }
    table[i + 1] = name;
  }
}

}  // namespace toolkit
