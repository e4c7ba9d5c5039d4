#include "geometry/polygon.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "geometry/texmap.h"
#include "radiosity/patches.h"

polygon::~polygon() { delete netz; }

void polygon::facenormal() {
    normale = unit(cross(punkt[1] - punkt[0], punkt[2] - punkt[0]));
    for (vector& n : vnormale) n = normale;
    glatt = 0;
}

// Coordinate i (0 x, 1 y, 2 z) of p.
static float achse(vector p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

// Decides once how hit_object tells inside. The angle sum is right only for a convex figure in
// one plane: it stays for triangles and for convex quadrilaterals that are plane up to the
// rounding of their vertices. Every other quadrilateral is tested in its projection along the
// coordinate axis nearest its normal, as two triangles: a dart (one reflex vertex) split along
// the diagonal from that vertex; a bow tie (two edges crossing) as the two triangles that the
// crossing edges enclose, meeting at the crossing point, as its outline drawn in vertex order
// shows; a convex one split along a diagonal. One whose fourth vertex lies off the plane of the
// others is met in the planes of its two halves (a bent bow tie in the plane of the first three
// vertices) and keeps its hits inside its box. u and v are ordered so that the triangles, and
// the first lobe of a bow tie, turn positively.
void polygon::einordnen() {
    innenform = 0;
    if (anzahl != 4) return;
    vector n = normale;
    int a = std::fabs(n.x) >= std::fabs(n.y) ? (std::fabs(n.x) >= std::fabs(n.z) ? 0 : 2)
                                             : (std::fabs(n.y) >= std::fabs(n.z) ? 1 : 2);
    if (achse(n, a) == 0) return;  // first three vertices on a line: no plane, no hit
    int u = (a + 1) % 3, v = (a + 2) % 3;
    double du[4], dv[4], lang[4];
    for (int i = 0; i < 4; i++) {
        du[i] = static_cast<double>(achse(punkt[(i + 1) & 3], u)) - achse(punkt[i], u);
        dv[i] = static_cast<double>(achse(punkt[(i + 1) & 3], v)) - achse(punkt[i], v);
        lang[i] = std::sqrt(du[i] * du[i] + dv[i] * dv[i]);
    }
    // The turn at each vertex; one flatter than 1e-6 radians counts as straight.
    int zeichen[4], plus = 0, minus = 0;
    for (int i = 0; i < 4; i++) {
        int k = (i + 3) & 3;
        double w = du[k] * dv[i] - dv[k] * du[i];
        zeichen[i] = std::fabs(w) <= 1e-6 * lang[k] * lang[i] ? 0 : w > 0 ? 1 : -1;
        plus += zeichen[i] > 0;
        minus += zeichen[i] < 0;
    }
    double lo[3], hi[3], h = 0, m = 0;
    for (int j = 0; j < 3; j++) {
        lo[j] = hi[j] = achse(punkt[0], j);
        for (const vector& p : punkt) {
            lo[j] = std::fmin(lo[j], achse(p, j));
            hi[j] = std::fmax(hi[j], achse(p, j));
        }
        h += (static_cast<double>(achse(punkt[3], j)) - achse(punkt[0], j)) * achse(n, j);
        m = std::fmax(m, std::fmax(std::fabs(lo[j]), std::fabs(hi[j])));
    }
    double diag = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                            (hi[2] - lo[2]) * (hi[2] - lo[2]));
    // In the plane up to the rounding of the vertices or not.
    uint8_t kappe = std::fabs(h) <= 1e-5 * diag + 1e-6 * m ? 0 : KAPPE;
    int ecke = 0, richtung = plus > 0 ? 1 : -1;
    if (plus == 0 || minus == 0) {
        if (kappe == 0) return;
        innenform = TEILUNG | kappe;
    } else if ((plus == 1 && minus >= 2) || (minus == 1 && plus >= 2)) {
        richtung = plus == 1 ? -1 : 1;
        for (int i = 0; i < 4; i++)
            if (zeichen[i] == -richtung) ecke = i;
        innenform = TEILUNG | kappe;
    } else if (plus == 2 && minus == 2) {
        ecke = -1;
        for (int i = 3; i >= 0; i--)
            if (zeichen[i] == zeichen[(i + 1) & 3]) ecke = i;
        if (ecke < 0) return;
        richtung = zeichen[ecke];
        innenform = FLIEGE | kappe;
    } else {
        return;
    }
    if (richtung < 0) std::swap(u, v);
    teilecke = static_cast<uint8_t>(ecke);
    achsenpaar = static_cast<uint8_t>(u | v << 2);
}

void polygon::setvector(unsigned char i, vector v) {
    if (i > 3) return;
    punkt[i] = v;
    anzahl = i + 1;
    innenform = 0;
    if (i == 2) facenormal();
    if (i == 3) {
        if (!testebene(punkt[0], punkt[1], punkt[2], punkt[3])) {
            fputs("ray: Vektoren des Polygons bilden keine Ebene!\n", stderr);
            exit(1);
        }
        einordnen();
    }
    vorabpruefen();
}

// The three pointers after the first of a list that always passes four.
static void restzeiger(va_list ap, vector* z[4]) {
    for (int k = 1; k < 4; k++) z[k] = va_arg(ap, vector*);
}

void polygon::set(vector* p1, ...) {
    vector* z[4] = {p1};
    va_list ap;
    va_start(ap, p1);
    restzeiger(ap, z);
    va_end(ap);
    for (int k = 0; k < 3; k++) punkt[k] = *z[k];
    if (z[3] != nullptr) {
        punkt[3] = *z[3];
        anzahl = 4;
    } else {
        anzahl = 3;
    }
    facenormal();
    einordnen();
    vorabpruefen();
}

void polygon::setn(vector* m1, ...) {
    vector* z[4] = {m1};
    va_list ap;
    va_start(ap, m1);
    restzeiger(ap, z);
    va_end(ap);
    for (int k = 0; k < 3; k++) vnormale[k] = *z[k];
    if (z[3] != nullptr) vnormale[3] = *z[3];
    glatt = 1;
}

vector* polygon::getvector(unsigned char i) { return i <= 3 ? &punkt[i] : nullptr; }

float dist(vector x, vector y) {
    vector d = x - y;
    float s = dot(d, d);
    return s <= 0.00001 ? 0.0f : std::sqrt(s);
}

vector polygon::getn(vector p) {
    if (glatt == 0) return normale;
    int n = anzahl == 4 ? 4 : 3;
    float d[4];
    float summe = 0;
    for (int i = 0; i < n; i++) {
        d[i] = dist(p, punkt[i]);
        summe += d[i];
    }
    // A polygon so small that every vertex lies within the zero distance: the plain lengths, and
    // equal weights where even they vanish, instead of 0/0.
    if (summe == 0)
        for (int i = 0; i < n; i++) {
            d[i] = abs(p - punkt[i]);
            summe += d[i];
        }
    vector s(0, 0, 0);
    for (int i = 0; i < n; i++) {
        float w = summe == 0 ? 1 : 1 - d[i] / summe;
        s = s + w * vnormale[i];
    }
    return unit(s);
}

// Distance of q from the line through x along e.
static float geradenabstand(vector q, vector x, vector e) {
    float t = dot(q - x, e) / dot(e, e);
    return abs((x - q) + e * t);
}

// u falls from 1 on the edge punkt[1]-punkt[2] to 0 on its parallel through punkt[0], v from 1
// on the edge punkt[1]-punkt[0] to 0 on its parallel through punkt[2].
void polygon::surfaceCol(color* c, vector p, cover* k) {
    if (k == nullptr) return;
    float u = 0, v = 0;
    if (flaechig(k)) {
        vector q = verschoben(k->turbulenz, p, punkt[0] - p);
        vector e1 = punkt[0] - punkt[1];
        vector e2 = punkt[2] - punkt[1];
        u = 1 - geradenabstand(q, punkt[1], e2) / abs(e1);
        v = 1 - geradenabstand(q, punkt[1], e1) / abs(e2);
    }
    abbilden(c, k, u, v, p - punkt[0], Bildzugriff{true, true, true});
}

// How far off the polygon this reports a hit: see Margins in render/suche_knoten.h.
bool polygon::hit_object(vector O, vector D, bool, vector* H1, vector* N1, vector* H2,
                         vector* N2) {
    if (ebene != 1 && (innenform & (TEILUNG | KAPPE)) == (TEILUNG | KAPPE))
        return geknickt(O, D, H1, N1, H2, N2);
    vector P0O = punkt[0] - O;
    float s = dot(P0O, normale);
    vector M = s <= 0 ? normale : -normale;
    float den = dot(M, D);
    float t = std::fabs(den) > 1e-10 ? dot(P0O, M) / den : 0.0f;
    vector X = O + t * D;
    *H1 = X;
    *H2 = X;
    if (ebene != 1) {
        if (t <= 0.00001) return false;
        if (innenform != 0) {
            if (!imumriss(X, O, 2)) return false;
        } else {
            int klar = vorab != 0 ? vorentscheid(X) : 0;
            if (klar < 0 || (klar == 0 && !winkelsumme(X))) return false;
        }
    }
    vector G = getn(X);
    *N1 = s <= 0 ? G : -G;
    if (N2 != nullptr) *N2 = -*N1;
    return true;
}

// Inside by angle sum: the unsigned angles add up to 2*pi only inside a convex figure.
bool polygon::winkelsumme(vector X) const {
    float summe = 0;
    for (int i = 0; i < anzahl; i++) {
        int j = (i + 1) % anzahl;
        float c = dot(unit(punkt[i] - X), unit(punkt[j] - X));
        // Past -1 or +1 only by rounding: at a point on an edge, the straight angle it is; seen
        // from afar, or between two vertices a hair apart, no angle at all. Refusing them would
        // open a seam along an edge a mesh shares, or speckle a quadrilateral that is a triangle.
        if (c < -1) c = -1;
        if (c > 1) c = 1;
        summe = static_cast<float>(summe + std::acos(static_cast<double>(c)));
    }
    return !(std::fabs(6.2831855f - summe) > 0.001);
}

// The angle sum's answer where it is sure, from the vertices seen from X in double, for a figure
// strictly convex along its normal n (vorab). The sum's rounding moves a cosine by at most about
// 2e-6 (two unit vectors and a dot product in float) and the sum by 1e-6, so an angle whose sine
// is at least 0.02 by at most 1e-4, and any angle by at most 2e-3 (acos near +-1). Directions
// that leave the plane by at most 1e-4 radians (X's rounding, a fourth vertex a hair off the
// plane) change an angle by at most 2e-4, and one of sine 0.02 by at most 2e-6. So:
// - X inside, every angle of sine at least 0.02: the angles add up to 2 pi within 4.3e-4.
// - X outside an edge's line by h, every vertex on the other side: they add up to at most
//   2 pi - 4 h / r, r the farthest vertex; with h >= 0.005 r, less than 2 pi - 0.011.
// Directions shorter than 1e-7 or longer than 1e18, which unit() turns to 0 or loses, and
// everything else are left to the angle sum. Most points lie far outside: X beyond the box of
// the vertices by g along an axis lies beyond a line of the plane by at least g less the
// distances of X and the vertices from the plane (|z| + eben), and the vertices lie within r of
// X, r at most the sum over the axes of the farther box face's distance: that is answered first.
// The work of vorentscheid for a figure of N vertices (0: of as many as it has); with N fixed
// the loops unroll and the next vertex needs no remainder.
template <int N>
static int vorentscheidmit(const vector* punkt, int zahl, vector normale, float eben, vector X) {
    const int anzahl = N > 0 ? N : zahl;
    const double n[3] = {normale.x, normale.y, normale.z};
    vector lo = punkt[0], hi = punkt[0];
    for (int i = 1; i < anzahl; i++) {
        const vector& p = punkt[i];
        lo = vector(p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z);
        hi = vector(p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z);
    }
    // Per axis how far X lies below and above the box: at most one of them is positive.
    double u[3] = {static_cast<double>(lo.x) - X.x, static_cast<double>(lo.y) - X.y,
                   static_cast<double>(lo.z) - X.z};
    double o[3] = {static_cast<double>(X.x) - hi.x, static_cast<double>(X.y) - hi.y,
                   static_cast<double>(X.z) - hi.z};
    double g = 0, r = 0;
    for (int a = 0; a < 3; a++) {
        double m = u[a] > o[a] ? u[a] : o[a];
        g = m > g ? m : g;
        r -= u[a] < o[a] ? u[a] : o[a];
    }
    if (g >= 0.005 * r) {
        double z = (static_cast<double>(punkt[0].x) - X.x) * n[0] +
                   (static_cast<double>(punkt[0].y) - X.y) * n[1] +
                   (static_cast<double>(punkt[0].z) - X.z) * n[2];
        if (std::fabs(z) + eben <= 1e-4 * g && g >= 1e-7 && r <= 1e18) return -1;
    }
    double q[4][3], r2[4], weit = 0;
    for (int i = 0; i < anzahl; i++) {
        q[i][0] = static_cast<double>(punkt[i].x) - X.x;
        q[i][1] = static_cast<double>(punkt[i].y) - X.y;
        q[i][2] = static_cast<double>(punkt[i].z) - X.z;
        r2[i] = q[i][0] * q[i][0] + q[i][1] * q[i][1] + q[i][2] * q[i][2];
        double z = q[i][0] * n[0] + q[i][1] * n[1] + q[i][2] * n[2];
        if (!(r2[i] >= 1e-14 && r2[i] <= 1e36) || z * z > 1e-8 * r2[i]) return 0;
        weit = r2[i] > weit ? r2[i] : weit;
    }
    bool innen = true;
    for (int i = 0; i < anzahl; i++) {
        const double* a = q[i];
        const double* b = q[i + 1 < anzahl ? i + 1 : 0];
        double e = (a[1] * b[2] - a[2] * b[1]) * n[0] + (a[2] * b[0] - a[0] * b[2]) * n[1] +
                   (a[0] * b[1] - a[1] * b[0]) * n[2];
        if (e < 0) {
            // e is h times the edge's length as seen along n, at most its length l.
            double l2 = (b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                        (b[2] - a[2]) * (b[2] - a[2]);
            if (e * e >= 2.5e-5 * l2 * weit) return -1;
            innen = false;
        } else if (e * e < 4e-4 * r2[i] * r2[i + 1 < anzahl ? i + 1 : 0]) {
            innen = false;
        }
    }
    return innen ? 1 : 0;
}

int polygon::vorentscheid(vector X) const {
    if (anzahl == 3) return vorentscheidmit<3>(punkt, 3, normale, eben, X);
    if (anzahl == 4) return vorentscheidmit<4>(punkt, 4, normale, eben, X);
    return vorentscheidmit<0>(punkt, anzahl, normale, eben, X);
}

// Whether vorentscheid may answer: every turn of the figure seen along its normal positive, by
// far more than the rounding of the test in double.
void polygon::vorabpruefen() {
    vorab = 0;
    if (anzahl < 3 || innenform != 0) return;
    const double n[3] = {normale.x, normale.y, normale.z};
    for (int i = 0; i < anzahl; i++) {
        const vector& a = punkt[i];
        const vector& b = punkt[(i + 1) % anzahl];
        const vector& c = punkt[(i + 2) % anzahl];
        double e[3] = {static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y,
                       static_cast<double>(b.z) - a.z};
        double f[3] = {static_cast<double>(c.x) - b.x, static_cast<double>(c.y) - b.y,
                       static_cast<double>(c.z) - b.z};
        double w = (e[1] * f[2] - e[2] * f[1]) * n[0] + (e[2] * f[0] - e[0] * f[2]) * n[1] +
                   (e[0] * f[1] - e[1] * f[0]) * n[2];
        double ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
        double ff = f[0] * f[0] + f[1] * f[1] + f[2] * f[2];
        if (!(w > 0 && w * w > 1e-18 * ee * ff)) return;
    }
    // How far the vertices lie off the plane through vertex 0 along n, rounded up.
    double h = 0;
    for (int i = 1; i < anzahl; i++)
        h = std::fmax(h, std::fabs((static_cast<double>(punkt[i].x) - punkt[0].x) * n[0] +
                                   (static_cast<double>(punkt[i].y) - punkt[0].y) * n[1] +
                                   (static_cast<double>(punkt[i].z) - punkt[0].z) * n[2]));
    eben = static_cast<float>(h * 1.001 + 1e-30);
    vorab = 1;
}

// A bent quadrilateral, split along the diagonal from teilecke: each half is met in the plane of
// its own triangle, as the two triangles would be, so that neighbours sharing an edge meet along
// all of it. The nearer half wins where a ray meets both.
bool polygon::geknickt(vector O, vector D, vector* H1, vector* N1, vector* H2, vector* N2) {
    const vector a = punkt[teilecke];
    bool treffer = false;
    float bestt = 0, bests = 0;
    vector bestX, bestF;
    for (int h = 0; h < 2; h++) {
        vector F = unit(cross(punkt[(teilecke + 1 + h) & 3] - a, punkt[(teilecke + 2 + h) & 3] - a));
        vector AO = a - O;
        float s = dot(AO, F);
        vector M = s <= 0 ? F : -F;
        float den = dot(M, D);
        float t = std::fabs(den) > 1e-10 ? dot(AO, M) / den : 0.0f;
        vector X = O + t * D;
        if (h == 0) *H1 = *H2 = X;
        if (t <= 0.00001 || (treffer && t >= bestt) || !imumriss(X, O, h)) continue;
        treffer = true;
        bestt = t;
        bests = s;
        bestX = X;
        bestF = F;
    }
    if (!treffer) return false;
    *H1 = *H2 = bestX;
    vector G = glatt != 0 ? getn(bestX) : bestF;
    *N1 = bests <= 0 ? G : -G;
    if (N2 != nullptr) *N2 = -*N1;
    return true;
}

// Whether the origin of the plane lies in the triangle a, b, c (either turn) or nearer than
// sqrt(r2) to it.
static bool nahedreieck(const double* a, const double* b, const double* c, double r2) {
    const double* p[3] = {a, b, c};
    double e[3];
    for (int i = 0; i < 3; i++) {
        const double* q = p[(i + 1) % 3];
        e[i] = p[i][0] * q[1] - p[i][1] * q[0];
    }
    double f = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    if (f > 0 && e[0] >= 0 && e[1] >= 0 && e[2] >= 0) return true;
    if (f < 0 && e[0] <= 0 && e[1] <= 0 && e[2] <= 0) return true;
    // Outside: the nearest point lies on an edge whose outer side holds the origin.
    for (int i = 0; i < 3; i++) {
        if ((f > 0 && e[i] >= 0) || (f < 0 && e[i] <= 0)) continue;
        const double* q = p[(i + 1) % 3];
        double du = q[0] - p[i][0], dv = q[1] - p[i][1], l2 = du * du + dv * dv;
        double t = l2 > 0 ? -(p[i][0] * du + p[i][1] * dv) / l2 : 0;
        t = std::fmin(1.0, std::fmax(0.0, t));
        double x = p[i][0] + t * du, y = p[i][1] + t * dv;
        if (x * x + y * y <= r2) return true;
    }
    return false;
}

// Inside test of the quadrilaterals that einordnen takes from the angle sum, in the projection
// onto the axes u and v, of the split's half h (0 or 1), or of the whole figure (2). A point
// counts as inside a triangle up to the rounding of the coordinates involved (two units of the
// last place of the largest, of the vertices, X and the ray origin O), so that neighbours
// sharing an edge leave no gap: measured from the triangle, not from the lines of its edges,
// which at a sharp tip would reach far beyond it.
bool polygon::imumriss(vector X, vector O, int h) const {
    int u = achsenpaar & 3, v = achsenpaar >> 2;
    double p[5][2];
    float m = 0;
    for (int i = 0; i < 4; i++) {
        p[i][0] = static_cast<double>(achse(punkt[i], u)) - achse(X, u);
        p[i][1] = static_cast<double>(achse(punkt[i], v)) - achse(X, v);
        for (int j = 0; j < 3; j++) m = std::fmax(m, std::fabs(achse(punkt[i], j)));
    }
    for (int j = 0; j < 3; j++) m = std::fmax(m, std::fmax(std::fabs(achse(X, j)), std::fabs(achse(O, j))));
    double r2 = 1e-7 * m;
    r2 *= r2;
    int k = teilecke, k1 = (k + 1) & 3, k2 = (k + 2) & 3, k3 = (k + 3) & 3;
    bool innen;
    if (innenform & FLIEGE) {
        // The lobes around edges k and k + 2 meet where edges k + 3 and k + 1 cross.
        double gu = p[k][0] - p[k3][0], gv = p[k][1] - p[k3][1];
        double hu = p[k2][0] - p[k1][0], hv = p[k2][1] - p[k1][1];
        double wu = p[k1][0] - p[k3][0], wv = p[k1][1] - p[k3][1];
        double s = (wu * hv - wv * hu) / (gu * hv - gv * hu);
        p[4][0] = p[k3][0] + s * gu;
        p[4][1] = p[k3][1] + s * gv;
        innen = nahedreieck(p[k], p[k1], p[4], r2) || nahedreieck(p[k2], p[k3], p[4], r2);
    } else {
        // The triangles k, k + 1, k + 2 and k + 2, k + 3, k on either side of the diagonal.
        innen = (h != 1 && nahedreieck(p[k], p[k1], p[k2], r2)) ||
                (h != 0 && nahedreieck(p[k2], p[k3], p[k], r2));
    }
    if (!innen || !(innenform & KAPPE)) return innen;
    // Off the plane the bow tie's points and a steep half's margin lie along the axis a; no hit
    // beyond the box the quadrilateral gives the octree, allowing for the rounding of X.
    int a = 3 - u - v;
    float lo = achse(punkt[0], a), hi = lo;
    for (const vector& q : punkt) {
        lo = std::fmin(lo, achse(q, a));
        hi = std::fmax(hi, achse(q, a));
    }
    float x = achse(X, a), rund = 0.001f + 1e-6f * std::fabs(x);
    return lo - rund <= x && x <= hi + rund;
}

bool polygon::testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) {
    vector a = punkt[0], b = punkt[0];
    bool innen = true;
    for (int i = 0; i < anzahl; i++) {
        vector q = punkt[i];
        a = vector(std::fmin(a.x, q.x), std::fmin(a.y, q.y), std::fmin(a.z, q.z));
        b = vector(std::fmax(b.x, q.x), std::fmax(b.y, q.y), std::fmax(b.z, q.z));
        innen = innen && lo.x <= q.x && q.x <= hi.x && lo.y <= q.y && q.y <= hi.y &&
                lo.z <= q.z && q.z <= hi.z;
    }
    vector zugabe(0.001f, 0.001f, 0.001f);
    *bmin = a - zugabe;
    *bmax = b + zugabe;
    return innen;
}

bool polygon::getpoints(vector* p, unsigned short i) {
    if (i >= 1 && (i <= 3 || (i == 4 && anzahl == 4))) {
        *p = punkt[i - 1];
        return true;
    }
    return false;
}

void polygon::createpatch(float minflaeche, float e) {
    neuesnetz<polypatch>(&netz, minflaeche, e, anzahl, punkt[0], punkt[1], punkt[2], punkt[3]);
}

patchtreelist* polygon::getpatchlist() { return netzliste(netz); }

color polygon::getpatchcolor(vector a, vector b, vector d) { return netzfarbe(netz, a, b, d); }
