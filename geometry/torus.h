// Ring-shaped tube about a centre; in its own axes the ring lies in the x-z plane.
#ifndef QUOLVE_GEOMETRY_TORUS_H
#define QUOLVE_GEOMETRY_TORUS_H

#include "geometry/obj.h"

class patch;

class torus : public grobj {
public:
    float ringradius = 0;  // centre to the centre line of the tube
    float rohrradius = 0;  // radius of the tube
    vector mitte;
    vector drehung;  // angles about x, then y, then z, radians
    patch* netz = nullptr;  // radiosity mesh, owned

    torus() = default;
    ~torus() override;
    torus(const torus&) = delete;
    torus& operator=(const torus&) = delete;

    void settorus(vector m, float R, float r, vector w);

    void surfaceCol(color* c, vector p, cover* k) override;
    bool hit_object(vector O, vector D, bool transp, vector* P1, vector* N1, vector* P2,
                    vector* N2) override;
    // The origin lies inside the tube; L is centre minus origin in the own axes, R2 and r2 the
    // squared radii, Lx2, Ly2, Lz2 the squared components of L.
    bool hit_in(vector L, float R2, float Lx2, float Ly2, float Lz2, float r2);
    bool testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) override;
    bool getpoints(vector* p, unsigned short i) override;
    void createpatch(float minflaeche, float eigenstrahlung) override;
    patchtreelist* getpatchlist() override;
    color getpatchcolor(vector a, vector b, vector d) override;

private:
    vector normal(vector P, float R2, float r2);
    drehspeicher satz;  // the turns by drehung
};

#endif
