// Quadrilateral area light, sampled on a grid of points.
#ifndef QUOLVE_RENDER_LICHTPOLY_H
#define QUOLVE_RENDER_LICHTPOLY_H

#include "geometry/vect.h"

class obj;

class lichtpoly {
public:
    lichtpoly* naechst = nullptr;
    vector* gitter = nullptr;  // (nx + 2) * (ny + 2) points, row j column k at j * (nx + 2) + k
    vector normale;            // emitting side
    vector p1, p2, p3, p4;
    color farbe;               // as read, not clamped
    int nx = 0;                // inner points along p1..p2
    int ny = 0;                // inner points along p1..p4
    float staerke = 0;         // half-distance of the falloff
    float winkel = 0;          // half-angle of the emission cone about normale

    lichtpoly() = default;
    // Frees the grid and the rest of the list.
    ~lichtpoly();
    lichtpoly(const lichtpoly&) = delete;
    lichtpoly& operator=(const lichtpoly&) = delete;

    // Sum over the grid, not clamped.
    color get_color(vector P, vector D, vector N, obj* o);
    // Contribution of grid point k.
    color get_light(int k, vector P, vector D, vector N, obj* o);
    // Builds gitter from the corners and nx, ny; ends the program when memory runs out.
    void initmatrix();
};

#endif
