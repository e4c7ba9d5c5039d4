// Large pages for large memory: a build that fills hundreds of megabytes of fresh memory spends
// much of its time on a page fault every 4 KiB.
#ifndef QUOLVE_GEOMETRY_SEITEN_H
#define QUOLVE_GEOMETRY_SEITEN_H

#include <cstddef>

// Asks the system to back the whole 2 MiB pages within p .. p + n with large pages where it
// offers them; for memory not yet touched. Changes nothing else about the memory.
void grossseiten(void* p, size_t n);

#endif
