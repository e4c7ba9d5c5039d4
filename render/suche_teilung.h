// The split of the index's object hierarchy: parts (an object's box) into a binary hierarchy,
// by a binned surface-area heuristic.
#ifndef QUOLVE_RENDER_SUCHE_TEILUNG_H
#define QUOLVE_RENDER_SUCHE_TEILUNG_H

#include <algorithm>
#include <cstdint>

#include "render/suche_daten.h"

// One object's box in the hierarchy's build; its boxes are finite.
struct bauteil {
    float lo[3];
    float hi[3];
    suchdaten::rand r;
    uint32_t nr;
    float mitte(int a) const { return (lo[a] + hi[a]) * 0.5f; }
};

inline void groesser(suchdaten::rand* a, const suchdaten::rand& b) {
    a->kehrr = std::max(a->kehrr, b.kehrr);
}

inline float flaeche(const float lo[3], const float hi[3]) {
    float x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
    return x * y + y * z + z * x;
}

// The hierarchy over t[0..n) into knoten (room for 2n - 1 nodes, root 0), t reordered to the
// leaves' order; answers the number of nodes made.
uint32_t teilen(suchdaten::knoten* knoten, bauteil* t, uint32_t n);

#endif
