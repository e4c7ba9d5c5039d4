#include "geometry/polygon.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "geometry/texmap.h"
#include "radiosity/patches.h"

polygon::~polygon() { delete netz; }

void polygon::facenormal() {
    normale = unit(cross(punkt[1] - punkt[0], punkt[2] - punkt[0]));
    for (vector& n : vnormale) n = normale;
    glatt = 0;
}

void polygon::setvector(unsigned char i, vector v) {
    if (i > 3) return;
    punkt[i] = v;
    anzahl = i + 1;
    if (i == 2) facenormal();
    if (i == 3 && !testebene(punkt[0], punkt[1], punkt[2], punkt[3])) {
        fputs("ray: Vektoren des Polygons bilden keine Ebene!\n", stderr);
        exit(1);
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
        // Inside by angle sum: the unsigned angles add up to 2*pi only inside.
        float summe = 0;
        for (int i = 0; i < anzahl; i++) {
            int j = (i + 1) % anzahl;
            float c = dot(unit(punkt[i] - X), unit(punkt[j] - X));
            if (c < -1 || c > 1) return false;
            summe = static_cast<float>(summe + std::acos(static_cast<double>(c)));
        }
        if (std::fabs(6.2831855f - summe) > 0.001) return false;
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
