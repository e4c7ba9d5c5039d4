// Sphere, the sky dome and the planet.
#ifndef QUOLVE_GEOMETRY_SPHERE_H
#define QUOLVE_GEOMETRY_SPHERE_H

#include <cstdint>

#include "geometry/obj.h"

// A root of a quadric or the torus within the margin selbstrand of 0 counts as behind the origin
// (a crossing there is not met), and a transparent sphere's or ellipsoid's inside test takes an
// origin within it of the surface for inside. g is the body's size: the sphere's radius, the
// ellipsoid's largest radius, the torus's ring plus tube radius. Two rules, by vomkoerper:
// - A ray that leaves the body (it starts on the body's surface: a reflected or transmitted ray,
//   a ray from one of its radiosity elements or toward a point from its gloss): rounding may put
//   the start a hair inside, and the root found there is rounded relative to the body's size and
//   the start relative to its coordinates. SELBST, beyond size 1 SELBST times g: the ray never
//   meets the body again where it starts (a body less than SELBST across: never).
// - Every other ray does not start on the body, and nothing at its start needs hiding: the fixed
//   SELBST, and below size 1 SELBST times g. A large body is seen from 1e-4 off its surface, a
//   small one from as close as its roots are exact.
// The tracer tells which body a ray leaves (startobjekt in render/ray.h); the comparison costs
// one pointer compare per object test. Cylinders and cones keep SELBST for every ray.
constexpr float SELBST = 0.0001f;

// True while the ray under test leaves the body whose primitive it meets (see above). The tracer
// sets it for each object test (ray::hit); other callers of hit_object through startaufkoerper.
extern bool vomkoerper;

// Sets vomkoerper for its lifetime.
class startaufkoerper {
public:
    explicit startaufkoerper(bool ja) : alt(vomkoerper) { vomkoerper = ja; }
    ~startaufkoerper() { vomkoerper = alt; }
    startaufkoerper(const startaufkoerper&) = delete;
    startaufkoerper& operator=(const startaufkoerper&) = delete;

private:
    bool alt;
};

inline float selbstrand(float g) {
    if (vomkoerper) return g > 1 ? SELBST * g : SELBST;
    return g < 1 ? SELBST * g : SELBST;
}

class patch;

// The box bmin..bmax lies inside lo..hi, bounds included.
bool boxinside(vector bmin, vector bmax, vector lo, vector hi);
// Preview point i (1 to 15) of the round primitives: the centre c, then c plus seven offsets of
// size a, then c minus the same offsets. False and *p untouched for any other i.
bool wuerfelpunkt(vector* p, vector c, float a, unsigned short i);

class sphere : public grobj {
public:
    vector mitte;
    float radius = 0;
    float uwinkel = 0;  // texture angle offsets, radians
    float vwinkel = 0;
    patch* netz = nullptr;  // radiosity mesh, owned

    sphere() = default;
    sphere(vector c, float r);
    ~sphere() override;
    sphere(const sphere&) = delete;
    sphere& operator=(const sphere&) = delete;

    void setsphere(vector c, float r, float u, float v);

    void surfaceCol(color* c, vector p, cover* k) override;
    bool hit_object(vector O, vector D, bool transp, vector* H1, vector* N1, vector* H2,
                    vector* N2) override;
    bool testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) override;
    bool getpoints(vector* p, unsigned short i) override;
    void createpatch(float minA, float e) override;
    patchtreelist* getpatchlist() override;
    color getpatchcolor(vector a, vector b, vector d) override;
};

// The sky dome: seen from inside, hit wherever the ray leaves it.
class bgsphere : public sphere {
public:
    bool hit_object(vector O, vector D, bool transp, vector* H1, vector* N1, vector* H2,
                    vector* N2) override;
};

// A planet: its box covers the whole orbit about the origin, so it stays at the octree root.
class star : public sphere {
public:
    uint16_t planet = 0;  // body number 1 to 11
    float abstand = 0;    // distance of the centre from the origin
    float sternradius = 0;

    bool testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) override;
};

#endif
