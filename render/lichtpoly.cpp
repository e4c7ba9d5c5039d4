#include "render/lichtpoly.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "geometry/obj.h"
#include "render/lamp.h"
#include "render/ray.h"

lichtpoly::~lichtpoly() {
    delete[] gitter;
    loescheliste(naechst, &lichtpoly::naechst);
}

void lichtpoly::initmatrix() {
    delete[] gitter;
    gitter = nullptr;
    // Negative counts give no grid, and the light then gives nothing.
    if (nx < 0 || ny < 0) return;
    size_t spalten = size_t(nx) + 2;
    size_t zeilen = size_t(ny) + 2;
    speicherpruefen(static_cast<unsigned long long>(spalten) * zeilen, sizeof(vector));
    gitter = new (std::nothrow) vector[spalten * zeilen];
    allocerror(gitter);

    vector* oben = gitter;
    vector* unten = gitter + (zeilen - 1) * spalten;
    vector e = unit(p2 - p1);
    float a = abs(p2 - p1);
    for (size_t k = 0; k < spalten; k++) {
        float s = float(k) * (a / float(nx + 1));
        oben[k] = p1 + s * e;
    }
    e = unit(p3 - p4);
    a = abs(p3 - p4);
    for (size_t k = 0; k < spalten; k++) {
        float s = float(k) * (a / float(nx + 1));
        unten[k] = p4 + s * e;
    }
    for (size_t k = 0; k < spalten; k++) {
        vector T = oben[k];
        vector B = unten[k];
        e = unit(B - T);
        a = abs(B - T);
        for (size_t j = 1; j + 1 < zeilen; j++) {
            float s = float(j) * (a / float(ny + 1));
            gitter[j * spalten + k] = T + s * e;
        }
    }
}

// The light of grid point G at P under the term g, where the light reaches P.
static color gitterlicht(const lichtpoly& l, float g, vector G, vector P) {
    color c(g * l.farbe.r, g * l.farbe.g, g * l.farbe.b);
    if (g != 0) c = c * abfall(distanz(P, G), l.staerke);
    return c;
}

// Contribution of the grid point G.
static color punktlicht(const lichtpoly& l, const kegeltest& kegel, vector G, vector P, vector D, vector N,
                        obj* o) {
    vector L = unit(P - G);
    // Black either way: the shadow ray is left out, but not what its search counts.
    if (lichtsparen && abgewandt(L, N, o) && schwarz(gitterlicht(l, 0, G, P))) {
        if (pray.zaehlt() && !kegel.ausserhalb(L, l.normale)) pray.suchzaehlen(G, L);
        return color(0, 0, 0);
    }
    if (kegel.ausserhalb(L, l.normale)) return color(0, 0, 0);
    if (!beleuchtet(G, L, o, P)) return color(0, 0, 0);
    return gitterlicht(l, lichtterm(L, D, N, o), G, P);
}

static size_t punktzahl(const lichtpoly& l) {
    return l.gitter == nullptr ? 0 : (size_t(l.nx) + 2) * (size_t(l.ny) + 2);
}

color lichtpoly::get_light(int k, vector P, vector D, vector N, obj* o) {
    if (k < 0 || size_t(k) >= punktzahl(*this)) return color(0, 0, 0);
    return punktlicht(*this, kegeltest(winkel), gitter[k], P, D, N, o);
}

// As bright as all grid points together: neither averaged nor clamped.
color lichtpoly::get_color(vector P, vector D, vector N, obj* o) {
    color summe;
    size_t n = punktzahl(*this);
    const kegeltest kegel(winkel);
    for (size_t k = 0; k < n; k++) summe = summe + punktlicht(*this, kegel, gitter[k], P, D, N, o);
    return summe;
}
