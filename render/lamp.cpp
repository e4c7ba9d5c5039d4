#include "render/lamp.h"

#include <cmath>

#include "geometry/obj.h"
#include "geometry/polygon.h"
#include "geometry/tree.h"
#include "render/ray.h"
#include "scene/world.h"

lamp::~lamp() { loescheliste(naechst, &lamp::naechst); }

bool lichtsparen = true;

// A negative base with a fractional exponent has no power: no highlight then.
float glanzterm(float nh, obj* o) {
    float s = static_cast<float>(std::pow(nh, o->glanzexp));
    if (std::isnan(s)) return 0;
    return s * o->glanz;
}

// Under "RDY" with the light-source switch the lights give their highlights alone.
static bool nurglanz() { return pwelt->methode == 4 && pwelt->direktlicht != 0; }

float lichtterm(vector L, vector D, vector N, obj* o) {
    if (nurglanz()) return glanzterm(dot(N, unit(-L - D)), o);
    float gd = dot(-L, N) * o->diffus;
    if (gd < 0) return 0;
    return gd + glanzterm(dot(N, unit(-L - D)), o);
}

bool abgewandt(vector L, vector N, obj* o) { return !nurglanz() && dot(-L, N) * o->diffus < 0; }

bool schwarz(color c) {
    return c.r == 0 && c.g == 0 && c.b == 0 && !std::signbit(c.r) && !std::signbit(c.g) && !std::signbit(c.b);
}

float abfall(float d, float h) {
    double k = h == 0 ? -69314718.05599 : -0.6931471805599 / h;
    return static_cast<float>(std::exp(d * k));
}

// The cosine of the angle between L and a into *c; false where the angle is taken as 0.
static bool kegelkosinus(vector L, vector a, float* c) {
    float s = abs(L) * abs(a);
    if (std::fabs(s) <= 0.00001) return false;
    *c = dot(L, a) / s;
    return !(std::fabs(*c) > 1);
}

float kegelwinkel(vector L, vector a) {
    float c;
    if (!kegelkosinus(L, a, &c)) return 0;
    return static_cast<float>(std::acos(static_cast<double>(c)));
}

// The unit of float rounding, relative: 2^-24.
static const float FLOATEINHEIT = 5.9604645e-8f;

static float groesstekoordinate(vector v) {
    return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}

// Cosines whose angles lie beyond winkel, or within it, by far more than acos and the rounding
// to float can move them: 1e-6 (winkel + 1) is many float steps of winkel.
kegeltest::kegeltest(float w) : winkel(w), aussen(-2), innen(2) {
    const double m = 1e-6 * (std::fabs(static_cast<double>(w)) + 1);
    if (w + m < 3.14159) aussen = std::cos(w + m);
    if (w - m > 0) innen = std::cos(w - m);
}

bool kegeltest::ausserhalb(vector L, vector a) const {
    float c;
    if (!kegelkosinus(L, a, &c)) return 0 > winkel;
    if (c < aussen) return true;
    if (c > innen) return false;
    return static_cast<float>(std::acos(static_cast<double>(c))) > winkel;
}

// Signed distances of p's vertices from the plane through a with normal n: the least and the
// greatest.
static void abstaende(const polygon& p, vector a, vector n, float* lo, float* hi) {
    *lo = *hi = dot(p.punkt[0] - a, n);
    for (int i = 1; i < p.anzahl; i++) {
        float s = dot(p.punkt[i] - a, n);
        *lo = std::fmin(*lo, s);
        *hi = std::fmax(*hi, s);
    }
}

// Whether the polygon b, met by the light ray from Q a hair before the point P of the polygon o,
// really stands between them. Neither is taken as a shadow where only rounding can have put b in
// the way: b keeps to the far side of o's plane (a ridge or a flat stretch of a mesh), or P lies
// on Q's side of b's plane (a lit valley). Where P lies in b's plane too, at an edge the two
// share, b shadows it when o runs on behind b: an inner corner of a closed box.
static bool durchgelassen(vector Q, const polygon& o, const polygon& b, vector P) {
    // The distances below are rounded relative to the coordinates that enter them: the vertices,
    // with the plane offsets and normals they give, and P, which the ray from the eye (or from
    // another point of the scene) and the light ray from Q have rounded at their own scale. A few
    // float units of the largest such coordinate, however large the polygons are: a tolerance
    // from their extent would swallow a real blocker a hair above a large floor.
    float gross = std::fmax(groesstekoordinate(P), groesstekoordinate(Q));
    gross = std::fmax(gross, groesstekoordinate(pwelt->kamera));
    for (int i = 0; i < o.anzahl; i++) gross = std::fmax(gross, groesstekoordinate(o.punkt[i]));
    for (int i = 0; i < b.anzahl; i++) gross = std::fmax(gross, groesstekoordinate(b.punkt[i]));
    const float eps = 16 * FLOATEINHEIT * gross;
    vector no = dot(Q - o.punkt[0], o.normale) < 0 ? -o.normale : o.normale;
    float lo, hi;
    abstaende(b, o.punkt[0], no, &lo, &hi);
    if (hi <= eps) return true;
    vector nb = dot(Q - b.punkt[0], b.normale) < 0 ? -b.normale : b.normale;
    float s = dot(P - b.punkt[0], nb);
    if (s > eps) return true;
    if (s < -eps) return false;
    abstaende(o, b.punkt[0], nb, &lo, &hi);
    return lo >= -eps;
}

// A polygon whose vertices lie within a twentieth of the distance of its first from the light
// Q (dd its square), as the triangles of a mesh do: its shadow ray is bounded at it (ray::vorn).
// Either question gives the same answer, so squares do without a root.
static bool klein(const polygon& p, float dd) {
    const float gg = 0.0025f * dd;
    for (int i = 1; i < p.anzahl; i++)
        if (!(dot(p.punkt[i] - p.punkt[0], p.punkt[i] - p.punkt[0]) < gg)) return false;
    return true;
}

bool beleuchtet(vector Q, vector L, obj* o, vector P) {
    vector H, N;
    float d;
    obj* b = pray.vorn(Q, L, o, &H, &N, &d, o->typ == 0 && klein(*static_cast<const polygon*>(o->geometrie), dot(Q - P, Q - P)));
    if (b == o) return true;
    if (o->typ != 0) return false;
    // Where the triangles of a mesh meet, a ray aimed at the shared edge may slip between the
    // two, or meet the neighbour first by a rounding hair.
    if (b == nullptr) return true;
    if (b->typ != 0 || distanz(H, P) != 0) return false;
    const polygon* pb = static_cast<const polygon*>(b->geometrie);
    if (pb->ebene != 0) return false;
    return durchgelassen(Q, *static_cast<const polygon*>(o->geometrie), *pb, P);
}

// The light of l at P under the term g, where the light reaches P.
static color lampenlicht(const lamp& l, float g, vector P) {
    color c(g * l.farbe.r, g * l.farbe.g, g * l.farbe.b);
    if (l.typ == 7) return c * l.staerke;
    if (g < 0) return c;
    return c * abfall(distanz(P, l.ort), l.staerke);
}

// Not negative, and finite: 0 times it is +0.
static bool gewoehnlich(float x) { return !std::signbit(x) && std::isfinite(x); }

bool lamp::dunkel(vector L, vector N, obj* o, vector P) const {
    if (!abgewandt(L, N, o)) return false;
    // A colour and a strength of that kind give +0 under a term of 0: the falloff then lies
    // in [0, 1].
    if (gewoehnlich(farbe.r) && gewoehnlich(farbe.g) && gewoehnlich(farbe.b) && gewoehnlich(staerke)) return true;
    return schwarz(lampenlicht(*this, 0, P));
}

color lamp::get_color(vector P, vector D, vector N, obj* o) {
    vector L = unit(P - ort);
    // Black either way: the shadow ray is left out, but not what its search counts.
    if (lichtsparen && dunkel(L, N, o, P)) {
        if (pray.zaehlt()) pray.suchzaehlen(ort, L);
        return color(0, 0, 0);
    }
    if (!beleuchtet(ort, L, o, P)) return color(0, 0, 0);
    return lampenlicht(*this, lichtterm(L, D, N, o), P);
}
