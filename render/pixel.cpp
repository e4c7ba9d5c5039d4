// Primary rays: camera ray, anti-aliasing, fog and depth of field.
#include <cmath>
#include <cstdlib>

#include "render/ray.h"
#include "scene/world.h"

// Turns a pixel into a camera ray and its colour, then blurs it by distance. showpoint has showp
// trace the pixel, showp builds the direction in view space and has position move it into the
// world, and the distance showp returns goes to getfuzzy, which sizes the blur. The same distance
// drives the fog, so it is settled before either step.
void ray::position(vector* dir, vector* origin, world* w) {
    *origin = *origin + w->kamera;
    rotationVN(dir, w->blick);
}

float ray::showp(unsigned short x, unsigned short y, world* w, unsigned char sub, color* out) {
    vector O(0, 0, 0);
    // Flips the row: y = 0 becomes hoehe and so gets the largest vertical component, +0.5 *
    // sichty.
    unsigned short hy = static_cast<unsigned short>(w->hoehe - y);
    vector d((float(x) / float(w->breite) - 0.5f) * w->sichtx,
             (float(hy) / float(w->hoehe) - 0.5f) * w->sichty, 1);
    position(&d, &O, w);
    float dist;
    if ((w->abtastung == 'R' || w->abtastung == 'G') && sub != 0) {
        static const float versatz[5][2] = {
            {-0.4f, 0.4f}, {-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}, {0, 0}};
        color summe;
        float dsumme = 0;
        for (const float* v : versatz) {
            float ox = v[0], oy = v[1];
            if (w->abtastung == 'R') {
                // Two draws per sample, x first: jittered pictures depend on this order.
                int r1 = rand();
                ox = static_cast<float>(ox + (r1 * (1.0 / 2147483648.0) - 0.5) * 0.2);
                int r2 = rand();
                oy = static_cast<float>(oy + (r2 * (1.0 / 2147483648.0) - 0.5) * 0.2);
            }
            vector r = unit(d + vector(ox / float(w->breite), oy / float(w->hoehe), 0));
            color c;
            dsumme += raytrace(O, r, 0, &c);
            summe = summe + c;
        }
        *out = color(summe.r / 5, summe.g / 5, summe.b / 5);
        // A sample that meets nothing counts as distance 0, so at an outline the mean is nearer
        // than the object hit.
        dist = dsumme / 5;
    } else {
        dist = raytrace(O, unit(d), 0, out);
    }
    if (w->nebel > 0.0001) {
        // A distance of 5 with nebel 20 adds 0.25 to each channel; background, at distance 0, gets
        // no fog.
        float k = dist / w->nebel;
        float* kanal[3] = {&out->r, &out->g, &out->b};
        for (float* c : kanal) *c = *c + k < 1 ? *c + k : 1;
    }
    return dist;
}

int ray::getfuzzy(int blende, int entf, float d) {
    float c = std::fabs(float(entf) - d);
    if (c < 0.1) return 0;
    int e;
    switch (blende) {
    case 4: e = 1; break;
    case 8: e = 3; break;
    case 16: e = 5; break;
    default: return 0;
    }
    float f = entf <= 1 ? 0.1f : (entf <= 3 ? 0.2f : (entf <= 10 ? 1.0f : 2.0f));
    // Steps are a fifth of e * f wide. With blende 8, entf 5 and d 6.5, c is 1.5 and g 0.6, so the
    // result is 2.
    float g = static_cast<float>(0.2 * e * f);
    float g2 = 2 * g, g3 = 3 * g, g4 = 4 * g;
    if (c <= g) return 0;
    if (c <= g2) return 1;
    if (c <= g3) return 2;
    if (c <= g4) return 3;
    if (c <= e * f) return 4;
    return 5;
}

void ray::showpoint(unsigned short x, unsigned short y, world* w, color* out) {
    float d = showp(x, y, w, 1, out);
    if (w->blende == 0) return;
    int n = getfuzzy(w->blende, w->entf, d);
    if (n <= 0) return;
    color summe;
    int anzahl = 0;
    for (int j = 0; j <= n; j++) {
        for (int k = 0; k <= n; k++) {
            if (j == 0 && k == 0) continue;
            // Beyond the picture the pixel's own column or row stands in.
            int spalte = x + k > w->breite ? x : x + k;
            int zeile = y + j > w->hoehe ? y : y + j;
            color cn;
            // With sub 0 a neighbour costs one ray and draws no random numbers.
            float dn = showp(static_cast<unsigned short>(spalte),
                             static_cast<unsigned short>(zeile), w, 0, &cn);
            // Sharp neighbours are left out, so a focused object does not bleed into the blur
            // around it; if all are sharp, the pixel keeps its own colour.
            if (getfuzzy(w->blende, w->entf, dn) != 0) {
                summe = summe + cn;
                anzahl++;
            }
        }
    }
    if (anzahl > 0) *out = color(summe.r / anzahl, summe.g / anzahl, summe.b / anzahl);
}
