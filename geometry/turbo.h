// Turbulence: lattice value noise with a quadratic ease curve, summed over octaves.
#ifndef QUOLVE_GEOMETRY_TURBO_H
#define QUOLVE_GEOMETRY_TURBO_H

#include <cstdint>

#include "geometry/vect.h"

class turbo {
public:
    uint8_t art = 0;        // 0 none, 1 displace, 2 blend weights, 3 both
    bool gradient = false;  // vector turbulence from the noise gradient
    float skala = 0;
    uint8_t oktaven = 0;
    float tabelle[512];

    // Seeds the process-wide generator with 888 and draws the 512 lattice values.
    turbo();

    float noise_1(vector p) const;
    void noise_3(vector p, vector* out) const;
    void dnoise_3(vector p, vector* out) const;
    float getgturbo(vector p) const;
    vector getturbo(vector p) const;
};

#endif
