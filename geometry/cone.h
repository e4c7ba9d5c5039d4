// Cylinder or double cone about the axis through two points, unbounded along the axis.
#ifndef QUOLVE_GEOMETRY_CONE_H
#define QUOLVE_GEOMETRY_CONE_H

#include <cstdint>

#include "geometry/obj.h"

class patch;

// How far the box of an unclipped cylinder or cone reaches along its axis. The bounding sphere
// of an octree node around such a box must still tell the nearby rays apart in float.
constexpr float WEIT = 1e5f;

class cone : public grobj {
public:
    float radius = 0.0001f;  // of the cylinder, or of the cone at laenge from the apex
    float reserve = 0;       // second radius, for the mesh only
    float laenge = 0;        // distance of the axis points, at least 0.0001 once set
    float uwinkel = 0;       // texture angle offset, radians
    float rquadrat = 0;
    float lquadrat = 0;
    vector punkta;  // apex of a cone
    vector punktb;
    vector achse;   // unit, from punkta toward punktb
    drehungZ indieachse;  // rotationVZ about achse, set with it
    uint8_t kegel = 0;  // 0 cylinder, 1 double cone
    patch* netz = nullptr;  // radiosity mesh, owned

    cone() = default;
    ~cone() override;
    cone(const cone&) = delete;
    cone& operator=(const cone&) = delete;

    // A negative r asks for a double cone of radius |r|; r = 0 gives a very thin cylinder.
    void setcone(vector A, vector B, float r, float res, float uw);

    void surfaceCol(color* c, vector p, cover* k) override;
    bool hit_object(vector O, vector D, bool transp, vector* P1, vector* N1, vector* P2,
                    vector* N2) override;
    // The origin lies inside the solid or on its surface; L is punkta minus the origin in the
    // axis frame.
    bool hit_in(vector L);
    bool testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) override;
    // The box of testgrobj widened to every point the object can show: the surface goes on
    // beyond the axis points as far as the clip planes of the partner chain kette let it, and
    // up to WEIT from the first axis point where none stops it. Answers as testgrobj.
    bool testobjekt(obj* kette, vector* bmin, vector* bmax, vector lo, vector hi);
    bool getpoints(vector* p, unsigned short i) override;
    void createpatch(float minflaeche, float eigenstrahlung) override;
    patchtreelist* getpatchlist() override;
    color getpatchcolor(vector a, vector b, vector d) override;

private:
    vector normal(vector P);
    // True when the line from the origin at -L from punkta along D has no root in hit_object.
    bool verfehlt(vector L, vector D) const;
    // For verfehlt, set with the axis: the unit axis in double, 1 + the squared slope, and the
    // squared radius of a cylinder.
    struct {
        bool da = false;  // the axis has a length
        double n[3] = {};
        double k = 1, r2 = 0;
    } vorab;
};

#endif
