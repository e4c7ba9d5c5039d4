#include "render/zbuffer.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>

#include "frontend/quolve.h"
#include "geometry/obj.h"
#include "geometry/tree.h"
#include "render/ray.h"
#include "render/screen.h"
#include "scene/world.h"

void ray::rayzbuffer(unsigned short, unsigned short, unsigned short, unsigned short, unsigned short,
                     unsigned short p) {
    const world* w = pwelt;
    zmodus = true;
    {
        zbuffer z(static_cast<unsigned short>(w->x1), static_cast<unsigned short>(w->y1),
                  static_cast<unsigned short>(w->x2), static_cast<unsigned short>(w->y2),
                  static_cast<unsigned short>(w->pixskala), p);
        std::cout << "Fertig ray::rayzbuffer\n";
    }
    zmodus = false;
}

zbuffer::zbuffer(unsigned short ax1, unsigned short ay1, unsigned short ax2, unsigned short ay2,
                 unsigned short s, unsigned short p)
    : breite(static_cast<unsigned short>(ax2 - ax1)),
      hoehe(static_cast<unsigned short>(ay2 - ay1)),
      pixskala(s),
      maxschritt(p),
      x1(0),
      x2(0),
      y1(0),
      y2(0),
      tiefenpuffer(nullptr),
      farbpuffer(nullptr) {
    ecke[0] = vector(-0.5f, -0.5f, 0);
    ecke[1] = vector(0.5f, -0.5f, 0);
    ecke[2] = vector(0.5f, 0.5f, 0);
    auge = vector(0, 0, -1);
    // An empty or inverted rectangle has no grid: its 16-bit difference would wrap to a huge one.
    if (ax2 <= ax1 || ay2 <= ay1) return;

    const size_t n = (static_cast<size_t>(breite) + 1) * (static_cast<size_t>(hoehe) + 1);
    speicherpruefen(n, sizeof(float) + sizeof(cbyte), 2);
    tiefenpuffer = new (std::nothrow) float[n];
    allocerror(tiefenpuffer);
    farbpuffer = new (std::nothrow) cbyte[n];
    allocerror(farbpuffer);
    std::fill(tiefenpuffer, tiefenpuffer + n, 0.0f);

    normale = unit(cross(ecke[2] - ecke[0], ecke[1] - ecke[0]));
    kammove(&auge);
    kammove(&ecke[0]);
    polyrot(&ecke[0]);
    rotationVN(&normale, pwelt->blick);

    const uint8_t m = pwelt->methode;
    if (m != 0 && m != 3) {
        calc_background();
        std::fill(tiefenpuffer, tiefenpuffer + n, 0.0f);
    }
    ray(ptree);
}

zbuffer::~zbuffer() {
    delete[] farbpuffer;
    delete[] tiefenpuffer;
}

void zbuffer::kammove(vector* v) { *v = *v + (pwelt->kamera + vector(0, 0, 1)); }

void zbuffer::polyrot(vector* v) {
    vector d = *v - auge;
    float L = abs(d);
    vector r = unit(d);
    rotationVN(&r, pwelt->blick);
    *v = auge + L * r;
}

vector zbuffer::tf(vector q) {
    vector d = q - ecke[0];
    float L = abs(d);
    vector r = unit(d);
    rotationVZ(&r, pwelt->blick);
    return L * r;
}

void zbuffer::sortmin(vector v) {
    if (v.x < min.x) min.x = v.x;
    if (v.y < min.y) min.y = v.y;
    if (v.x > max.x) max.x = v.x;
    if (v.y > max.y) max.y = v.y;
}

void zbuffer::ray(tree* t) {
    if (t == nullptr) return;
    for (obj* o = t->objekte; o != nullptr; o = o->naechst) anzeigen(o);
    for (tree* k : t->kinder)
        if (k != nullptr) ray(k);
}

// The truncated left or bottom edge of a box, at least 0. The edge never exceeds 0.99 of the
// grid, because min starts at 1.
static int untere_kante(float f) { return f > 0 ? static_cast<int>(f) : 0; }

// The truncated right or top edge, at most grenze; never below 0.01 of the grid, max starting at
// 0. Far projections (a point almost in the eye's plane) are cut before they reach int.
static int obere_kante(float f, int grenze) { return f < static_cast<float>(grenze) ? static_cast<int>(f) : grenze; }

// Whether the object lies wholly behind the plane of the eye (normal n pointing backwards), so
// that no ray of the view can meet it. Its box bounds its partners' cuts too. Hits are rounded
// relative to the coordinates, so a box that merely touches the plane does not count. A cylinder
// or cone is left in: its surface runs on without end, and rays meet it ahead of the eye even
// where its clipped part lies behind.
static bool hinterdemauge(obj* o, vector auge, vector n) {
    if (o->typ == 9) return false;
    vector lo, hi;
    o->geometrie->testgrobj(&lo, &hi, vector(0, 0, 0), vector(0, 0, 0));
    for (int k = 0; k < 8; k++) {
        vector c((k & 1) != 0 ? hi.x : lo.x, (k & 2) != 0 ? hi.y : lo.y, (k & 4) != 0 ? hi.z : lo.z);
        if (!(dot(c - auge, n) > 1e-4f * (abs(auge) + abs(c - auge)))) return false;
    }
    return true;
}

void zbuffer::anzeigen(obj* o) {
    if (o == nullptr || hinterdemauge(o, auge, normale)) return;
    min = vector(1, 1, 1);
    max = vector(0, 0, 0);
    vector P;
    bool hinten = false;
    for (unsigned short i = 1; i != 0 && o->geometrie->getpoints(&P, i); ++i) {
        // Where the line from P to the eye meets the screen plane. A point behind the eye plane
        // would come out mirrored through the eye: an object across that plane may then cover any
        // part of the view.
        hinten = hinten || dot(P - auge, normale) >= 0;
        vector d = unit(auge - P);
        float den = dot(normale, d);
        float t = std::fabs(den) <= 1e-10 ? 0.0f : dot(ecke[0] - P, normale) / den;
        sortmin(tf(P + t * d));
    }
    x1 = untere_kante(breite * (min.x - 0.01f));
    y1 = untere_kante(hoehe * (min.y - 0.01f));
    x2 = obere_kante(breite * (max.x + 0.01f), breite);
    y2 = obere_kante(hoehe * (max.y + 0.01f), hoehe);
    if (hinten) {
        x1 = y1 = 0;
        x2 = breite;
        y2 = hoehe;
    }
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) zray(o, x, y);
}

vector zbuffer::richtung(int x, int y) const {
    vector d = unit(vector(static_cast<float>(x) / static_cast<float>(breite) - 0.5f,
                           static_cast<float>(y) / static_cast<float>(hoehe) - 0.5f, 1));
    rotationVN(&d, pwelt->blick);
    return d;
}

size_t zbuffer::index(int x, int y) const {
    return static_cast<size_t>(y) * (static_cast<size_t>(breite) + 1) + static_cast<size_t>(x);
}

void zbuffer::setze(int x, int y, cbyte c) {
    farbpuffer[index(x, y)] = c;
    writecxy(static_cast<unsigned short>(x), static_cast<unsigned short>(hoehe - y), pixskala, c);
}

void zbuffer::hintergrund(int x, int y, vector D) {
    abbruchpunkt();
    color c;
    pray.bckgrnd(&c, pwelt->hintergrund, D);
    setze(x, y, cbyte(c));
}

void zbuffer::zray(obj* o, int x, int y) {
    abbruchpunkt();
    const vector D = richtung(x, y);
    const uint8_t m = pwelt->methode;
    const bool flach = m == 0 || m == 3;  // "ZB" and "RD": no lighting
    color col(1, 1, 1);
    vector P, N;
    float dist;
    float& tiefe = tiefenpuffer[index(x, y)];
    if (flach) {
        if (!pray.hit(o, auge, D, &P, &N)) {
            if (tiefe == 0) hintergrund(x, y, D);
            return;
        }
        dist = distanz(P, auge);
    } else {
        pray.zobjekt = o;
        dist = pray.raytrace(auge, D, 0, &col);
    }
    if (dist <= 0) return;
    // On equal depth the object drawn first keeps the pixel.
    if (tiefe != 0 && !(tiefe > dist)) return;
    tiefe = dist;
    if (m == 0)
        o->surfaceCol(&col, P);
    else if (m == 3)
        o->surfaceColRadio(&col, auge, P, D);
    setze(x, y, cbyte(col));
}

void zbuffer::calc_background() {
    if (maxschritt != 0) {
        ozray(0, 0, static_cast<unsigned short>(breite - 1), static_cast<unsigned short>(hoehe - 1));
        return;
    }
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x)
            if (tiefenpuffer[index(x, y)] == 0) hintergrund(x, y, richtung(x, y));
}

void zbuffer::getrcolor(cbyte* out, unsigned short x, unsigned short y) {
    float& tiefe = tiefenpuffer[index(x, y)];
    if (tiefe == 0) {
        tiefe = 1.0f;  // sample computed
        hintergrund(x, y, richtung(x, y));
    }
    *out = farbpuffer[index(x, y)];
}

static bool gleich(cbyte a, cbyte b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

void zbuffer::ozray(unsigned short xa, unsigned short ya, unsigned short xb, unsigned short yb) {
    cbyte c1, c2, c3, c4;
    getrcolor(&c1, xa, ya);
    getrcolor(&c2, xb, ya);
    getrcolor(&c3, xa, yb);
    getrcolor(&c4, xb, yb);
    const int dx = xb - xa, dy = yb - ya;
    if (dx <= 1 && dy <= 1) return;
    const unsigned short mx = static_cast<unsigned short>((xa + xb) / 2);
    const unsigned short my = static_cast<unsigned short>((ya + yb) / 2);
    if ((dx > maxschritt && dy > maxschritt) || !(gleich(c1, c2) && gleich(c1, c3) && gleich(c1, c4))) {
        ozray(xa, my, mx, yb);
        ozray(mx, ya, xb, my);
        ozray(mx, my, xb, yb);
        ozray(xa, ya, mx, my);
        return;
    }
    writecboxxy(xa, static_cast<unsigned short>(hoehe - yb), static_cast<unsigned short>(dx + 1),
                static_cast<unsigned short>(dy + 1), pixskala, c1);
}
