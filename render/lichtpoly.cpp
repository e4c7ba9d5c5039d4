#include "render/lichtpoly.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "geometry/obj.h"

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
    if (zeilen > SIZE_MAX / sizeof(vector) / spalten) allocerror(nullptr);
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
