// Triangle or planar quadrilateral, optionally smooth; with ebene set it stands for its plane.
#ifndef QUOLVE_GEOMETRY_POLYGON_H
#define QUOLVE_GEOMETRY_POLYGON_H

#include <cstdint>

#include "geometry/obj.h"

class patch;

// Length of x - y, with squared lengths up to 0.00001 counted as 0.
float dist(vector x, vector y);

// Allocated through halde: a mesh makes one per triangle.
class polygon : public grobj, public haldensatz {
public:
    uint8_t ebene = 0;   // 1: the whole, unbounded plane
    uint8_t anzahl = 0;  // 3 or 4 vertices
    uint8_t vorab = 0;   // 1: vorentscheid may answer before the angle sum
    vector normale;      // unit face normal
    uint8_t glatt = 0;   // 1: getn blends the vertex normals
    // How hit_object tells inside, fixed when the vertices are set (see einordnen): 0 by the
    // angle sum, for triangles and plane convex quadrilaterals; else TEILUNG or FLIEGE, with
    // KAPPE when the fourth vertex lies off the plane of the others.
    static constexpr uint8_t TEILUNG = 1, FLIEGE = 2, KAPPE = 4;
    uint8_t innenform = 0;
    uint8_t teilecke = 0;    // the split's first vertex, or the bow tie's first lobe edge
    uint8_t achsenpaar = 0;  // projection axes u | v << 2 (0 x, 1 y, 2 z)
    vector vnormale[4];
    vector punkt[4];
    float eben = 0;  // with vorab: how far the vertices lie off the plane of vertex 0 and normale
    patch* netz = nullptr;  // radiosity mesh, owned

    polygon() = default;
    ~polygon() override;
    polygon(const polygon&) = delete;
    polygon& operator=(const polygon&) = delete;

    // Vertex i (0 to 3; larger indices are refused). Vertex 2 fixes the normal, vertex 3 must
    // lie in the plane of the others.
    void setvector(unsigned char i, vector v);
    // Always four vertex pointers; a null fourth makes a triangle. No coplanarity test.
    void set(vector* p1, ...);
    // Always four normal pointers; the fourth may be null. Call after set.
    void setn(vector* m1, ...);
    vector* getvector(unsigned char i);
    vector getnormal() { return normale; }
    vector getn(vector p);
    // The angle sum's inside test of the point X of the plane, and its answer where the sum is
    // sure without being formed: 1 inside, -1 outside, 0 where only the sum can tell.
    bool winkelsumme(vector X) const;
    int vorentscheid(vector X) const;

    void surfaceCol(color* c, vector p, cover* k) override;
    bool hit_object(vector O, vector D, bool transp, vector* H1, vector* N1, vector* H2,
                    vector* N2) override;
    bool testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) override;
    bool getpoints(vector* p, unsigned short i) override;
    void createpatch(float minA, float e) override;
    patchtreelist* getpatchlist() override;
    color getpatchcolor(vector a, vector b, vector d) override;

private:
    void facenormal();
    void einordnen();
    void vorabpruefen();
    bool geknickt(vector O, vector D, vector* H1, vector* N1, vector* H2, vector* N2);
    bool imumriss(vector X, vector O, int h) const;
};
static_assert(alignof(polygon) <= halde::AUSRICHTUNG, "polygon needs more alignment than halde gives");

#endif
