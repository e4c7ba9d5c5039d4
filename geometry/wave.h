// Circular ripples that tilt reflected and refracted ray directions.
#ifndef QUOLVE_GEOMETRY_WAVE_H
#define QUOLVE_GEOMETRY_WAVE_H

#include <cstdint>

#include "geometry/vect.h"

class welle {
public:
    welle* naechst = nullptr;
    vector mitte;
    float frequenz;   // tilt follows sin(distance * frequenz)
    float amplitude;
    float radius;     // damping radius
    float teiler;     // divides the tilt when at least 1e-5

    welle(vector c, float f, float a, float r, float t)
        : mitte(c), frequenz(f), amplitude(a), radius(r), teiler(t) {}
    ~welle();
    welle(const welle&) = delete;
    welle& operator=(const welle&) = delete;
};

class wave {
public:
    uint8_t nummer;
    wave* naechst = nullptr;
    welle* erste = nullptr;
    welle* letzte = nullptr;

    explicit wave(uint8_t n) : nummer(n) {}
    // Frees the rest of the wave list, then the own ripples.
    ~wave();
    wave(const wave&) = delete;
    wave& operator=(const wave&) = delete;

    void setwave(vector c, float frequenz, float amplitude, float radius, float teiler);
    // Tilts *v at the surface point p by every ripple in list order.
    void getnorm(vector* v, vector p) const;
};

#endif
