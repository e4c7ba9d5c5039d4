// Texture mapping shared by the primitives: the angle coordinates, and the texture, pattern and
// solid texture steps that follow once a primitive has turned its point into u and v.
#ifndef QUOLVE_GEOMETRY_TEXMAP_H
#define QUOLVE_GEOMETRY_TEXMAP_H

#include "geometry/obj.h"

struct texture;

// 2π as the single-precision value the angle coordinates wrap at and divide by.
constexpr float ZWEIPI = 6.2831855f;

// Angle of (a, b) in [0, 2π); a pair on either axis gives 0.
float winkel(float a, float b);
// (winkel(a, b) + offset, less 2π once when above it) / 2π, the quotient formed with the
// radius k; 0 when k is 0.
float winkelkoord(float a, float b, float offset, float k);

// x moved by the turbulence vector taken at a * skala, when the mode displaces; else x.
inline vector verschoben(const turbo& t, vector x, vector a) {
    return t.art == 1 || t.art == 3 ? x + t.getturbo(a * t.skala) : x;
}
// Centre m less p, displaced, turned by the angles w into the own axes (ellipsoid, torus).
vector eigenlage(vector m, vector w, vector p, const turbo& t);
// u and v are needed: a texture or a pattern is set.
inline bool flaechig(const cover* k) { return k->textur != nullptr || k->farbmuster != nullptr; }

// How a primitive turns u and v into a pixel.
struct Bildzugriff {
    bool fenster;  // through the cover's texture window, rounded (polygons)
    bool kacheln;  // indices beyond the image start over
    bool vonoben;  // rows counted from the top
};

// Blends the cover's texture at (u, v), its pattern at (u, v, 0) and its solid texture at rel
// into *c, in this order. rel is the undisplaced point less the primitive's reference point;
// with turbulence weights it also gives the weight written into the texture and the pattern.
void abbilden(color* c, const cover* k, float u, float v, vector rel, Bildzugriff z);

#endif
