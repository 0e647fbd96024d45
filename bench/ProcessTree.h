#pragma once

// Figures about a process and everything it started: the engine's helper
// processes included. Linux only (reads /proc).

#include <QString>
#include <sys/types.h>
#include <vector>

namespace ProcessTree {

// The process and all its descendants, the process first.
std::vector<pid_t> members(pid_t root);

struct Memory
{
    qint64 bytes = 0; // pages mapped by the tree, each counted once
    int processes = 0;
    QString method; // how pages were told apart (see ProcessTree.cpp)
};

// Resident memory of the tree, each physical page once.
Memory residentMemory(pid_t root);

// CPU time used so far by every member of the tree, in seconds.
double cpuSeconds(pid_t root);

} // namespace ProcessTree
