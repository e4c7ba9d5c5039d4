/*
 * Colours a point by concentric rings repeated in the cells of a lattice. gettext picks shells or
 * cylinders; ringfarbe turns the point into cell units, lets ausfrand blank out whole cells, then
 * compares squared distances from the cell centre with the ring radii. The textures form a list in
 * which each one owns the next.
 */
#include "geometry/text3d.h"

#include <cmath>

#include "geometry/muster.h"

texture3d::texture3d(texture3d* prev, unsigned short number, unsigned short kind,
                     unsigned short rings, bool dropout, float weight, float core, vector cell,
                     vector orientation, color first, color second)
    : zufall(dropout), nummer(number), art(kind), ringe(rings), mischung(weight), kern(core),
      zelle(cell), achse(orientation), farbe1(first.r, first.g, first.b),
      farbe2(second.r, second.g, second.b) {
    if (zufall) ausfallziehen(ausfall);
    // prev has to be the end of its list, since its naechst is overwritten.
    if (prev) prev->naechst = this;
}

texture3d::~texture3d() { delete naechst; }

bool texture3d::ausfrand(vector s) const {
    // Points of one cell share one drop-out bit: cell 1, 2, 3 gives 2 * 3 * 4 + 10 = 34. Unsigned
    // arithmetic lets large products wrap.
    uint32_t e = (static_cast<uint32_t>(ganzteil(s.x)) + 1u) * (static_cast<uint32_t>(ganzteil(s.y)) + 1u) *
                 (static_cast<uint32_t>(ganzteil(s.z)) + 1u) + 10u;
    return ausfall[ausfallindex(static_cast<int32_t>(e))];
}

color texture3d::ringfarbe(vector offset, vector point, bool kugel) const {
    vector s = offset + point;
    rotationVN(&s, achse);
    s.x = s.x / zelle.x;
    s.y = s.y / zelle.y;
    s.z = s.z / zelle.z;
    if (zufall && ausfrand(s)) return farbe2;
    float a = std::fabs(bruchteil(s.x)) - 0.5f;
    float b = std::fabs(bruchteil(s.y)) - 0.5f;
    float c = std::fabs(bruchteil(s.z)) - 0.5f;
    float r2 = kugel ? a * a + b * b + c * c : a * a + b * b;
    float step = 0.5f / ringe;
    // The count runs on the low byte taken as signed: 128 rings and more run no ring loop.
    int n = static_cast<signed char>(ringe & 0xff);
    float acc = 0;
    // Walks outward while n falls, so the colours alternate. With 4 rings the step is 0.125; a
    // distance of 0.2 stops at 0.25 with n = 3, which is farbe1.
    while (n > 1) {
        acc = acc + step;
        if (acc * acc > r2) return (n & 1) ? farbe1 : farbe2;
        n--;
    }
    float k = 0.5f - kern;
    return k * k > r2 ? farbe1 : farbe2;
}

color texture3d::sphere(vector offset, vector point) const { return ringfarbe(offset, point, true); }

color texture3d::cone(vector offset, vector point) const { return ringfarbe(offset, point, false); }

void texture3d::gettext(color* c, vector offset, vector point) const {
    color p;
    if (art == 0) {
        p = sphere(offset, point);
    } else if (art == 1) {
        p = cone(offset, point);
    } else {
        *c = farbe1;
        return;
    }
    mischfarbe(c, p, mischung);
}
