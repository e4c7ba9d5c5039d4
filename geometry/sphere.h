// Sphere, the sky dome and the planet.
#ifndef QUOLVE_GEOMETRY_SPHERE_H
#define QUOLVE_GEOMETRY_SPHERE_H

#include <cstdint>

#include "geometry/obj.h"

// A root of a quadric or the torus within SELBST of 0 is a secondary ray's own start on the
// surface (rounding may put that start a hair inside): it counts as behind the origin, so the ray
// does not meet the surface again where it starts.
constexpr float SELBST = 0.0001f;

// That margin for an object of size g (its radius, or half the edge of its box): the rounding of
// a start on the surface, and of the root found there, grows with the object's coordinates, so
// beyond size 1 the margin grows with the size.
inline float selbstrand(float g) { return g > 1 ? SELBST * g : SELBST; }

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
