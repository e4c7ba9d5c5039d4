#include "radiosity/sichtbuendel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/tree.h"
#include "render/ray.h"
#include "render/suche.h"

bool sichtbuendel::kasten(const vector* ecken, unsigned n, float lo[3], float hi[3]) {
    if (n == 0) return false;
    float a[3] = {ecken[0].x, ecken[0].y, ecken[0].z}, b[3] = {a[0], a[1], a[2]};
    for (unsigned i = 1; i < n; i++) {
        const float e[3] = {ecken[i].x, ecken[i].y, ecken[i].z};
        for (int k = 0; k < 3; k++) {
            a[k] = std::min(a[k], e[k]);
            b[k] = std::max(b[k], e[k]);
        }
    }
    // The receiver is met a rounding away from the points aimed at.
    float m = 0;
    for (int k = 0; k < 3; k++) m = std::max({m, std::fabs(a[k]), std::fabs(b[k])});
    const float rand = 1e-4f * (1 + m);
    for (int k = 0; k < 3; k++) {
        lo[k] = a[k] - rand;
        hi[k] = b[k] + rand;
    }
    return lo[0] <= hi[0] && lo[1] <= hi[1] && lo[2] <= hi[2];
}

bool sichtbuendel::fasse(obj* o, vector p, const float a[3], const float b[3]) {
    ziel = nullptr;
    if (ptree == nullptr || psuche == nullptr || !psuche->von(ptree)) return false;
    std::memcpy(lo, a, sizeof lo);
    std::memcpy(hi, b, sizeof hi);
    if (!psuche->buendel(p, lo, hi, o, andere, HOECHSTENS, &anzahl, &knoten)) return false;
    ziel = o;
    std::memcpy(ort, &p, sizeof ort);
    return true;
}

bool sichtbuendel::entscheide(vector p, vector d, vector* P, vector* N, bool* ja) const {
    if (ziel == nullptr || std::memcmp(ort, &p, sizeof ort) != 0 || !suchbaum::nimmt(p, d))
        return false;
    // The walk tests the objects of a node only when the line meets the node's sphere.
    vector Q, M;
    bool trifft = suchbaum::knotenlinie(knoten, p, d) && pray.hit(ziel, p, d, &Q, &M);
    if (trifft) {
        // The others were asked about hits before the box only; and distances counted as 0 tie,
        // the order of the walk deciding.
        if (!(Q.x >= lo[0] && Q.x <= hi[0] && Q.y >= lo[1] && Q.y <= hi[1] && Q.z >= lo[2] &&
              Q.z <= hi[2]))
            return false;
        const float bd = distanz(Q, p);
        if (!(bd > 0.01f)) return false;
        for (unsigned i = 0; i < anzahl && trifft; i++) {
            vector Q2, M2;
            if (!suchbaum::streckentrifft(p, Q, andere[i].box) ||
                !pray.hit(andere[i].o, p, d, &Q2, &M2))
                continue;
            // A hit strictly nearer than ziel's, where the walk tests it, puts another object
            // first, whatever else the line meets; anything else is for the search to weigh.
            const tree* t = andere[i].knoten;
            if (t == nullptr || !(distanz(Q2, p) < bd) || !suchbaum::knotenlinie(t, p, d))
                return false;
            trifft = false;
        }
        if (trifft) {
            *P = Q;
            *N = M;
        }
    }
    if (suchstatistik) pray.suchzaehlen(p, d);
    *ja = trifft;
    return true;
}
