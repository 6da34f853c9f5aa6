// The process groups of the commands this program started (a printer command) that must not
// outlive it: their owners list them here, and the handler of a signal that ends the program
// sends each group SIGTERM, as the owners' own ends do.
#pragma once

#include <sys/types.h>

namespace host {

// At most a few are listed at once (one per printer port); a group beyond that is not.
void AddChildGroup(pid_t group);
void RemoveChildGroup(pid_t group);
// SIGTERM to every group listed. Async-signal-safe.
void EndChildGroups();

}  // namespace host
