// Height-field builder: a grid of heights over a flat quadrilateral, turned into triangle objects.
#ifndef QUOLVE_GEOMETRY_YBUFFER_H
#define QUOLVE_GEOMETRY_YBUFFER_H

#include "geometry/obj.h"
#include "geometry/vect.h"

// What one triangle object costs at most: the object and its polygon as the allocator's small
// blocks would hold them (their records in halde take no more), and its share of the octree and
// the search index.
extern const unsigned long long DREIECKBYTES;

// Creates one triangle object of the material m (eleven values) and links it into the scene as a
// single entry of the role letter zeichen would be: the first object of a scene becomes the head
// and a main object, 'N' a main object behind *letzteshaupt, any other letter a partner of
// *letzteshaupt acting as an unbounded plane. *schwanz is the caller's memory of the partner it
// appended last (null at first); it spares walking a long chain for every triangle.
obj* neuesdreieck(obj** liste, obj** letzteshaupt, obj** letztespartner, obj** schwanz,
                  const float* m, cover* c, char zeichen);
// The next n triangle objects are made in a row: their records take one block (geometry/halde.h).
void dreiecksvorrat(unsigned long long n);

class ybuffer {
public:
    vector ecken[4];  // P0..P3; the grid spans P1 - P0 and P3 - P0
    vector normale;   // the direction in which heights lift the surface
    unsigned short nx;  // grid points along P0 -> P1
    unsigned short ny;  // grid points along P0 -> P3
    float* hoehen;      // nx * ny heights, row by row; the caller frees it with delete[]
    obj** liste;
    obj** letzteshaupt;
    obj** letztespartner;
    cover* oberflaeche;
    float material[11];
    char zeichen;

    // ecken holds the twelve corner coordinates. Ends the program when they form no plane.
    ybuffer(float* ecken, unsigned short nx, unsigned short ny, obj** liste, obj** letzteshaupt,
            obj** letztespartner, cover* oberflaeche, float m1, float m2, float m3, float m4,
            float m5, float m6, float m7, float m8, float m9, float m10, float m11, char zeichen);
    ybuffer(const ybuffer&) = delete;
    ybuffer& operator=(const ybuffer&) = delete;

    // Two triangles per grid cell, rows outer, each cut along the diagonal of smaller height sum.
    void maketri();
    obj* genobj();

private:
    obj* schwanz = nullptr;
};

#endif
