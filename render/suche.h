// The nearest-hit index beside the octree: the objects in wide hierarchies of padded boxes,
// searched front to back, with direction masks, and for the search statistics views of the node
// spheres, kept for the origins that rays come from again and again (the eye, a lamp). A search
// gives the octree walk's answer, hit for hit and count for count, at about log N tests instead
// of N. Built from the octree as it stands; it owns neither the octree nor its objects, and goes
// before the octree does. The module's files are listed in suche_daten.h.
#ifndef QUOLVE_RENDER_SUCHE_H
#define QUOLVE_RENDER_SUCHE_H

#include <cstddef>
#include <cstdint>

#include "geometry/tree.h"
#include "geometry/vect.h"

class ray;
class suchdaten;

class suchbaum {
public:
    enum zielfrage : uint8_t { NAECHSTES, ZUERST, ZULETZT, MITZIEL };

    explicit suchbaum(tree* wurzel);
    ~suchbaum();
    suchbaum(const suchbaum&) = delete;
    suchbaum& operator=(const suchbaum&) = delete;

    // It is the index of root t: built over t, and no octree node built since (a root at the
    // same address may then be another tree).
    bool von(const tree* t) const { return t == wurzel && stand == baumbauten; }

    // The walk's answer for the line S + tD: the nearest object into *o (null: none), its point,
    // normal and distance into *P, *N and *dist when there is one; with statistik, r's counters
    // mehr and gespart grow as the walk's would. The objects are tested through r->hit, and
    // counted in objekttests. False for a ray the index leaves to the walk: then nothing is
    // written or counted.
    // What else a search may ask, about one object ziel: NAECHSTES, the walk's answer (ziel
    // unused); ZUERST, whether the walk's answer is ziel: *o is ziel exactly when it is, else
    // another object or null, found with as few tests as show it (P, N and dist then
    // undefined); ZULETZT, the walk's answer where it is neither ziel nor null, else ziel or
    // null (P, N and dist undefined), ziel being tested only when another object is met;
    // MITZIEL, the same answer with ziel tested first, so that nothing beyond its hit is
    // searched (P, N and dist those of the walk's answer where it is another object).
    bool suche(ray* r, vector S, vector D, bool statistik, vector* P, vector* N, float* dist, obj** o,
               obj* ziel = nullptr, zielfrage frage = NAECHSTES);
    // Adds to r's counters what a search with statistics would (false as suche).
    bool zaehle(ray* r, vector S, vector D);
    // Whether the index answers searches along S + tD at all.
    static bool nimmt(vector S, vector D);

    // For the rays from S that are asked whether ziel comes first and meet ziel in the box
    // lo..hi (render/suche_buendel.cpp): into aus (room for max) the objects other than ziel
    // that may report a hit on such a ray no farther than ziel's, each with a box (low corner,
    // high corner; infinite for some) that every segment from S to a hit of ziel meets where
    // the object's hit comes no later, and its node; into *knoten the octree node that keeps ziel. Any
    // object but these reports none there. False when ziel is not kept exactly once or more
    // than max objects may.
    struct anderes {
        obj* o;
        double box[6];
        const tree* knoten;  // the octree node that keeps o; null when more than one does
    };
    bool buendel(vector S, const float lo[3], const float hi[3], obj* ziel, anderes* aus,
                 unsigned max, unsigned* zahl, const tree** knoten);
    // Whether the segment from S to Q meets the box (low corner, high corner).
    static bool streckentrifft(vector S, vector Q, const double box[6]);
    // The walk's test whether the line S + tD meets the sphere of octree node t, as the search
    // makes it.
    static bool knotenlinie(const tree* t, vector S, vector D);

    uint32_t objekte() const;  // kept by all octree nodes
    size_t bytes() const;      // memory held now
    size_t spitze() const;     // most memory held at once, builds included
    size_t vorrat() const;     // most memory the masks and views of all origins hold together

    // What the cache of origins holds and has built, for the tests and the benchmark; asked
    // about an origin S, also what S holds.
    struct bericht {
        unsigned masken = 0;  // origins that hold a mask now
        unsigned blicke = 0;  // origins that hold a view now
        uint64_t bauten = 0;  // masks and views built so far
        bool maske = false;   // S holds a mask
        bool blick = false;   // S holds a view
    };
    bericht zahlen() const;
    bericht zahlen(vector S) const;

    // For tests: the direction mask and the view of origin S, built now whatever their cost,
    // and kept until they are evicted like any other (false: they do not fit).
    bool maskefuer(vector S);
    bool blickfuer(vector S);

private:
    suchdaten* innen;
    const tree* wurzel;
    unsigned long stand;  // baumbauten when built
};

// The index of ptree, or null: then searches walk the octree. The world builds it after the
// octree and deletes it before the octree.
extern suchbaum* psuche;

#endif
