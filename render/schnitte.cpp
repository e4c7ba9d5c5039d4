// Constructive intersection of an object with its partner chain.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/obj.h"
#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "render/ray.h"

// The partner's own intersection, with its own transparency.
static inline bool trifft(obj* p, vector S, vector D, vector* Q1, vector* M1, vector* Q2,
                          vector* M2) {
    return p->geometrie->hit_object(S, D, p->durchsichtig, Q1, M1, Q2, M2);
}

// The partner's hit with its span: entry and exit distance along the ray.
static inline bool spanne(obj* p, vector S, vector D, vector* Q1, vector* M1, vector* Q2,
                          vector* M2, float* ep, float* xp) {
    if (!trifft(p, S, D, Q1, M1, Q2, M2)) return false;
    *ep = distanz(*Q1, S);
    *xp = distanz(*Q2, S);
    return true;
}

bool ray::testebene(obj* p, vector X) {
    polygon* e = static_cast<polygon*>(p->geometrie);
    return dot(*e->getvector(0) - X, e->getnormal()) < 0;
}

// The object test of ray::hit.
static bool schnitt(ray* r, obj* o, vector S, vector D, vector* P, vector* N) {
    vector H1, N1, H2;
    // The object's own exit normal is never used: only a partner's far side becomes the hit.
    if (!o->geometrie->hit_object(S, D, o->durchsichtig, &H1, &N1, &H2, nullptr)) return false;
    if (o->partner == nullptr) {
        *P = H1;
        *N = N1;
        return true;
    }
    vector E = H1, NE = N1;
    bool weg = false, erledigt = false;
    vector Q1, M1, Q2, M2;

    // Clip planes, judged on the object's own entry and exit.
    for (obj* p = o->partner; p != nullptr && !weg; p = p->partner) {
        if (p->typ != 0 || p->rolle != 1) continue;
        // An unbounded plane meets every line: where, matters only when the entry moves to it.
        bool eben = static_cast<polygon*>(p->geometrie)->ebene == 1;
        if (!eben && !trifft(p, S, D, &Q1, &M1, &Q2, &M2)) continue;
        bool a = r->testebene(p, H1);
        bool b = r->testebene(p, H2);
        if (a && b) {
            weg = true;
        } else if (a) {
            if (eben) trifft(p, S, D, &Q1, &M1, &Q2, &M2);
            E = Q1;
            NE = M1;
        }
    }
    if (weg) return false;
    // The distances only once the planes have left something.
    float e = distanz(E, S);
    float x = distanz(H2, S);

    // Subtracted solids: an entry inside one moves to its far side.
    for (obj* p = o->partner; p != nullptr && !weg && !erledigt; p = p->partner) {
        float ep, xp;
        if (p->typ == 0 || p->rolle != 1 || !spanne(p, S, D, &Q1, &M1, &Q2, &M2, &ep, &xp))
            continue;
        if (ep < e && e < xp) {
            erledigt = true;
            E = Q2;
            NE = -M2;
            if (xp > x)
                weg = true;
            else
                weg = r->durchgang(o->partner, nullptr, S, D, x, &E, &NE);
        }
    }
    if (weg) return false;

    // Intersected solids. An entry inside one stays where it is, also when a plane or an
    // earlier solid moved it: the object's own entry may lie in the removed part.
    r->durchgangD(o->partner, S, D, &weg, &erledigt);
    if (!weg && !erledigt) {
        float l = x;
        for (obj* p = o->partner; p != nullptr && !weg && !erledigt; p = p->partner) {
            float ep, xp;
            if (p->typ == 0 || p->rolle != 2 || !spanne(p, S, D, &Q1, &M1, &Q2, &M2, &ep, &xp))
                continue;
            if (ep < e && e < xp) {
                erledigt = true;
            } else if (e < ep && ep < l) {
                E = Q1;
                NE = M1;
                e = ep;
                l = ep;
            }
        }
    }
    if (weg) return false;
    *P = E;
    *N = NE;
    return true;
}

bool ray::hit(obj* o, vector S, vector D, vector* P, vector* N) {
    // The primitives of the body the ray leaves, its partners' included (a visible point may lie
    // on a partner's surface), keep the margin against the ray's own start; vomkoerper is false
    // for every other object test.
    if (o != startobjekt) return schnitt(this, o, S, D, P, N);
    startaufkoerper eigen(true);
    return schnitt(this, o, S, D, P, N);
}

void ray::durchgangD(obj* kette, vector S, vector D, bool* weg, bool* erledigt) {
    bool da = false, getroffen = false;
    vector Q1, M1, Q2, M2;
    for (obj* p = kette; p != nullptr; p = p->partner) {
        if (p->rolle != 2) continue;
        da = true;
        // One hit decides; further tests cannot change the answer.
        if (!getroffen && p->typ != 0 && trifft(p, S, D, &Q1, &M1, &Q2, &M2)) getroffen = true;
    }
    if (!da)
        *erledigt = true;
    else
        *weg = !getroffen;
}

// The walk through the holes, stated plainly: a scan tests the holes in chain order against
// the entry distance d; a hole holding d moves the entry to its far side, d becomes that exit,
// the walk starts over from the chain's head with the new entry and, once that is done, the scan
// goes on behind the hole with the same d. So one state is "scan from chain position i with d",
// and after hole k only two can follow: from the head with k's exit, and from k + 1 with it.
// Every state runs the same way whenever it is reached, so each runs once here: its outcome (no
// hole reaching the limit, and the last hole it moved through) is kept and reused. Walked on an
// explicit stack, since chains of holes can be as long as the scene file makes them. The
// buffers live at file scope and are reused from ray to ray: the walk is not reentrant.
namespace {

struct loch {
    float ein, aus;  // entry and exit distance
    vector Q2, M2;   // far side
};

// A scan in progress.
struct scan {
    int ab;        // first chain position to test
    float d;       // entry distance
    int zustand;   // 2k from the head after hole k, 2k + 1 behind hole k; -1 for the first scan
    int k;         // the hole this scan moved through
    int vorn;      // last hole that the start over from k's exit moved through, -1 for none
    int schritt;   // 0 find the hole, 1 start over done, 2 rest done
};

struct ergebnis {
    bool fertig;
    int letztes;  // last hole the state moved through, -1 for none
};

std::vector<loch> loecher;  // the subtraction partners the ray meets, in chain order
std::vector<float> minein, maxaus;  // tree over chain positions, leaves from blaetter on
int blaetter;
std::vector<ergebnis> bekannt;
std::vector<scan> stapel;

void baue_baum() {
    int m = static_cast<int>(loecher.size());
    blaetter = 1;
    while (blaetter < m) blaetter *= 2;
    minein.assign(2 * blaetter, INFINITY);
    maxaus.assign(2 * blaetter, -INFINITY);
    for (int j = 0; j < m; j++) {
        // A span with a NaN end holds no entry, whatever it is.
        if (std::isnan(loecher[j].ein) || std::isnan(loecher[j].aus)) continue;
        minein[blaetter + j] = loecher[j].ein;
        maxaus[blaetter + j] = loecher[j].aus;
    }
    for (int k = blaetter - 1; k >= 1; k--) {
        minein[k] = std::min(minein[2 * k], minein[2 * k + 1]);
        maxaus[k] = std::max(maxaus[2 * k], maxaus[2 * k + 1]);
    }
}

// First chain position from ab on whose hole holds d strictly inside; -1 for none. A subtree
// is left out when no entry in it lies before d or no exit beyond it, which in a row of holes
// leaves a path from the root down to the answer.
int erstes(int ab, float d) {
    if (ab >= blaetter) return -1;
    int k = 1, lo = 0, len = blaetter;
    for (;;) {
        bool rein = lo + len > ab && minein[k] < d && d < maxaus[k];
        if (rein && len == 1) return lo;
        if (rein) {
            k *= 2;
            len /= 2;
            continue;
        }
        while (k & 1) {
            if (k == 1) return -1;
            k /= 2;
            lo -= len;
            len *= 2;
        }
        k++;
        lo += len;
    }
}

}  // namespace

bool ray::durchgang(obj* kette, obj* ausser, vector S, vector D, float grenze, vector* P,
                    vector* N) {
    loecher.clear();
    int ohne = -1;  // chain position of ausser, skipped by the walk's first scan only
    vector Q1, M1, Q2, M2;
    for (obj* p = kette; p != nullptr; p = p->partner) {
        float ep, xp;
        if (p->typ == 0 || p->rolle != 1 || !spanne(p, S, D, &Q1, &M1, &Q2, &M2, &ep, &xp))
            continue;
        if (p == ausser) ohne = static_cast<int>(loecher.size());
        loecher.push_back(loch{ep, xp, Q2, M2});
    }
    if (loecher.empty()) return false;
    baue_baum();
    bekannt.assign(2 * loecher.size(), ergebnis{false, -1});

    // Later scans need not skip their own hole: it cannot hold its own exit or anything beyond.
    auto finde = [ohne](const scan& s) {
        int k = erstes(s.ab, s.d);
        if (s.zustand < 0 && k >= 0 && k == ohne) k = erstes(ohne + 1, s.d);
        return k;
    };
    int letztes = -1;  // outcome of the scan that ended last
    // Opens state z (a known one answers at once) as the next step of the top scan.
    auto oeffne = [&letztes](int z, int ab, float d) {
        if (bekannt[z].fertig)
            letztes = bekannt[z].letztes;
        else
            stapel.push_back(scan{ab, d, z, -1, -1, 0});
    };

    stapel.clear();
    stapel.push_back(scan{0, distanz(*P, S), -1, -1, -1, 0});
    while (!stapel.empty()) {
        scan& s = stapel.back();
        if (s.schritt == 0) {
            int k = finde(s);
            if (k < 0) {
                if (s.zustand >= 0) bekannt[s.zustand] = ergebnis{true, -1};
                letztes = -1;
                stapel.pop_back();
                continue;
            }
            float aus = loecher[k].aus;
            if (!(aus < grenze)) {
                // Cut away: the walk ends with the entry at this hole's exit.
                stapel.clear();
                *P = loecher[k].Q2;
                *N = -loecher[k].M2;
                return true;
            }
            s.k = k;
            s.schritt = 1;
            oeffne(2 * k, 0, aus);
        } else if (s.schritt == 1) {
            s.vorn = letztes;
            s.schritt = 2;
            int k = s.k;
            float aus = loecher[k].aus;
            if (s.zustand < 0)
                stapel.push_back(scan{k + 1, aus, -1, -1, -1, 0});
            else
                oeffne(2 * k + 1, k + 1, aus);
        } else {
            int l = letztes >= 0 ? letztes : s.vorn >= 0 ? s.vorn : s.k;
            if (s.zustand >= 0) bekannt[s.zustand] = ergebnis{true, l};
            letztes = l;
            stapel.pop_back();
        }
    }
    if (letztes >= 0) {
        *P = loecher[letztes].Q2;
        *N = -loecher[letztes].M2;
    }
    return false;
}
