// Spotlight: a lamp limited to a cone about its axis.
#ifndef QUOLVE_RENDER_SPOT_H
#define QUOLVE_RENDER_SPOT_H

#include "render/lamp.h"

class spot : public lamp {
public:
    vector achse;        // cone axis away from the light, not normalised
    float winkel = 0;    // half-angle in radians
    spot* snaechst = nullptr;

    spot() { typ = 16; }
    // Frees the rest of the spotlight list.
    ~spot();
    spot(const spot&) = delete;
    spot& operator=(const spot&) = delete;

    color get_color(vector P, vector D, vector N, obj* o);
};

#endif
