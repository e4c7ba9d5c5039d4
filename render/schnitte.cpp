// Constructive intersection of an object with its partner chain.
#include "geometry/obj.h"
#include "geometry/polygon.h"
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

bool ray::hit(obj* o, vector S, vector D, vector* P, vector* N) {
    vector H1, N1, H2, N2;
    if (!o->geometrie->hit_object(S, D, o->durchsichtig, &H1, &N1, &H2, &N2)) return false;
    if (o->partner == nullptr) {
        *P = H1;
        *N = N1;
        return true;
    }
    vector E = H1, NE = N1;
    float e = distanz(H1, S);
    float x = distanz(H2, S);
    bool weg = false, erledigt = false;
    vector Q1, M1, Q2, M2;

    // Clip planes, judged on the object's own entry and exit.
    for (obj* p = o->partner; p != nullptr && !weg; p = p->partner) {
        if (p->typ != 0 || p->rolle != 1 || !trifft(p, S, D, &Q1, &M1, &Q2, &M2)) continue;
        bool a = testebene(p, H1);
        bool b = testebene(p, H2);
        if (a && b) {
            weg = true;
        } else if (a) {
            E = Q1;
            NE = M1;
            e = distanz(Q1, S);
        }
    }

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
                weg = durchgang(o->partner, nullptr, S, D, x, &E, &NE);
        }
    }
    if (weg) return false;

    // Intersected solids. An entry inside one stays where it is, also when a plane or an
    // earlier solid moved it: the object's own entry may lie in the removed part.
    durchgangD(o->partner, S, D, &weg, &erledigt);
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

bool ray::durchgang(obj* kette, obj* ausser, vector S, vector D, float grenze, vector* P,
                    vector* N) {
    float d = distanz(*P, S);
    bool ergebnis = false;
    vector Q1, M1, Q2, M2;
    for (obj* p = kette; p != nullptr && !ergebnis; p = p->partner) {
        float ep, xp;
        if (p == ausser || p->typ == 0 || p->rolle != 1 ||
            !spanne(p, S, D, &Q1, &M1, &Q2, &M2, &ep, &xp))
            continue;
        if (ep < d && d < xp) {
            *P = Q2;
            *N = -M2;
            d = distanz(Q2, S);
            if (d < grenze)
                ergebnis = durchgang(kette, p, S, D, grenze, P, N);
            else
                ergebnis = true;
        }
    }
    return ergebnis;
}
