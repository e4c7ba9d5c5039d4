// The guard of the clip planes (Margins 15, in suche_knoten.h): a clipped object's box holds
// its hits only for rays that cross each of its clip planes at a fair angle; a ray that runs
// nearly along one of them must test the object wherever its hit may lie. The planes' normals are
// gathered into bundles of nearly one direction and those into a tree of cones, so that a ray
// far from every plane of a bundle passes it with one test, whatever its origin.
#ifndef QUOLVE_RENDER_SUCHE_EBENENWACHE_H
#define QUOLVE_RENDER_SUCHE_EBENENWACHE_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/vect.h"

class ebenenwache {
public:
    // A ray along D runs nearly along the plane of normal n when |D.n| < FLACH |D| |n|.
    static constexpr double FLACH = 1e-2;
    static bool flach(vector D, vector n) {
        const double dn = double(D.x) * n.x + double(D.y) * n.y + double(D.z) * n.z;
        const double dd = double(D.x) * D.x + double(D.y) * D.y + double(D.z) * D.z;
        const double nn = double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z;
        return dn * dn < FLACH * FLACH * dd * nn;
    }

    // Takes the planes: normal normalen[i] belongs to member glied[i] (members numbered from 0;
    // one member may have many planes). Normals that are 0 or not finite belong to no bundle:
    // such a plane cuts nothing.
    void baue(const uint32_t* glied, const vector* normalen, uint32_t zahl);
    // Calls fn(k) for every bundle k with a plane along which D may run, and at times for one
    // whose planes lie a little farther from D: for every bundle with a plane n that flach(D, n)
    // answers for. A D that is 0 or not finite opens every bundle.
    template <class F>
    void fuer(vector D, F&& fn, const bool& halt) const {
        if (knoten_.empty()) return;
        const double dd = double(D.x) * D.x + double(D.y) * D.y + double(D.z) * D.z;
        const double l = std::sqrt(dd);
        const bool alle = !(l > 0) || !(l < HUGE_VAL);
        const double d[3] = {alle ? 0 : D.x / l, alle ? 0 : D.y / l, alle ? 0 : D.z / l};
        uint32_t stapel[STAPEL];
        uint32_t n = 0;
        stapel[n++] = wurzel;
        while (n > 0 && !halt) {
            const uint32_t i = stapel[--n];
            const knoten& k = knoten_[i];
            if (!alle && std::fabs(d[0] * k.c[0] + d[1] * k.c[1] + d[2] * k.c[2]) >= k.grenze) continue;
            if (k.kinder_ende > k.kinder) {
                for (uint32_t c = k.kinder_ende; c > k.kinder;) stapel[n++] = --c;
                continue;
            }
            fn(i);
        }
    }
    // The bundles, numbered from 0, and their members, each once.
    uint32_t buendel() const { return buendelzahl; }
    uint32_t anfang(uint32_t k) const { return knoten_[k].erste; }
    uint32_t ende(uint32_t k) const { return knoten_[k].ende; }
    uint32_t glied(uint32_t i) const { return glieder[i]; }
    size_t bytes() const { return sizeof(knoten) * knoten_.size() + sizeof(uint32_t) * glieder.size(); }

private:
    static constexpr uint32_t GRUPPE = 16;  // children of a node
    static constexpr uint32_t STAPEL = GRUPPE * 12;
    // A node: the lines of its normals lie within angle alpha of the unit direction c, and a D
    // whose line makes an angle with c's plane of more than alpha + asin(FLACH) runs along none
    // of their planes: when |d.c| >= grenze (d = D / |D|), which is above 1 without a bound.
    struct knoten {
        double c[3];
        double alpha;
        double grenze;
        uint32_t erste, ende;          // a bundle: its members in glieder
        uint32_t kinder, kinder_ende;  // nodes; none for a bundle
    };
    void begrenze(knoten* k) const;

    std::vector<knoten> knoten_;
    std::vector<uint32_t> glieder;
    uint32_t wurzel = 0;
    uint32_t buendelzahl = 0;
};

#endif
