/*
 * Solves the scene's radiosity, then either ray traces the picture or draws the solution through
 * the z-buffer. The solver object is local to each path, so the ray tracing pass gets its result
 * through the meshes left with the primitives and has to run second.
 */
#include "radiosity/twopass.h"

#include <iostream>

#include "radiosity/radiosity.h"
#include "render/ray.h"
#include "render/zbuffer.h"
#include "scene/world.h"

twopass::twopass(uint16_t ax1, uint16_t ay1, uint16_t ax2, uint16_t ay2, uint16_t s, uint16_t p)
    : x1(ax1), y1(ay1), x2(ax2), y2(ay2), pixskala(s), maxschritt(p) {}

void twopass::twopasscalc() {
    calcradio();
    calcray();
}

void twopass::calcradio() {
    radios r(x1, y1, x2, y2, pixskala, maxschritt, pwelt->teilen != 0, pwelt->direktlicht != 0);
    r.verteile();
}

void twopass::calcray() {
    // The world's maxschritt only picks the tracer; the value passed on is the constructor's.
    if (pwelt->maxschritt != 0)
        pray.raytraceboxR(x1, y1, x2, y2, pixskala, maxschritt);
    else
        pray.raytracebox(x1, y1, x2, y2, pixskala);
}

void radios::anzeige() {
    zbuffer z(x1, y1, x2, y2, pixskala, maxschritt);
    std::cout << "Fertig der Radiosity-Anzeige\n";
}

void ray::radiosity(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2,
                    unsigned short s, unsigned short p) {
    radios r(x1, y1, x2, y2, s, p, pwelt->teilen != 0, pwelt->direktlicht != 0);
    r.verteile();
    // Set after the solve, so only the display runs under it; afterwards it is false whatever it
    // was before.
    zmodus = true;
    r.anzeige();
    zmodus = false;
}

void ray::calc2pass(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2,
                    unsigned short s, unsigned short p) {
    twopass t(x1, y1, x2, y2, s, p);
    t.twopasscalc();
    std::cout << "Ende 2Pass\n";
}
