// Procedural two-dimensional patterns over a surface's (u, v) plane.
#ifndef QUOLVE_GEOMETRY_MUSTER_H
#define QUOLVE_GEOMETRY_MUSTER_H

#include <cstdint>

#include "geometry/vect.h"

struct muster {
    float mischung;
    color tabelle[344];  // colours of the fractal kinds, entries 0..342
    bool ausfall[100] = {};  // drop-out bits, drawn only when zufall is set
    muster* naechst = nullptr;
    unsigned short nummer;
    unsigned short art;
    unsigned short maxiter;
    float sx;
    float sy;
    color farbe1;
    color farbe2;
    bool zufall;

    // Appends the new pattern behind prev; draws 100 numbers from rand() when dropout is set.
    muster(muster* prev, unsigned char number, unsigned short kind, bool dropout, float weight,
           float cellwidth, float cellheight, color first, color second);
    ~muster();  // frees the rest of the list
    muster(const muster&) = delete;
    muster& operator=(const muster&) = delete;

    // Blends the pattern colour at offset + point (x and y only) into *c.
    void getmust(color* c, vector offset, vector point) const;

    color karo(vector offset, vector point) const;
    color line(vector offset, vector point) const;
    color elips(vector offset, vector point) const;
    color apfel(vector offset, vector point) const;
    color julia(vector offset, vector point) const;
    color wolk(vector offset, vector point) const;
    unsigned short apfeli(float re, float im, unsigned short count) const;
    unsigned short juliai(float re, float im, unsigned short count) const;
    bool ausfrand(float a, float b) const;
};

// Helpers shared with the solid texture.

// trunc(t) as a 32-bit integer; values beyond the range saturate, NaN gives 0.
int32_t ganzteil(float t);
// t - trunc(t).
float bruchteil(float t);
// Reduces a drop-out product to an index into the 100 drop-out bits.
int ausfallindex(int32_t e);
// Draws the 100 drop-out bits from rand().
void ausfallziehen(bool* ausfall);
// c = min((1 - m) c + m P, 1) per channel, with P first clamped to at most 1.
void mischfarbe(color* c, color p, float m);

#endif
