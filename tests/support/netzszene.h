// A scene of the renderer tests whose objects get radiosity meshes: puts back the shared minimum
// element area and the tracer's search counters, which meshing and visibility rays change.
#ifndef QUOLVE_TESTS_NETZSZENE_H
#define QUOLVE_TESTS_NETZSZENE_H

#include <cmath>
#include <vector>

#include "geometry/elipsoid.h"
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

// The leaves below t in the solver's order, the first half before the second.
inline void blaetterunter(patchtree* t, std::vector<patchtree*>* b) {
    if (t->blatt()) {
        b->push_back(t);
        return;
    }
    blaetterunter(t->teil1, b);
    blaetterunter(t->teil2, b);
}

// The leaves of o's meshes in the solver's order: the roots in list order.
inline std::vector<patchtree*> blaettervon(obj* o) {
    std::vector<patchtree*> b;
    for (patchtreelist* l = o->geometrie->getpatchlist(); l != nullptr; l = l->naechst)
        blaetterunter(l->baum, &b);
    return b;
}

// A large flat body: the ellipsoid of radii (1000, 0.02, 1000) about the origin, a disc 0.04
// thick. Its elements lie on chords inside its surface.
inline obj* grossescheibe(obj* prev, const Material& m) {
    obj* o = neuesobj(prev, m, 8, 0);
    static_cast<elipsoid*>(o->geometrie)->radien = vector(1000, 0.02f, 1000);
    return o;
}
// Where the ray from m (inside that disc) along the unit d leaves it, in double.
inline double scheibenaustritt(vector m, vector d) {
    double a = (d.x * d.x + d.z * d.z) / 1e6 + d.y * d.y / 4e-4;
    double b = (m.x * d.x + m.z * d.z) / 1e6 + m.y * d.y / 4e-4;
    double c = (double(m.x) * m.x + double(m.z) * m.z) / 1e6 + m.y * m.y / 4e-4 - 1;
    return (-b + std::sqrt(b * b - a * c)) / a;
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
