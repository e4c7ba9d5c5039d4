// Colour of rays that leave the scene: fog, zenith gradient, ground and sky dome.
#include <cmath>

#include "geometry/gif.h"
#include "geometry/muster.h"
#include "render/ray.h"
#include "scene/world.h"

namespace {

// One background layer as the world holds it.
struct Schicht {
    texture* tex;
    muster* must;
    const turbo* t;
    vector versatz;
    double wk, wg;  // weights of the zenith factor and the turbulence in the blend weight
};

// Turbulence weight at Q, stored into the shared texture or pattern record.
float turbogewicht(const Schicht& s, vector Q, float k) {
    vector m = Q + s.versatz + s.t->getturbo(Q * s.t->skala);
    float g = s.t->getgturbo(m);
    return static_cast<float>(s.wk * k + s.wg * g);
}

}  // namespace

void ray::bckgrnd(color* out, color c, vector D) {
    world* w = pwelt;
    if (w->nebel > 0.0001) {
        *out = color(0.9f, 0.9f, 0.9f);
        return;
    }
    vector d = D;
    rotationVZ(&d, w->blick);
    float y = d.y < -1 ? -1 : (d.y > 1 ? 1 : d.y);
    float a = static_cast<float>(std::acos(static_cast<double>(y)));
    float k = std::fabs(a) <= 0.00001 ? 1.5707964f : static_cast<float>(1.5707963267948966 / a);
    *out = color(c.r * w->ambient.r + k * c.r, c.g * w->ambient.g + k * c.g,
                 c.b * w->ambient.b + k * c.b);

    vector O(0, 0, 0), H1, N1, H2, N2, Q;
    const Schicht* s = nullptr;
    Schicht boden{w->bodentex, w->bodenmuster, &w->bodenturbo, w->bodenversatz, 0.3, 0.7};
    Schicht himmel{w->himmeltex, w->himmelmuster, &w->himmelturbo, w->himmelversatz, 0.5, 0.5};
    vector R;
    if (w->bodenan && w->boden.hit_object(O, d, false, &H1, &N1, &H2, &N2)) {
        s = &boden;
        R = w->boden.punkt[1];
    } else if (w->himmelan && w->himmelkugel.hit_object(O, d, false, &H1, &N1, &H2, &N2)) {
        s = &himmel;
        R = vector(-10, 0, 0);
    }
    if (s == nullptr) return;
    Q = H1 + w->kamera;
    const turbo& t = *s->t;
    if (t.art == 1 || t.art == 3) Q = Q + t.getturbo((R - Q) * t.skala);
    bool gewichtet = t.art == 2 || t.art == 3;

    texture* tex = s->tex;
    if (tex != nullptr) {
        Q = unit(Q);
        // An image that never loaded has no pixel to show.
        if (tex->bildpunkte != nullptr && tex->breite != 0 && tex->hoehe != 0) {
            double sx = 0.5 * tex->breite * (Q.x + 1.0f) + 0.5;
            double sy = 0.5 * tex->hoehe * (Q.y + 1.0f) + 0.5;
            // An infinite camera position leaves Q not a number, which has no integer part:
            // read column 0 and the top row then.
            long spalte = sx == sx ? static_cast<long>(sx) : 0;
            long zeile = sy == sy ? tex->hoehe - static_cast<long>(sy) - 1 : 0;
            // Q.x or Q.y near 1 lands one step past the right or top edge: take the edge.
            if (spalte >= tex->breite) spalte = tex->breite - 1;
            if (zeile < 0) zeile = 0;
            if (gewichtet) tex->mischung = turbogewicht(*s, Q, k);
            mischfarbe(out, tex->bildfarbe(zeile, spalte), tex->mischung);
        }
    }
    if (s->must != nullptr) {
        if (gewichtet) s->must->mischung = turbogewicht(*s, Q, k);
        s->must->getmust(out, s->versatz, Q);
    }
}
