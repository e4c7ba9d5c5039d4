// Ellipsoid with its own radii, centre and turning angles.
#ifndef QUOLVE_GEOMETRY_ELIPSOID_H
#define QUOLVE_GEOMETRY_ELIPSOID_H

#include "geometry/obj.h"

class patch;

// The ray in axes turned by w: *L := centre minus origin, *E := the direction, both turned.
void eigeneachsen(vector mitte, const drehsatz& w, vector O, vector D, vector* L, vector* E);
// Undoes rotation(v, origin, w): carries a direction of the turned axes back into world axes.
void rotationback(vector* v, vector w);

class elipsoid : public grobj {
public:
    vector radien;   // along the own x, y, z axes
    vector mitte;
    vector drehung;  // angles about x, then y, then z, radians
    patch* netz = nullptr;  // radiosity mesh, owned

    elipsoid() = default;
    ~elipsoid() override;
    elipsoid(const elipsoid&) = delete;
    elipsoid& operator=(const elipsoid&) = delete;

    // Mind the order: centre, angles, radii. Prints a trace line.
    void setelip(vector m, vector w, vector r);

    void surfaceCol(color* c, vector p, cover* k) override;
    bool hit_object(vector O, vector D, bool transp, vector* P1, vector* N1, vector* P2,
                    vector* N2) override;
    // The origin lies inside or on the ellipsoid; L is centre minus origin in the own axes,
    // A, B, C the squared radii.
    bool hit_in(vector L, float A, float B, float C);
    bool testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) override;
    bool getpoints(vector* p, unsigned short i) override;
    void createpatch(float minflaeche, float eigenstrahlung) override;
    patchtreelist* getpatchlist() override;
    color getpatchcolor(vector a, vector b, vector d) override;

private:
    vector normal(vector h, float A, float B, float C);
    drehspeicher satz;  // the turns by drehung
};

#endif
