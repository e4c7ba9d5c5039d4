#include "render/lamp.h"

#include <cmath>

#include "geometry/obj.h"
#include "geometry/tree.h"
#include "render/ray.h"
#include "scene/world.h"

lamp::~lamp() { loescheliste(naechst, &lamp::naechst); }

// A negative base with a fractional exponent has no power: no highlight then.
float glanzterm(float nh, obj* o) {
    float s = static_cast<float>(std::pow(nh, o->glanzexp));
    if (std::isnan(s)) return 0;
    return s * o->glanz;
}

float lichtterm(vector L, vector D, vector N, obj* o) {
    if (pwelt->methode == 4 && pwelt->direktlicht != 0) return glanzterm(dot(N, unit(-L - D)), o);
    float gd = dot(-L, N) * o->diffus;
    if (gd < 0) return 0;
    return gd + glanzterm(dot(N, unit(-L - D)), o);
}

float abfall(float d, float h) {
    double k = h == 0 ? -69314718.05599 : -0.6931471805599 / h;
    return static_cast<float>(std::exp(d * k));
}

float kegelwinkel(vector L, vector a) {
    float s = abs(L) * abs(a);
    if (std::fabs(s) <= 0.00001) return 0;
    float c = dot(L, a) / s;
    if (std::fabs(c) > 1) return 0;
    return static_cast<float>(std::acos(static_cast<double>(c)));
}

bool beleuchtet(vector Q, vector L, obj* o, vector P) {
    vector H, N;
    float d;
    obj* b = pray.show_trace(ptree, Q, L, &H, &N, &d);
    if (b == o) return true;
    // Where the triangles of a mesh meet, a ray aimed at the shared edge may meet the neighbour
    // first by a rounding hair, or slip between the two: a blocker at the point itself casts
    // no shadow, and a polygon is always met by a ray aimed at it unless it slips past an edge.
    if (b == nullptr) return o->typ == 0;
    return distanz(H, P) == 0;
}

color lamp::get_color(vector P, vector D, vector N, obj* o) {
    vector L = unit(P - ort);
    if (!beleuchtet(ort, L, o, P)) return color(0, 0, 0);
    float g = lichtterm(L, D, N, o);
    color c(g * farbe.r, g * farbe.g, g * farbe.b);
    if (typ == 7) return c * staerke;
    if (g < 0) return c;
    return c * abfall(distanz(P, ort), staerke);
}
