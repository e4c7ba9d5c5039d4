// The scene object, the primitive contract and the surface cover record.
#ifndef QUOLVE_GEOMETRY_OBJ_H
#define QUOLVE_GEOMETRY_OBJ_H

#include "geometry/vect.h"

class cover;
class patchtreelist;

// Ends the program with the memory message when p is null.
void allocerror(void* p);

// Abstract primitive. The slot order of the virtual operations is fixed.
class grobj {
public:
    virtual ~grobj() = default;
    // Applies the cover's texture, pattern and solid texture at the surface point p to *c.
    virtual void surfaceCol(color* c, vector p, cover* k) = 0;
    // Entry point and normal, exit point and normal of the ray O + t*D.
    virtual bool hit_object(vector O, vector D, bool transp, vector* H1, vector* N1, vector* H2,
                            vector* N2) = 0;
    // Writes the bounding box; answers whether it lies inside lo..hi, bounds included.
    virtual bool testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) = 0;
    // Characteristic point i, numbered from 1; false past the last one.
    virtual bool getpoints(vector* p, unsigned short i) = 0;
    virtual void createpatch(float minA, float e) = 0;
    virtual patchtreelist* getpatchlist() = 0;
    virtual color getpatchcolor(vector a, vector b, vector d) = 0;
};

#endif
