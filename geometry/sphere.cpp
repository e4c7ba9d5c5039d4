/*
 * Intersects rays with spheres, textures the points that are hit and hands radiosity work to the
 * mesh in netz. A ray passes through sphereroots, then through a test of the roots' signs that the
 * sky dome leaves out, and spherepoints turns both roots into points and normals. The margin of
 * that test depends on the global vomkoerper, which has to be set before hit_object runs.
 */
#include "geometry/sphere.h"

#include <cmath>

#include "geometry/texmap.h"
#include "radiosity/patches.h"

bool vomkoerper = false;

sphere::sphere(vector c, float r) : mitte(c), radius(r) {}

sphere::~sphere() { delete netz; }

void sphere::setsphere(vector c, float r, float u, float v) {
    mitte = c;
    radius = r;
    uwinkel = u;
    vwinkel = v;
}

void sphere::surfaceCol(color* c, vector p, cover* k) {
    if (k == nullptr) return;
    float u = 0, v = 0;
    if (flaechig(k)) {
        vector d = mitte - verschoben(k->turbulenz, p, p - mitte);
        u = winkelkoord(d.x, d.z, uwinkel, radius);
        v = winkelkoord(d.y, d.z, vwinkel, radius);
    }
    abbilden(c, k, u, v, p - mitte, Bildzugriff{false, false, false});
}

// Roots s of |D|^2 s^2 + 2(L.D) s + (|L|^2 - r^2) = 0 are negated ray parameters.
static int sphereroots(vector mitte, float radius, vector O, vector D, float* s1, float* s2) {
    // With the centre 5 ahead of O, radius 1 and a unit D this solves s² + 10s + 24 = 0, giving -4
    // and -6: crossings ahead are negative.
    vector L = mitte - O;
    float a = dot(D, D);
    float b = 2.0f * dot(L, D);
    float c = dot(L, L) - radius * radius;
    return solve_quad(a, b, c, s1, s2);
}

static void spherepoints(vector mitte, vector O, vector D, float s1, float s2, vector* H1,
                         vector* N1, vector* H2, vector* N2) {
    *H1 = O + std::fabs(s1) * D;
    *N1 = unit(*H1 - mitte);
    *H2 = O + std::fabs(s2) * D;
    if (N2 != nullptr) *N2 = unit(*H2 - mitte);
}

// How far off the surface this reports a hit: see Margins in render/suche_knoten.h.
bool sphere::hit_object(vector O, vector D, bool transp, vector* H1, vector* N1, vector* H2,
                        vector* N2) {
    float grenze = selbstrand(std::fabs(radius));
    if (transp && abs(mitte - O) < radius + grenze) return false;
    float s1 = 0, s2 = 0;
    if (sphereroots(mitte, radius, O, D, &s1, &s2) != 2) return false;
    // Nothing is hit when both crossings lie behind the origin or within the margin of it. With
    // one ahead the other may still be behind, and spherepoints then mirrors it ahead, so that
    // point need not lie on the surface.
    if (s1 > -grenze && s2 > -grenze) return false;
    spherepoints(mitte, O, D, s1, s2, H1, N1, H2, N2);
    return true;
}

// No sign test and no margin: from inside the dome one root is negative and one positive, and the
// pair is accepted.
bool bgsphere::hit_object(vector O, vector D, bool, vector* H1, vector* N1, vector* H2,
                          vector* N2) {
    float s1 = 0, s2 = 0;
    if (sphereroots(mitte, radius, O, D, &s1, &s2) != 2) return false;
    spherepoints(mitte, O, D, s1, s2, H1, N1, H2, N2);
    return true;
}

bool boxinside(vector bmin, vector bmax, vector lo, vector hi) {
    return lo.x <= bmin.x && lo.y <= bmin.y && lo.z <= bmin.z && bmax.x <= hi.x &&
           bmax.y <= hi.y && bmax.z <= hi.z;
}

bool sphere::testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) {
    vector r(radius, radius, radius);
    *bmin = mitte - r;
    *bmax = mitte + r;
    return boxinside(*bmin, *bmax, lo, hi);
}

// The constant false says that the box does not fit into lo..hi, whatever its size; mitte plays no
// part in it.
bool star::testgrobj(vector* bmin, vector* bmax, vector, vector) {
    float d = abstand + sternradius;
    *bmin = vector(-d, -d, -d);
    *bmax = vector(d, d, d);
    return false;
}

bool wuerfelpunkt(vector* p, vector c, float a, unsigned short i) {
    if (i < 1 || i > 15) return false;
    // Offsets of points 2 to 8; points 9 to 15 mirror them.
    static const signed char off[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0},
                                          {0, 1, 1}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}};
    // Index 9 maps to offset 1, not 0, so the centre is not given twice: point 9 is c less a along
    // z.
    const signed char* o = off[i <= 8 ? i - 1 : i - 8];
    vector d(o[0] * a, o[1] * a, o[2] * a);
    *p = i <= 8 ? c + d : c - d;
    return true;
}

bool sphere::getpoints(vector* p, unsigned short i) {
    float a = static_cast<float>(radius + 0.01);
    return wuerfelpunkt(p, mitte, a, i);
}

void sphere::createpatch(float minflaeche, float e) {
    neuesnetz<spherepatch>(&netz, minflaeche, e, mitte, radius);
}

patchtreelist* sphere::getpatchlist() { return netzliste(netz); }

color sphere::getpatchcolor(vector a, vector b, vector d) { return netzfarbe(netz, a, b, d); }
