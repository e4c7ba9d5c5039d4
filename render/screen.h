// Screen drivers and batch render: the drivers are members of ray (render/ray.h);
// this header holds what the raw image writers share and the hook that ends a render.
#ifndef QUOLVE_RENDER_SCREEN_H
#define QUOLVE_RENDER_SCREEN_H

#include <csignal>
#include <cstdio>

// Writes the 8-byte header of a raw image file: x1, y1, x2, y2, each 16 bits little-endian.
void writeqvheader(FILE* f, unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2);

// Ending a render from outside. A signal handler may only record the signal here; the long loops
// of the renderers (rows, blocks, pixels of an object, radiosity shots and gathering) look at it
// through abbruchpunkt and then call beende, which the front end sets to its shut-down and which
// never returns. Without beende (batch mode, tests) nothing happens.
inline volatile std::sig_atomic_t abbruch = 0;
inline void (*beende)() = nullptr;
inline void abbruchpunkt() {
    if (abbruch != 0 && beende != nullptr) beende();
}

#endif
