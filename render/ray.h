// STANDIN
#ifndef QUOLVE_RENDER_RAY_H
#define QUOLVE_RENDER_RAY_H

#include "geometry/vect.h"

#include <cstdint>

class world;

class ray {
public:
    uint32_t gespart = 0;
    uint32_t mehr = 0;
    bool zmodus = false;
    cbyte* pixcache = nullptr;
    unsigned short pixbreite = 0;
    unsigned short pixskala = 0;
    unsigned short maxschritt = 0;

    void showpoint(unsigned short x, unsigned short y, world* w, color* out);

    // Screen drivers and batch render (render/screen.cpp).
    void raytracebox(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2, unsigned short s);
    void raytraceboxR(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2, unsigned short s,
                      unsigned short p);
    void oray(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2);
    void getrcolor(unsigned short x, unsigned short y, unsigned short w, unsigned short s, cbyte* out);
    bool testcolors(cbyte c1, cbyte c2, cbyte c3, cbyte c4, cbyte c5);
    void raytracebuffer(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2, char* name);
};

extern ray pray;

#endif
