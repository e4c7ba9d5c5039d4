// The world's process-wide state as a test found it, put back when the guard goes: pwelt, ptree,
// psuche, pray (its counters and state) and suchstatistik; rand() then starts again as in a fresh
// process. In between a test may put an octree of its own in place of the world's, with an
// index the guard keeps, or take the index away so that searches walk the octree.
#ifndef QUOLVE_TESTS_WELTWACHE_H
#define QUOLVE_TESTS_WELTWACHE_H

#include <cstdlib>

#include "geometry/tree.h"
#include "render/ray.h"
#include "render/suche.h"
#include "scene/world.h"

class Weltwache {
public:
    Weltwache() : welt(pwelt), baum(ptree), index(psuche), strahl(pray), statistik(suchstatistik) {}
    ~Weltwache() {
        delete eigen;
        pwelt = welt;
        ptree = baum;
        psuche = index;
        pray = strahl;
        suchstatistik = statistik;
        srand(1);
    }
    Weltwache(const Weltwache&) = delete;
    Weltwache& operator=(const Weltwache&) = delete;

    // t (which stays the test's) as ptree, with an index of it as psuche, or neither for t null;
    // the index the guard built before goes first.
    void setze(tree* t) {
        delete eigen;
        eigen = t != nullptr ? new suchbaum(t) : nullptr;
        ptree = t;
        psuche = eigen;
    }
    // No index: searches walk the octree (an index the guard built stays until it goes).
    void ohneindex() { psuche = nullptr; }

private:
    world* welt;
    tree* baum;
    suchbaum* index;
    ray strahl;
    bool statistik;
    suchbaum* eigen = nullptr;
};

#endif
