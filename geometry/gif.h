// Palette images read from GIF files, used as colour, bump, sky and ground textures.
#ifndef QUOLVE_GEOMETRY_GIF_H
#define QUOLVE_GEOMETRY_GIF_H

#include <cstdio>

#include "geometry/vect.h"

struct texture {
    unsigned short breite = 0;
    unsigned short hoehe = 0;
    color palette[256];
    unsigned char* bildpunkte = nullptr;  // breite x hoehe palette indices, top row first
    float mischung = 0;
    unsigned short nummer = 0;
    texture* naechst = nullptr;

    texture() = default;
    ~texture();  // frees the pixels and the rest of the list
    texture(const texture&) = delete;
    texture& operator=(const texture&) = delete;

    // Palette colour at the flat position zeile x breite + spalte. A position outside the
    // image takes the nearest pixel inside it (row and column clamped), so lookups one step
    // beyond an edge read that edge. Needs a loaded image.
    const color& bildfarbe(long zeile, long spalte) const;
};

bool readtextinfo(texture* t, const char* name);
int ReadGIFImage(texture* t, const char* name);
unsigned short getWinWordFILE(FILE* f, char order);

// The decoder's string tables, shared by all loads (not re-entrant).
int testbits(int code);
void setpoint2(unsigned char* buf, int code);

#endif
