// The nearest-hit index beside the octree: two bounding-volume hierarchies, one over the node
// spheres (which of them a line meets, for the search statistics) and one over the objects
// (front to back), so that a search costs about log N instead of N and still gives the octree
// walk's answer, hit for hit and count for count. Built from the octree as it stands; it owns
// neither the octree nor its objects, and goes before the octree does.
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
    enum zielfrage : uint8_t { NAECHSTES, ZUERST, ZULETZT };

    explicit suchbaum(tree* wurzel);
    ~suchbaum();
    suchbaum(const suchbaum&) = delete;
    suchbaum& operator=(const suchbaum&) = delete;

    // It is the index of root t: built over t, and no octree node built since (a root at the
    // same address may then be another tree).
    bool von(const tree* t) const { return t == wurzel && stand == baumbauten; }

    // The walk's answer for the line S + tD: the nearest object into *o (null: none), its point,
    // normal and distance into *P, *N and *dist when there is one; with statistik, r's counters
    // mehr and gespart grow as the walk's would. The objects are tested through r->hit. False
    // for a ray the index leaves to the walk: then nothing is written or counted.
    // What else a search may ask, about one object ziel: NAECHSTES, the walk's answer (ziel
    // unused); ZUERST, whether the walk's answer is ziel: *o is ziel exactly when it is, else
    // another object or null, found with as few tests as show it (P, N and dist then
    // undefined); ZULETZT, the walk's answer where it is neither ziel nor null, else ziel or
    // null (P, N and dist undefined), ziel being tested only when another object is met.
    bool suche(ray* r, vector S, vector D, bool statistik, vector* P, vector* N, float* dist, obj** o,
               obj* ziel = nullptr, zielfrage frage = NAECHSTES);
    // Adds to r's counters what a search with statistics would (false as suche).
    bool zaehle(ray* r, vector S, vector D);
    // Whether the index answers searches along S + tD at all.
    static bool nimmt(vector S, vector D);

    uint32_t objekte() const;  // kept by all octree nodes
    size_t bytes() const;      // memory held now
    size_t spitze() const;     // most memory held at once, builds included
    size_t vorrat() const;     // most memory the masks and views of all origins hold together

    // For tests: the direction mask and the view of origin S, built now whatever their cost,
    // and kept until they are evicted like any other (false: they do not fit).
    bool maskefuer(vector S);
    bool blickfuer(vector S);
    // How many origins hold a mask and a view now, and how many of both were built so far.
    unsigned masken() const;
    unsigned blicke() const;
    uint64_t bauten() const;

    // The data, for the index's own modules and their tests.
    suchdaten& daten() { return *innen; }

private:
    suchdaten* innen;
    const tree* wurzel;
    unsigned long stand;  // baumbauten when built
};

// The index of ptree, or null: then searches walk the octree. The world builds it after the
// octree and deletes it before the octree.
extern suchbaum* psuche;

// The search tests the eight boxes of a group in one AVX register where the processor has it,
// else in two SSE halves; the same answers either way. Only ever set to false.
extern bool breitsuche;

// From an origin with a direction mask the search takes the leaves listed for the ray's cell;
// false walks the hierarchy there too (the masked cells still left out). The same answers.
extern bool maskenlisten;

#endif
