#include "geometry/cone.h"

#include <cmath>

#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "geometry/texmap.h"
#include "radiosity/patches.h"

cone::~cone() { delete netz; }

void cone::setcone(vector A, vector B, float r, float res, float uw) {
    punkta = A;
    punktb = B;
    radius = r;
    reserve = res;
    uwinkel = uw;
    if (radius == 0) radius = 0.0001f;
    if (radius < 0) {
        kegel = 1;
        radius = std::fabs(radius);
    } else {
        kegel = 0;
    }
    laenge = abs(B - A);
    if (laenge < 0.0001f) laenge = 0.0001f;
    achse = unit(B - A);
    indieachse = drehungZ(achse);
    rquadrat = radius * radius;
    lquadrat = laenge * laenge;
    const double nn =
        double(achse.x) * achse.x + double(achse.y) * achse.y + double(achse.z) * achse.z;
    vorab.da = nn > 0.5;
    if (vorab.da) {
        const double w = std::sqrt(nn);
        vorab.n[0] = achse.x / w;
        vorab.n[1] = achse.y / w;
        vorab.n[2] = achse.z / w;
    }
    vorab.k = 1 + (kegel ? double(rquadrat) / double(lquadrat) : 0.0);
    vorab.r2 = kegel ? 0.0 : double(rquadrat);
}

// Height along the axis folded into one length: |h| less laenge while it exceeds laenge.
static float kegelhoehe(float h, float laenge) {
    h = std::fabs(h);
    // Far out the steps would get lost in the rounding: reduce the bulk at once.
    if (h > 1024 * laenge) h = std::fmod(h, laenge) + laenge;
    while (h > laenge) h -= laenge;
    return h;
}

// In the axis frame the angle about +z runs around the surface and z along it.
void cone::surfaceCol(color* c, vector p, cover* k) {
    if (k == nullptr) return;
    float u = 0, v = 0;
    if (flaechig(k)) {
        vector d = verschoben(k->turbulenz, p - punkta, p - punkta);
        indieachse.dreh(&d);
        u = winkelkoord(d.x, d.y, uwinkel, radius);
        v = kegelhoehe(d.z, laenge) / laenge;
    }
    abbilden(c, k, u, v, p - punkta, Bildzugriff{false, true, true});
}

bool cone::hit_in(vector L) {
    // The origin sits at -L from the apex; the surface and a thin skin outside count as inside.
    float rho = std::sqrt(L.x * L.x + L.y * L.y);
    float grenze = kegel ? std::fabs(L.z) * radius / laenge : radius;
    return rho < grenze + 0.0001f;
}

// Outward normal at P: the offset from the axis, for a cone tilted by the slope.
vector cone::normal(vector P) {
    vector v = absgeradepunkt(punkta, achse, P);
    if (kegel) {
        float h = dot(P - punkta, achse);
        v = lquadrat * v - (rquadrat * h) * achse;
    }
    return unit(v);
}

// The quadratic of hit_object worked out in double without the turn into the axis frame. Its
// coefficients differ from the float ones by the turn's and their own rounding, some 50 u of
// the size of their terms (u the float unit, 6e-8), which moves b^2 - 4ac by less than
// 810 u (1 + k^2) |D|^2 ((1 + k^2) |L|^2 + r^2), k the slope; 4e-4 of that size is eight times
// as much. A line whose a clearly exceeds the solver's threshold and whose b^2 - 4ac lies that
// far below -1e-8 has no root in float either.
bool cone::verfehlt(vector L, vector D) const {
    if (!vorab.da) return false;
    const double lx = L.x, ly = L.y, lz = L.z, dx = D.x, dy = D.y, dz = D.z;
    const double dn = dx * vorab.n[0] + dy * vorab.n[1] + dz * vorab.n[2];
    const double ln = lx * vorab.n[0] + ly * vorab.n[1] + lz * vorab.n[2];
    const double dd = dx * dx + dy * dy + dz * dz, ll = lx * lx + ly * ly + lz * lz;
    const double dl = dx * lx + dy * ly + dz * lz;
    const double a = dd - vorab.k * dn * dn;
    const double b = 2 * (dl - vorab.k * dn * ln);
    const double c = ll - vorab.k * ln * ln - vorab.r2;
    const double d = b * b - 4 * a * c;
    return std::fabs(a) > 1e-8 + 1e-4 * vorab.k * dd &&
           d < -(1e-8 + 4e-4 * vorab.k * dd * (vorab.k * ll + vorab.r2));
}

// Where the search may look for these hits rests on this test's rounding: render/suche_knoten.h,
// Margins 3, 11, 12 and 14.
bool cone::hit_object(vector O, vector D, bool transp, vector* P1, vector* N1, vector* P2,
                      vector* N2) {
    vector L = punkta - O;
    if (verfehlt(L, D)) return false;
    vector Dd = D;
    indieachse.dreh(&L);
    indieachse.dreh(&Dd);
    if (transp && hit_in(L)) return false;
    float a, b, c;
    if (kegel) {
        a = lquadrat * (Dd.x * Dd.x + Dd.y * Dd.y) - rquadrat * (Dd.z * Dd.z);
        b = 2 * (lquadrat * (Dd.x * L.x + Dd.y * L.y) - rquadrat * Dd.z * L.z);
        c = lquadrat * (L.x * L.x + L.y * L.y) - rquadrat * (L.z * L.z);
        // The coefficients scale with the squared axis length, the solver's tolerances do not:
        // a short axis would turn real crossings into double roots or phantom ones.
        a /= lquadrat;
        b /= lquadrat;
        c /= lquadrat;
    } else {
        a = Dd.x * Dd.x + Dd.y * Dd.y;
        b = 2 * (Dd.x * L.x + Dd.y * L.y);
        c = L.x * L.x + L.y * L.y - rquadrat;
    }
    float t1 = 0, t2 = 0;
    int n = solve_quad(a, b, c, &t1, &t2);
    if (n == 0) return false;
    if (t1 > -SELBST && (n == 1 || t2 > -SELBST)) return false;
    *P1 = O + std::fabs(t1) * D;
    *N1 = normal(*P1);
    if (n == 2) {
        *P2 = O + std::fabs(t2) * D;
        if (N2 != nullptr) *N2 = normal(*P2);
    } else {
        *P2 = *P1;
        if (N2 != nullptr) *N2 = -*N1;
    }
    return true;
}

bool cone::testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) {
    float s = std::fabs(radius) + 0.01f;
    vector S(s, s, s);
    vector a(std::fmin(punkta.x, punktb.x), std::fmin(punkta.y, punktb.y), std::fmin(punkta.z, punktb.z));
    vector b(std::fmax(punkta.x, punktb.x), std::fmax(punkta.y, punktb.y), std::fmax(punkta.z, punktb.z));
    *bmin = a - S;
    *bmax = b + S;
    return boxinside(*bmin, *bmax, lo, hi);
}

bool cone::testobjekt(obj* kette, vector* bmin, vector* bmax, vector lo, vector hi) {
    testgrobj(bmin, bmax, lo, hi);
    // Axis parameters s (from punkta along achse) at which the solid, of radius r0 + k|s|, keeps
    // a part on the kept side X.N <= V0.N of every clip plane; s >= 0 and s <= 0 apart, since
    // the cone's radius turns at the apex. With the offset w from the axis, |w| at most the
    // radius, X.N = A.N + s (a.N) + w.N, and w.N reaches -radius |N - (a.N) a|.
    const double r0 = kegel ? 0.0 : radius, k = kegel ? double(radius) / laenge : 0.0;
    const double inf = HUGE_VAL;
    double von[2] = {0, -inf}, bis[2] = {inf, 0};
    bool leer[2] = {false, false};
    for (obj* p = kette; p != nullptr; p = p->partner) {
        if (p->typ != 0 || p->rolle != 1) continue;
        polygon* q = static_cast<polygon*>(p->geometrie);
        vector N = q->getnormal();
        double al = dot(achse, N);
        double m = std::sqrt(std::fmax(0.0, double(dot(N, N)) - al * al));
        double g = double(dot(*q->getvector(0) - punkta, N)) + r0 * m;
        for (int i = 0; i < 2; i++) {
            double be = i == 0 ? al - k * m : al + k * m;  // s * be <= g
            if (be > 0)
                bis[i] = std::fmin(bis[i], g / be);
            else if (be < 0)
                von[i] = std::fmax(von[i], g / be);
            else if (g < 0)
                leer[i] = true;
        }
    }
    bool leer0 = leer[0] || von[0] > bis[0], leer1 = leer[1] || von[1] > bis[1];
    if (leer0 && leer1) return boxinside(*bmin, *bmax, lo, hi);  // nothing to show
    double s0 = std::fmax(leer1 ? von[0] : von[1], -WEIT);
    double s1 = std::fmin(leer0 ? bis[1] : bis[0], WEIT);
    double rmax = std::fmin(r0 + k * std::fmax(std::fabs(s0), std::fabs(s1)), WEIT);
    float rand = static_cast<float>(rmax) + 0.01f;
    vector R(rand, rand, rand);
    vector e0 = punkta + static_cast<float>(s0) * achse;
    vector e1 = punkta + static_cast<float>(s1) * achse;
    vector a = vector(std::fmin(e0.x, e1.x), std::fmin(e0.y, e1.y), std::fmin(e0.z, e1.z)) - R;
    vector b = vector(std::fmax(e0.x, e1.x), std::fmax(e0.y, e1.y), std::fmax(e0.z, e1.z)) + R;
    *bmin = vector(std::fmin(a.x, bmin->x), std::fmin(a.y, bmin->y), std::fmin(a.z, bmin->z));
    *bmax = vector(std::fmax(b.x, bmax->x), std::fmax(b.y, bmax->y), std::fmax(b.z, bmax->z));
    return boxinside(*bmin, *bmax, lo, hi);
}

bool cone::getpoints(vector* p, unsigned short i) {
    if (i < 1 || i > 4) return false;
    float s = std::fabs(radius) + 0.01f;
    vector S(s, s, s);
    vector q = i <= 2 ? punkta : punktb;
    *p = i % 2 == 1 ? q - S : q + S;
    return true;
}

void cone::createpatch(float minflaeche, float e) {
    neuesnetz<zylinderpatch>(&netz, minflaeche, e, punkta, punktb, std::fabs(radius), reserve);
}

patchtreelist* cone::getpatchlist() { return netzliste(netz); }

color cone::getpatchcolor(vector a, vector b, vector d) { return netzfarbe(netz, a, b, d); }
