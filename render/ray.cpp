// Nearest-hit search and the recursive tracer.
#include "render/ray.h"

#include <cmath>

#include "geometry/obj.h"
#include "geometry/tree.h"
#include "radiosity/patches.h"
#include "render/lamp.h"
#include "render/lichtpoly.h"
#include "render/spot.h"
#include "render/suche.h"
#include "scene/world.h"

ray pray;
obj* startobjekt = nullptr;

// Running state of the walk; one walk at a time.
static vector sr;
static vector sn;
static obj* sobject;
static float sdist;  // distance of the best hit, as written to *dist

unsigned long long objekttests = 0;

// The index of ptree answers where it can; the rays it leaves go to the walk.
obj* ray::show_trace(tree* t, vector S, vector D, vector* P, vector* N, float* dist) {
    obj* gefunden;
    if (t != nullptr && t == ptree && psuche != nullptr && psuche->von(t) &&
        psuche->suche(this, S, D, suchstatistik, P, N, dist, &gefunden))
        return gefunden;
    return baumlauf(t, S, D, P, N, dist);
}

// The walk over the octree, the reference for every answer and count of the index.
obj* ray::baumlauf(tree* t, vector S, vector D, vector* P, vector* N, float* dist) {
    if (t == ptree) sobject = nullptr;
    if (t == nullptr) return sobject;
    mehr++;
    if (!t->hit_object(S, D)) {
        gespart += t->anzahl;
    } else {
        for (obj* o = t->objekte; o != nullptr; o = o->naechst) {
            ++objekttests;
            if (!hit(o, S, D, &sr, &sn)) continue;
            float d = distanz(sr, S);
            // Only a strictly nearer hit replaces the one found first.
            if (sobject != nullptr && !(sdist > d)) continue;
            sobject = o;
            *P = sr;
            *N = sn;
            *dist = sdist = d;
        }
    }
    for (tree* k : t->kinder)
        if (k != nullptr) baumlauf(k, S, D, P, N, dist);
    return sobject;
}

obj* ray::vorn(vector S, vector D, obj* o, vector* P, vector* N, float* dist, bool klein) {
    obj* gefunden;
    // A polygon is lit also where its shadow ray meets nothing: a small one is tested first and
    // bounds the search, a large one only when the ray meets another object; any other object
    // is tested first, and the first object before it decides.
    if (ptree != nullptr && psuche != nullptr && psuche->von(ptree) &&
        psuche->suche(this, S, D, suchstatistik, P, N, dist, &gefunden, o,
                      o->typ != 0 ? suchbaum::ZUERST : klein ? suchbaum::MITZIEL : suchbaum::ZULETZT))
        return gefunden;
    return show_trace(ptree, S, D, P, N, dist);
}

float ray::raytrace(vector S, vector D, unsigned short depth, color* out) {
    vector P, N;
    float dist = 0;
    obj* o;
    if (zmodus && depth == 0) {
        o = zobjekt;
        if (!hit(o, S, D, &P, &N)) return -1.0f;
        dist = distanz(P, S);
    } else {
        o = show_trace(ptree, S, D, &P, &N, &dist);
    }
    if (o == nullptr) {
        bckgrnd(out, pwelt->hintergrund, D);
        return 0;
    }
    // The shadow rays start at the lights; the secondary rays leave o.
    startvon vonlicht(nullptr);
    color cl, cr, ct;
    local_color(o, S, D, N, P, &cl);
    if (depth <= 7) {
        startvon vono(o);
        if (o->reflexion > 0) {
            vector R;
            ref_vector(o, P, N, D, &R);
            raytrace(P, R, depth + 1, &cr);
        }
        vector T;
        if (o->transmission > 0 && trans_vector(o, P, N, D, &T)) raytrace(P, T, depth + 1, &ct);
    }
    Combine(out, &cl, o->lokal, &cr, o->reflexion, &ct, o->transmission);
    o->surfaceCol(out, P);
    return dist;
}

void ray::local_color(obj* o, vector S, vector D, vector N, vector P, color* out) {
    if (o->typ == 6) {  // planets light themselves
        *out = color(o->farbe.r, o->farbe.g, o->farbe.b);
        return;
    }
    world* w = pwelt;
    color summe(w->grundlicht.r, w->grundlicht.g, w->grundlicht.b);
    for (lamp* l = w->lampen; l != nullptr; l = l->naechst)
        summe = summe + l->get_color(P, D, N, o);
    for (spot* s = w->strahler; s != nullptr; s = s->snaechst)
        summe = summe + s->get_color(P, D, N, o);
    for (lichtpoly* l = w->lichtflaechen; l != nullptr; l = l->naechst)
        summe = summe + l->get_color(P, D, N, o);
    if (w->methode == 4) {
        // The radiosity colour takes the place of the ambient term.
        if (w->direktlicht != 0) summe = summe + diffglanz(P, D, N, o);
        summe = summe + o->geometrie->getpatchcolor(S, P, D);
    } else {
        summe = summe + w->ambient;
    }
    *out = color(summe.r, summe.g, summe.b);
}

void ray::ref_vector(obj* o, vector P, vector N, vector D, vector* R) {
    vector v = D;
    o->calc_wave(&v, P, N);
    *R = unit(v - 2 * dot(v, N) * N);
}

bool ray::trans_vector(obj* o, vector P, vector N, vector D, vector* T) {
    vector v = D;
    o->calc_wave(&v, P, N);
    float n = o->brechzahl;
    float c = -dot(v, N);
    float w = 1 - (1 - c * c) / (n * n);
    if (!(w >= 0)) return false;  // total internal reflection
    float kehr = 1 / n;
    *T = v * kehr - (std::sqrt(w) - c / n) * N;
    return true;
}

void ray::Combine(color* out, color* cl, float wl, color* cr, float wr, color* ct, float wt) {
    color c = *cl * wl;
    *out = color(c.r, c.g, c.b);
    c = *cr * wr;
    c = *out + color(c.r, c.g, c.b);
    *out = color(c.r, c.g, c.b);
    c = *ct * wt;
    c = *out + color(c.r, c.g, c.b);
    *out = color(c.r, c.g, c.b);
}

// Every object below node t with its element trees; octree order, as the search walks it. One
// running sum for the whole walk: float sums of subtrees would round differently.
static void glanzknoten(ray* r, tree* t, vector P, vector D, vector N, obj* o, color* summe) {
    if (t == nullptr) return;
    for (obj* q = t->objekte; q != nullptr; q = q->naechst)
        for (patchtreelist* l = q->geometrie->getpatchlist(); l != nullptr; l = l->naechst)
            *summe = *summe + r->scan_glanz(l->baum, q, P, D, N, o);
    for (tree* k : t->kinder) glanzknoten(r, k, P, D, N, o, summe);
}

color ray::diffglanz(vector P, vector D, vector N, obj* o) {
    color summe;
    glanzknoten(this, ptree, P, D, N, o, &summe);
    return summe;
}

bool glanzsparen = true;
bool suchstatistik = true;

// What the walk from S along D adds to the counters (the nodes it visits, the objects of the
// nodes whose sphere it misses), without testing a single object.
static void suchzaehler(ray* r, tree* t, vector S, vector D) {
    if (t == nullptr) return;
    r->mehr++;
    if (t->anzahl != 0 && !t->hit_object(S, D)) r->gespart += t->anzahl;
    for (tree* k : t->kinder) suchzaehler(r, k, S, D);
}

static bool mitindex() { return ptree != nullptr && psuche != nullptr && psuche->von(ptree); }

bool ray::zaehlt() const { return suchstatistik || !mitindex(); }

void ray::suchzaehlen(vector S, vector D) {
    // Without its statistics the index counts nothing, but a ray it leaves to the walk.
    if (mitindex() && suchbaum::nimmt(S, D)) {
        if (suchstatistik) psuche->zaehle(this, S, D);
        return;
    }
    suchzaehler(this, ptree, S, D);
}

// Each leaf shines like a lamp at its centroid with the light it received, its half-distance
// being its radiosity.
color ray::scan_glanz(patchtree* t, obj* q, vector P, vector D, vector N, obj* o) {
    if (t == nullptr) return color(0, 0, 0);
    if (t->teil1 != nullptr && t->teil2 != nullptr)
        return scan_glanz(t->teil1, q, P, D, N, o) + scan_glanz(t->teil2, q, P, D, N, o);
    if (t->mitte == nullptr) return color(0, 0, 0);
    vector C = *t->mitte;
    vector L = unit(P - C);
    // The ray from the leaf's centroid leaves q.
    startvon vonq(q);
    if (!glanzsparen && !beleuchtet(C, L, o, P)) return color(0, 0, 0);
    float g = glanzterm(dot(N, unit(-L - D)), q);
    color c(g * t->farbe.r, g * t->farbe.g, g * t->farbe.b);
    if (!(g < 0)) {
        float h = t->flaeche != 0 ? t->energie / t->flaeche : 0.0f;
        c = c * abfall(distanz(P, C), h);
    }
    if (glanzsparen) {
        // Light that is exactly 0 adds nothing whether the point sees the leaf or not: only
        // the search's counts are kept. (A -0 turned into +0 vanishes in the caller's sum,
        // which starts at +0 and so never holds -0.)
        if (c.r == 0 && c.g == 0 && c.b == 0) {
            suchzaehlen(C, L);
            return color(0, 0, 0);
        }
        if (!beleuchtet(C, L, o, P)) return color(0, 0, 0);
    }
    return c;
}
