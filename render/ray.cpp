// Nearest-hit search and the recursive tracer.
#include "render/ray.h"

#include "geometry/obj.h"
#include "geometry/tree.h"

ray pray;

// Running state of the search; searches never nest.
static vector sr;
static vector sn;
static obj* sobject;

obj* ray::show_trace(tree* t, vector S, vector D, vector* P, vector* N, float* dist) {
    if (t == ptree) sobject = nullptr;
    if (t == nullptr) return sobject;
    mehr++;
    if (!t->hit_object(S, D)) {
        gespart += t->anzahl;
    } else {
        for (obj* o = t->objekte; o != nullptr; o = o->naechst) {
            if (!hit(o, S, D, &sr, &sn)) continue;
            float d = distanz(sr, S);
            // Only a strictly nearer hit replaces the one found first.
            if (sobject != nullptr && !(distanz(*P, S) > d)) continue;
            sobject = o;
            *P = sr;
            *N = sn;
            *dist = d;
        }
    }
    for (tree* k : t->kinder)
        if (k != nullptr) show_trace(k, S, D, P, N, dist);
    return sobject;
}
