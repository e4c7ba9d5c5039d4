// The visibility rays from one gathering point to a run of leaves of one object, asked whether
// that object comes first. The index names the few other objects that may report a hit before
// the receiver wherever the receiver is met inside the run's box; where none of them does, the
// receiver's own test (and its octree node's sphere, which the walk tests first) is the answer,
// with the search's counts added as a search would. Anything else is left to the search.
#ifndef QUOLVE_RADIOSITY_SICHTBUENDEL_H
#define QUOLVE_RADIOSITY_SICHTBUENDEL_H

#include <cstdint>
#include <vector>

#include "geometry/vect.h"
#include "render/suche.h"

class obj;
class tree;

class sichtbuendel {
public:
    static const unsigned HOECHSTENS = 8;  // other objects a bundle tests at most

    // Rays from p meeting o within the box lo..hi. False (and no bundle) when the index cannot
    // name the others or they are too many.
    bool fasse(obj* o, vector p, const float lo[3], const float hi[3]);
    // The box of the n points ecken grown by a rounding of their size; false when it has none.
    static bool kasten(const vector* ecken, unsigned n, float lo[3], float hi[3]);
    void loese() { ziel = nullptr; }
    obj* fuer() const { return ziel; }

    // Whether ziel is the first object along p + s*d (d from the point fasse was given), with
    // the point and normal found there: true with the answer in *ja when the bundle decides it,
    // false (nothing written or counted) when the search must.
    bool entscheide(vector p, vector d, vector* P, vector* N, bool* ja) const;

private:
    // What a search with statistics adds for every line from the point through the box, when
    // no node sphere lies near enough to the cone of those lines for its test to go either way:
    // every node visited, and the objects of those whose sphere no such line meets.
    void zaehlungfest(vector p);
    bool imkegel(vector d) const;
    bool fest = false;
    uint32_t festmehr = 0, festgespart = 0;
    double achse[3] = {0, 0, 0};  // unit, from the point to the box's centre
    double grenze = 1;            // least cosine of a line of the cone to the axis
    // The octree's nodes, gathered once per octree.
    std::vector<const tree*> knotenliste;
    const tree* knotenwurzel = nullptr;
    unsigned long knotenstand = 0;

    obj* ziel = nullptr;
    const tree* knoten = nullptr;
    float lo[3], hi[3];
    suchbaum::anderes andere[HOECHSTENS];
    unsigned anzahl = 0;
    uint32_t ort[3] = {0, 0, 0};  // bits of the gathering point
};

#endif
