#include "geometry/texmap.h"

#include <cmath>
#include <cstdint>

#include "geometry/gif.h"
#include "geometry/muster.h"
#include "geometry/text3d.h"

static const double PI = 3.14159265358979323846;

float winkel(float a, float b) {
    // The ratio is a float, its arc tangent the double one.
    double t = std::atan(static_cast<double>(std::fabs(b / a)));
    if (a > 0 && b > 0) return static_cast<float>(t);
    if (a < 0 && b > 0) return static_cast<float>(PI - t);
    if (a < 0 && b < 0) return static_cast<float>(PI + t);
    if (a > 0 && b < 0) return static_cast<float>(static_cast<double>(ZWEIPI) - t);
    return 0;
}

float winkelkoord(float a, float b, float offset, float k) {
    if (k == 0) return 0;
    float w = winkel(a, b) + offset;
    if (w > ZWEIPI) w -= ZWEIPI;
    return (w * k) / (k * ZWEIPI);
}

vector eigenlage(vector m, vector w, vector p, const turbo& t) {
    vector d = verschoben(t, m - p, m - p);
    rotation(&d, vector(0, 0, 0), w);
    return d;
}

// while (i > n) i -= n, without the loop.
static uint16_t kachel(uint16_t i, unsigned n) {
    return i > n ? static_cast<uint16_t>((i - 1u) % n + 1u) : i;
}

// Pixel colour of t at (u, v). Positions outside the image take the nearest pixel inside it,
// row and column each clamped; inside, column 0 reads the last pixel of the row before.
static const color& texel(const texture* t, float u, float v, const cover* k, Bildzugriff z) {
    long w = t->breite, h = t->hoehe;
    uint16_t ix, iy;
    if (z.fenster) {
        float fu = k->uanf + (k->uend - k->uanf) * u;
        float fv = k->vanf + (k->vend - k->vanf) * v;
        ix = static_cast<uint16_t>(f2w(std::fabs(static_cast<float>(w) * fu)));
        iy = static_cast<uint16_t>(f2w(std::fabs(static_cast<float>(h) * fv)));
    } else {
        ix = static_cast<uint16_t>(ganzteil(u * static_cast<float>(w)));
        iy = static_cast<uint16_t>(ganzteil(v * static_cast<float>(h)));
    }
    if (z.kacheln) {
        ix = kachel(ix, static_cast<unsigned>(w));
        iy = kachel(iy, static_cast<unsigned>(h));
    }
    // Signed rows: an untiled v above 1 lies beyond the top edge, not somewhere below it.
    long zeile = z.vonoben ? iy - 1L : h - iy - 1L;
    long spalte = ix - 1L;
    // A column past the row end would run on into the next row: keep it at the edge.
    if (spalte >= w) spalte = w - 1;
    if (zeile < 0 || zeile >= h) {
        zeile = zeile < 0 ? 0 : h - 1;
        if (spalte < 0) spalte = 0;
    }
    return t->bildfarbe(zeile, spalte);
}

void abbilden(color* c, const cover* k, float u, float v, vector rel, Bildzugriff z) {
    const turbo& tu = k->turbulenz;
    bool gewichtet = tu.art == 2 || tu.art == 3;
    float g = 0;
    if (gewichtet && flaechig(k)) g = tu.getgturbo(rel * tu.skala);
    texture* t = k->textur;
    // An image without pixels has nothing to show (and nothing to tile by).
    if (t != nullptr && t->bildpunkte != nullptr && t->breite != 0 && t->hoehe != 0) {
        const color& p = texel(t, u, v, k, z);
        if (gewichtet) t->mischung = g;
        mischfarbe(c, p, t->mischung);
    }
    if (muster* m = k->farbmuster) {
        if (gewichtet) m->mischung = g;
        m->getmust(c, k->versatz, vector(u, v, 0));
    }
    if (k->textur3d != nullptr) k->textur3d->gettext(c, k->versatz, rel);
}
