// Solid ring textures: shells or cylinders around the centre of every lattice cell.
#ifndef QUOLVE_GEOMETRY_TEXT3D_H
#define QUOLVE_GEOMETRY_TEXT3D_H

#include "geometry/vect.h"

struct texture3d {
    bool zufall;
    unsigned short nummer;
    unsigned short art;     // 0 shells, 1 cylinders, else plain farbe1
    unsigned short ringe;
    float mischung;
    float kern;             // the core radius is 0.5 - kern cell units
    vector zelle;
    vector achse;           // orientation, not normalised
    color farbe1;
    color farbe2;
    bool ausfall[100] = {}; // drop-out bits, drawn only when zufall is set
    texture3d* naechst = nullptr;

    // Appends the new texture behind prev; draws 100 numbers from rand() when dropout is set.
    texture3d(texture3d* prev, unsigned short number, unsigned short kind, unsigned short rings,
              bool dropout, float weight, float core, vector cell, vector orientation, color first,
              color second);
    ~texture3d();  // frees the rest of the list
    texture3d(const texture3d&) = delete;
    texture3d& operator=(const texture3d&) = delete;

    // Blends the solid texture colour at offset + point into *c.
    void gettext(color* c, vector offset, vector point) const;

    color sphere(vector offset, vector point) const;
    color cone(vector offset, vector point) const;
    bool ausfrand(vector s) const;

private:
    color ringfarbe(vector offset, vector point, bool kugel) const;
};

#endif
