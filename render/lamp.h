// Point lamp and sun.
#ifndef QUOLVE_RENDER_LAMP_H
#define QUOLVE_RENDER_LAMP_H

#include <cstdint>

#include "geometry/vect.h"

class obj;

class lamp {
public:
    color farbe;         // clamped when built
    float staerke = 0;   // half-distance of the falloff; for the sun a plain factor
    vector ort;
    uint8_t typ = 2;     // 2 point lamp, 16 spotlight, 7 sun
    lamp* naechst = nullptr;

    lamp() = default;
    // Frees the rest of the list.
    ~lamp();
    lamp(const lamp&) = delete;
    lamp& operator=(const lamp&) = delete;

    // Light arriving at point P of object o (unit normal N) for a ray of direction D.
    color get_color(vector P, vector D, vector N, obj* o);
};

#endif
