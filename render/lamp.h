// Point lamp and sun.
#ifndef QUOLVE_RENDER_LAMP_H
#define QUOLVE_RENDER_LAMP_H

#include <cstdint>

#include "geometry/vect.h"

class obj;

class lamp {
public:
    color farbe;         // clamped when built
    float staerke = 0;   // half-distance of the falloff; for the sun a plain factor
    vector ort;
    uint8_t typ = 2;     // 2 point lamp, 16 spotlight, 7 sun
    lamp* naechst = nullptr;

    lamp() = default;
    // Frees the rest of the list.
    ~lamp();
    lamp(const lamp&) = delete;
    lamp& operator=(const lamp&) = delete;

    // Light arriving at point P of object o (unit normal N) for a ray of direction D.
    color get_color(vector P, vector D, vector N, obj* o);
    // Black at P whether or not light along L = unit(P - ort) reaches it: P faces away.
    bool dunkel(vector L, vector N, obj* o, vector P) const;
};

// Helpers shared by the light sources and the gloss term.

// Shading term g for light travelling along L (unit, light to point) onto a point of o with unit
// normal N, seen along D; under "RDY" with the light-source switch the specular part alone.
float lichtterm(vector L, vector D, vector N, obj* o);
// (nh)^glanzexp * glanz of o; 0 where the power is not a number.
float glanzterm(float nh, obj* o);
// kegelwinkel(L, a) > winkel for one winkel and many L, with acos only near the cone's edge.
struct kegeltest {
    float winkel;
    double aussen, innen;  // cosines below which the angle is surely beyond winkel, above within
    explicit kegeltest(float w);
    bool ausserhalb(vector L, vector a) const;
};
// Light along L meets the face with normal N of o from behind, so that lichtterm gives 0.
bool abgewandt(vector L, vector N, obj* o);
// All three channels +0, to the bit.
bool schwarz(color c);
// exp(d * k) rounded to float, k = -ln 2 / h; a half-distance h of 0 leaves only d = 0 lit.
float abfall(float d, float h);
// Angle in radians between L and the axis a; 0 when either is too short or the cosine
// leaves [-1, 1].
float kegelwinkel(vector L, vector a);
// Light from Q in direction L reaches the point P of o: the first object along the ray is o. For
// a polygon o also when nothing is met (the ray slipped past an edge), or when a polygon is met a
// hair before P that cannot really stand between Q and P.
bool beleuchtet(vector Q, vector L, obj* o, vector P);

// The lights leave out the shadow ray where the point faces away and the light is black either
// way, and only count what its search would have counted; false runs every shadow ray (the
// reference the tests compare with).
extern bool lichtsparen;

#endif
