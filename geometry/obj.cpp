// STANDIN
#include "geometry/obj.h"

#include <cstdio>
#include <cstdlib>

void allocerror(void* p) {
    if (p) return;
    std::fputs("Ray: Nicht genügend Speicher beim Anlegen eines Objekts!\n", stderr);
    std::exit(1);
}
