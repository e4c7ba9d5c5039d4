// A scene of the renderer tests whose objects get radiosity meshes: puts back the shared minimum
// element area and the tracer's search counters, which meshing and visibility rays change.
#ifndef QUOLVE_TESTS_NETZSZENE_H
#define QUOLVE_TESTS_NETZSZENE_H

#include <vector>

#include "radiosity/patches.h"
#include "support/szene.h"

// Puts back, when it goes, the world, the octree, the minimum element area and the search
// counters that a test's own radiosity solves replace.
struct Radiosityzustand {
    world* welt = pwelt;
    tree* baum = ptree;
    float minflaeche = minA;
    uint32_t gespart = pray.gespart, mehr = pray.mehr;
    ~Radiosityzustand() {
        pwelt = welt;
        ptree = baum;
        minA = minflaeche;
        pray.gespart = gespart;
        pray.mehr = mehr;
    }
};

// Calls f for every leaf element of o's meshes: the roots in list order are stacked, then each
// stack top is taken and its children stacked in turn.
template <class F>
void jedesblatt(obj* o, F f) {
    std::vector<patchtree*> stapel;
    for (patchtreelist* l = o->geometrie->getpatchlist(); l != nullptr; l = l->naechst)
        stapel.push_back(l->baum);
    while (!stapel.empty()) {
        patchtree* t = stapel.back();
        stapel.pop_back();
        if (t->blatt()) {
            f(t);
            continue;
        }
        stapel.push_back(t->teil1);
        stapel.push_back(t->teil2);
    }
}

class Netzszene : public Szene {
protected:
    void SetUp() override {
        Szene::SetUp();
        altminA = minA;
        altgespart = pray.gespart;
        altmehr = pray.mehr;
        w->minflaeche = 1e5f;  // one leaf per side of every small triangle
    }
    void TearDown() override {
        minA = altminA;
        pray.gespart = altgespart;
        pray.mehr = altmehr;
        Szene::TearDown();
    }

private:
    float altminA = 0;
    uint32_t altgespart = 0, altmehr = 0;
};

#endif
