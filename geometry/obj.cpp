#include "geometry/obj.h"

#include <cstdio>
#include <cstdlib>

void allocerror(void* p) {
    if (p == nullptr) {
        fputs("Ray: Nicht genügend Speicher beim Anlegen eines Objekts!\n", stderr);
        exit(1);
    }
}
