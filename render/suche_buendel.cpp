// Bundles of rays from one origin that ask whether one object comes first: which other objects
// can matter at all. A hit lies in its object's padded box and no nearer than the box's entry
// (Margins, 1 to 5, in suche_knoten.h): an object whose padded box keeps clear of every segment
// from the origin to the region where the asked object is met cannot report a hit before it.
#include <algorithm>
#include <cmath>

#include "render/suche.h"
#include "render/suche_daten.h"
#include "render/suche_ebenenwache.h"
#include "render/suche_strahl.h"
#include "render/suche_wache.h"

namespace {

// Whether the box lo..hi meets the hull of S and the box a..b. That hull is made of the boxes
// S + s (a..b - S), 0 <= s <= 1; per axis, the s at which one of them overlaps lo..hi form an
// interval. NaN corners (a place not in use) meet everything.
bool huelletrifft(const double S[3], const double a[3], const double b[3], const double lo[3],
                  const double hi[3]) {
    double von = 0, bis = 1;
    for (int k = 0; k < 3; k++) {
        if (!(lo[k] <= hi[k])) return true;
        // S + s (a - S) <= hi: the near side of the scaled box is not beyond the far side of lo..hi.
        const double u = a[k] - S[k], w = hi[k] - S[k];
        if (u > 0)
            bis = std::min(bis, w / u);
        else if (u < 0)
            von = std::max(von, w / u);
        else if (w < 0)
            return false;
        // S + s (b - S) >= lo
        const double v = b[k] - S[k], x = lo[k] - S[k];
        if (v > 0)
            von = std::max(von, x / v);
        else if (v < 0)
            bis = std::min(bis, x / v);
        else if (x > 0)
            return false;
    }
    return von <= bis;
}

}  // namespace

bool suchbaum::buendel(vector S, const float lo[3], const float hi[3], obj* ziel, anderes* aus,
                       unsigned max, unsigned* zahl, const tree** knoten) {
    suchdaten* b = innen;
    *zahl = 0;
    const suchdaten::eintrag* z = b->zielvon(ziel);
    if (z == nullptr) return false;
    *knoten = b->baumknoten[z->blatt];
    // An object named twice keeps the union of its boxes.
    auto nimm = [&](const suchdaten::eintrag& x, const double* blo, const double* bhi) {
        obj* o = x.o;
        if (o == ziel) return true;
        const tree* t = x.blatt < b->knotenzahl ? b->baumknoten[x.blatt] : nullptr;
        for (unsigned i = 0; i < *zahl; i++)
            if (aus[i].o == o) {
                if (aus[i].knoten != t) aus[i].knoten = nullptr;
                for (int k = 0; k < 3; k++) {
                    aus[i].box[k] = std::min(aus[i].box[k], blo[k]);
                    aus[i].box[3 + k] = std::max(aus[i].box[3 + k], bhi[k]);
                }
                return true;
            }
        if (*zahl == max) return false;
        aus[*zahl] = anderes{o, {blo[0], blo[1], blo[2], bhi[0], bhi[1], bhi[2]}, t};
        ++*zahl;
        return true;
    };
    // Tested for every ray, or with hits that may lie nearer than their box: anywhere.
    const double weit[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, nah[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    for (uint32_t i = 0; i < b->immerzahl; i++)
        if (!nimm(b->immer[i], weit, nah)) return false;
    for (uint32_t i = 0; i < b->umrisse.eintragzahl; i++)
        if (!nimm(b->umrisse.eintraege[i], weit, nah)) return false;
    for (uint32_t i = 0; b->wache != nullptr && i < b->wache->zahl(); i++)
        if (!nimm(b->wache->glied(i).e, weit, nah)) return false;
    // Objects with clip planes: their boxes hold the hits only of rays that cross every plane
    // at a fair angle (Margins, 15), which some of the bundle's may not.
    for (uint32_t k = 0; b->ebenen != nullptr && k < b->ebenen->buendel(); k++)
        for (uint32_t i = 0; i < b->ebenenbaeume[k].eintragzahl; i++)
            if (!nimm(b->ebenenbaeume[k].eintraege[i], weit, nah)) return false;
    if (b->eintragzahl == 0) return true;

    // Room for the rounding of the hull test and of the distances the search compares, far
    // beyond either.
    double m = std::max({std::fabs(S.x), std::fabs(S.y), std::fabs(S.z)});
    for (int k = 0; k < 3; k++) m = std::max({m, std::fabs(double(lo[k])), std::fabs(double(hi[k]))});
    const double spiel = 1e-4 * (1 + m);
    const double s[3] = {S.x, S.y, S.z};
    const double a[3] = {lo[0], lo[1], lo[2]}, e[3] = {hi[0], hi[1], hi[2]};
    const zugabe zu = zugabevon(ursprungweite(S));

    uint32_t stapel[suchdaten::STAPEL];
    unsigned sp = 0;
    stapel[sp++] = 0;
    while (sp > 0) {
        const uint32_t g = stapel[--sp];
        const suchdaten::gruppe& k = b->gruppen[g];
        const double rand = zu.um(b->gruppenrand[g]) + spiel;
        for (unsigned j = 0; j < suchdaten::BREITE; j++) {
            if (k.lo[0][j] != k.lo[0][j]) continue;  // not in use
            const double blo[3] = {k.lo[0][j] - rand, k.lo[1][j] - rand, k.lo[2][j] - rand};
            const double bhi[3] = {k.hi[0][j] + rand, k.hi[1][j] + rand, k.hi[2][j] + rand};
            if (!huelletrifft(s, a, e, blo, bhi)) continue;
            const uint32_t kind = k.kind[j];
            if (!suchdaten::istblatt(kind)) {
                if (sp == suchdaten::STAPEL) return false;
                stapel[sp++] = kind;
                continue;
            }
            const uint32_t erster = suchdaten::blatterster(kind);
            for (uint32_t i = erster; i < erster + suchdaten::blattzahl(kind); i++)
                if (!nimm(b->eintraege[i], blo, bhi)) return false;
        }
    }
    return true;
}

bool suchbaum::knotenlinie(const tree* t, vector S, vector D) {
    if (!std::isfinite(t->radius) || !std::isfinite(dot(t->mitte, t->mitte))) return t->hit_object(S, D);
    const vector L = t->mitte - S;
    return kugeltreffer(L, dot(L, L) - t->radius * t->radius, t, S, D, dot(D, D));
}

bool suchbaum::streckentrifft(vector S, vector Q, const double box[6]) {
    const double s[3] = {S.x, S.y, S.z}, q[3] = {Q.x, Q.y, Q.z};
    return huelletrifft(s, q, q, box, box + 3);
}
