#include "geometry/torus.h"

#include <cmath>
#include <utility>

#include "geometry/elipsoid.h"
#include "geometry/sphere.h"
#include "geometry/texmap.h"
#include "radiosity/patches.h"

torus::~torus() { delete netz; }

void torus::settorus(vector m, float R, float r, vector w) {
    mitte = m;
    ringradius = R;
    rohrradius = r;
    drehung = w;
}

void torus::surfaceCol(color* c, vector p, cover* k) {
    if (k == nullptr) return;
    float u = 0, v = 0;
    if (flaechig(k)) {
        vector d = eigenlage(mitte, drehung, p, k->turbulenz);
        u = winkelkoord(d.x, d.z, 0, ringradius);
        v = winkelkoord(d.y, std::sqrt(d.x * d.x + d.z * d.z) - ringradius, 0, rohrradius);
    }
    abbilden(c, k, u, v, p - mitte, Bildzugriff{false, true, false});
}

// Roots of F(L + t·E)/(4R²) into t. A ring radius of 0 (or one so small that the coefficients
// overflow) leaves nothing to solve: no root.
static int quartikwurzeln(vector L, vector E, float R2, float r2, float* t) {
    float Lx2 = L.x * L.x, Ly2 = L.y * L.y, Lz2 = L.z * L.z;
    float d = dot(E, E);
    float e = dot(L, E);
    float g = Lx2 + Ly2 + Lz2 + R2 - r2;
    float vierR2 = 4 * R2;
    float k[5];
    k[0] = d * d / vierR2;
    k[1] = e * d / R2;
    k[2] = (d * g + 2 * e * e) / (2 * R2) - (E.x * E.x + E.z * E.z);
    k[3] = e * g / R2 - 2 * (L.x * E.x + L.z * E.z);
    k[4] = (g * g - vierR2 * (Lx2 + Lz2)) / vierR2;
    for (float ki : k)
        if (!std::isfinite(ki)) return 0;
    return solve_quartic(k, t);
}

static double ddot(vector a, vector b) {
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

// Newton steps in double on F(L + t·E) itself. The float quartic places its roots only to about
// 1e-4 of the torus's size, too coarse to tell a secondary ray's own start from a crossing a hair
// away; near a double root (a grazing line) a step may run off, and the root is kept as it was.
static void nachbessern(vector L, vector E, float R2, float r2, float r, int n, float* t) {
    double vierR2 = 4.0 * R2, h = static_cast<double>(R2) - r2;
    for (int i = 0; i < n; i++) {
        double s = t[i];
        for (int k = 0; k < 3; k++) {
            double x = L.x + s * E.x, y = L.y + s * E.y, z = L.z + s * E.z;
            double g = x * x + y * y + z * z + h;
            double F = g * g - vierR2 * (x * x + z * z);
            double dF = 4 * g * (x * E.x + y * E.y + z * E.z) - 2 * vierR2 * (x * E.x + z * E.z);
            if (dF == 0) break;
            s -= F / dF;
        }
        if (std::fabs(s - t[i]) < 0.1 * r) t[i] = static_cast<float>(s);
    }
}

// Carries a point of the own axes and the squared radii (R² finite and above 0) into units of a
// power of two near the ring radius, and answers that unit. Dividing by a power of two is exact: in
// these units every torus is one of size 1 to 2, and its numbers stay near 1 whatever its size.
static float ineinheiten(vector* q, float* R2, float* r2) {
    int k = 0;
    std::frexp(std::sqrt(*R2), &k);
    float e = std::ldexp(1.0f, k - 1);
    *q = vector(q->x / e, q->y / e, q->z / e);
    *R2 /= e * e;
    *r2 /= e * e;
    return e;
}

// The same roots for a unit direction E. The quartic is formed in the units above (in scene units
// its coefficients spread like R⁴ and 1/R⁴, and the solver drops those it takes for tiny), and one
// tube radius before the line enters the bounding sphere, where it cannot meet the tube, and the
// shift is added back: formed far away, the single-precision coefficients lose the roots in the
// rounding; formed at a point of the surface (a secondary ray's start), the constant coefficient
// vanishes and the solver drops or scatters the roots. A line that misses the sphere, or meets it
// only behind an origin outside it, has no root.
static int torusroots(vector L, vector E, float R2, float r2, float* t) {
    if (!(R2 > 0) || !std::isfinite(R2)) return 0;
    float einheit = ineinheiten(&L, &R2, &r2);
    float r = std::sqrt(r2);
    double S = std::sqrt(R2) + r;
    double e = ddot(L, E);
    double px = L.x - e * E.x, py = L.y - e * E.y, pz = L.z - e * E.z;
    double h = S * S - (px * px + py * py + pz * pz);  // half chord squared
    if (h < 0) return 0;
    if (ddot(L, L) > S * S && e < 0) return 0;
    float s0 = static_cast<float>(e - std::sqrt(h) - r);
    vector M = L - s0 * E;
    int n = quartikwurzeln(M, E, R2, r2, t);
    nachbessern(M, E, R2, r2, r, n, t);
    for (int i = 0; i < n; i++) t[i] = (t[i] - s0) * einheit;
    return n;
}

bool torus::hit_in(vector L, float R2, float, float, float, float r2) {
    float t[4];
    int n = torusroots(L, unit(L), R2, r2, t);
    int k = 0;
    for (int i = 0; i < n; i++)
        if (t[i] > 0) k++;
    // An odd number of the line's crossings lies behind an origin inside the tube; three roots
    // (one a grazing double root) are read generously.
    return n == 1 || (n == 2 && k == 1) || (n == 3 && (k == 1 || k == 2)) ||
           (n == 4 && (k == 1 || k == 3));
}

// Gradient of F at P in the own axes, turned back into world axes: out of the tube. Worked in the
// units of the quartic: in scene units it grows like R³ and vanishes for small tori.
vector torus::normal(vector P, float R2, float r2) {
    vector q = P - mitte;
    satz.hin(drehung).dreh(&q, vector(0, 0, 0));
    if (R2 > 0 && std::isfinite(R2)) ineinheiten(&q, &R2, &r2);
    float q2 = dot(q, q);
    float s = q2 - R2 - r2;
    vector n(q.x * s, q.y * (q2 + R2 - r2), q.z * s);
    satz.rueck(drehung).dreh(&n, vector(0, 0, 0));
    return unit(n);
}

// Roots come only from lines that meet the bounding sphere of radius R + r, and outside it the
// quartic stays well above its rounding; a root behind an origin inside is mirrored ahead. The
// nearest-hit index's box rests on this (render/suche_knoten.h, Margins 1a and 10).
bool torus::hit_object(vector O, vector D, bool transp, vector* P1, vector* N1, vector* P2,
                       vector* N2) {
    vector L, E;
    eigeneachsen(mitte, satz.hin(drehung), O, D, &L, &E);
    float R2 = ringradius * ringradius;
    float r2 = rohrradius * rohrradius;
    float Lx2 = L.x * L.x, Ly2 = L.y * L.y, Lz2 = L.z * L.z;
    if (transp && hit_in(L, R2, Lx2, Ly2, Lz2, r2)) return false;
    float t[4];
    int n = torusroots(L, E, R2, r2, t);
    // A root within the margin of 0 is a secondary ray's own start on the tube, not a crossing;
    // it counts among the roots behind only to tell on which side of the surface the ray runs.
    float grenze = selbstrand(std::fabs(ringradius) + std::fabs(rohrradius));
    int hinten = 0, k = 0;
    for (int i = 0; i < n; i++) {
        if (t[i] > -grenze) hinten++;
        if (std::fabs(t[i]) >= grenze) t[k++] = t[i];
    }
    n = k;
    // With an even number behind, the origin is outside the solid: only the crossings ahead count,
    // the first of them is where the ray enters. Inside, the two nearest either side, as for the
    // quadrics.
    if (hinten % 2 == 0) {
        k = 0;
        for (int i = 0; i < n; i++)
            if (t[i] < 0) t[k++] = t[i];
        n = k;
    }
    if (n < 2) return false;
    bool vorn = false;
    for (int i = 0; i < n; i++)
        if (t[i] <= 0) vorn = true;
    if (!vorn) return false;
    // The two smallest distances.
    float m1 = std::fabs(t[0]), m2 = std::fabs(t[1]);
    if (m2 < m1) std::swap(m1, m2);
    for (int i = 2; i < n; i++) {
        float m = std::fabs(t[i]);
        if (m < m1) {
            m2 = m1;
            m1 = m;
        } else if (m < m2) {
            m2 = m;
        }
    }
    *P1 = O + m1 * D;
    *P2 = O + m2 * D;
    *N1 = normal(*P1, R2, r2);
    if (N2 != nullptr) *N2 = normal(*P2, R2, r2);
    return true;
}

// Negative radii draw the surface of their lengths (both enter squared): the box and the preview
// take the lengths.
bool torus::testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) {
    float s = std::fabs(ringradius) + std::fabs(rohrradius);
    vector S(s, s, s);
    *bmin = mitte - S;
    *bmax = mitte + S;
    return boxinside(*bmin, *bmax, lo, hi);
}

bool torus::getpoints(vector* p, unsigned short i) {
    return wuerfelpunkt(p, mitte, std::fabs(ringradius) + std::fabs(rohrradius) + 0.01f, i);
}

void torus::createpatch(float minflaeche, float e) {
    neuesnetz<toruspatch>(&netz, minflaeche, e, mitte, ringradius, rohrradius, drehung);
}

patchtreelist* torus::getpatchlist() { return netzliste(netz); }

color torus::getpatchcolor(vector a, vector b, vector d) { return netzfarbe(netz, a, b, d); }
