// Sorting the file picker's names: ascending, case-insensitive on unsigned bytes, a prefix
// before the longer name, equal names in the order they came.
#pragma once

namespace toolkit {

// <0, 0 or >0 as `a` sorts before, with or after `b`.
int CompareNames(const char* a, const char* b);
// Reorders the pointers before the first null entry in place.
void SortNames(char** table);

}  // namespace toolkit
