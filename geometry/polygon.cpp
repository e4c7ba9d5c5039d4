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
// others keeps its hits, which lie on that plane, inside its box. u and v are ordered so that
// the triangles, and the first lobe of a bow tie, turn positively.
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
    vector s(0, 0, 0);
    for (int i = 0; i < n; i++) {
        float w = 1 - d[i] / summe;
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

// How far off the polygon this reports a hit: see Margins in render/suche_daten.h.
bool polygon::hit_object(vector O, vector D, bool, vector* H1, vector* N1, vector* H2,
                         vector* N2) {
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
            if (!imumriss(X)) return false;
        } else {
            // Inside by angle sum: the unsigned angles add up to 2*pi only inside a convex figure.
            float summe = 0;
            for (int i = 0; i < anzahl; i++) {
                int j = (i + 1) % anzahl;
                float c = dot(unit(punkt[i] - X), unit(punkt[j] - X));
                // Below -1 only by rounding, at a point on the edge itself: the straight angle
                // it is. Refusing it would open a seam along the edge a mesh shares.
                if (c < -1) c = -1;
                if (c > 1) return false;
                summe = static_cast<float>(summe + std::acos(static_cast<double>(c)));
            }
            if (std::fabs(6.2831855f - summe) > 0.001) return false;
        }
    }
    vector G = getn(X);
    if (s <= 0) {
        *N1 = G;
        *N2 = -G;
    } else {
        *N1 = -G;
        *N2 = G;
    }
    return true;
}

// Inside test of the quadrilaterals that einordnen takes from the angle sum, in the projection
// onto the axes u and v. e[i] is twice the signed area of X and edge i, positive on the inner
// side of an edge of a positive triangle; an edge admits points a hair (1e-5 of its length)
// beyond it, so that neighbours sharing it leave no gap.
bool polygon::imumriss(vector X) const {
    int u = achsenpaar & 3, v = achsenpaar >> 2;
    double pu[4], pv[4], e[4], hauch[4];
    for (int i = 0; i < 4; i++) {
        pu[i] = static_cast<double>(achse(punkt[i], u)) - achse(X, u);
        pv[i] = static_cast<double>(achse(punkt[i], v)) - achse(X, v);
    }
    for (int i = 0; i < 4; i++) {
        int j = (i + 1) & 3;
        e[i] = pu[i] * pv[j] - pv[i] * pu[j];
        double du = pu[j] - pu[i], dv = pv[j] - pv[i];
        hauch[i] = 1e-5 * (du * du + dv * dv);
    }
    int k = teilecke, k1 = (k + 1) & 3, k2 = (k + 2) & 3, k3 = (k + 3) & 3;
    bool innen;
    if (innenform & FLIEGE) {
        // Lobes around edges k and k + 2; both are bounded by edges k + 3 and k + 1.
        innen = (e[k3] >= -hauch[k3] && e[k1] >= -hauch[k1] && e[k] >= -hauch[k]) ||
                (e[k3] <= hauch[k3] && e[k1] <= hauch[k1] && e[k2] <= hauch[k2]);
    } else {
        // The triangles k, k + 1, k + 2 and k + 2, k + 3, k on either side of the diagonal.
        double d = pu[k] * pv[k2] - pv[k] * pu[k2];
        innen = (d <= 0 && e[k] >= -hauch[k] && e[k1] >= -hauch[k1]) ||
                (d >= 0 && e[k2] >= -hauch[k2] && e[k3] >= -hauch[k3]);
    }
    if (!innen || !(innenform & KAPPE)) return innen;
    // Off the plane the fourth vertex is projected along the axis a; no hit beyond the box the
    // quadrilateral gives the octree, allowing for the rounding of X.
    int a = 3 - u - v;
    float lo = achse(punkt[0], a), hi = lo;
    for (const vector& p : punkt) {
        lo = std::fmin(lo, achse(p, a));
        hi = std::fmax(hi, achse(p, a));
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
