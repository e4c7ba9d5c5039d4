// Two-pass render: the radiosity solution first, then the ray-traced picture that reads it.
#ifndef QUOLVE_RADIOSITY_TWOPASS_H
#define QUOLVE_RADIOSITY_TWOPASS_H

#include <cstdint>

class twopass {
public:
    uint16_t x1, y1, x2, y2;
    uint16_t pixskala;
    uint16_t maxschritt;

    twopass(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t pixskala,
            uint16_t maxschritt);

    void twopasscalc();
    // Solves without showing anything; the solution stays in the meshes.
    void calcradio();
    void calcray();
};

#endif
