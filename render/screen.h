// Screen drivers and batch render: the drivers are members of ray (render/ray.h);
// this header holds what the raw image writers share.
#ifndef QUOLVE_RENDER_SCREEN_H
#define QUOLVE_RENDER_SCREEN_H

#include <cstdio>

// Writes the 8-byte header of a raw image file: x1, y1, x2, y2, each 16 bits little-endian.
void writeqvheader(FILE* f, unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2);

#endif
