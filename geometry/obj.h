// The scene object, the primitive contract and the surface cover record.
#ifndef QUOLVE_GEOMETRY_OBJ_H
#define QUOLVE_GEOMETRY_OBJ_H

#include <cstdint>

#include "geometry/halde.h"
#include "geometry/turbo.h"
#include "geometry/vect.h"

class cover;
class patchtreelist;
class texture;
class muster;
class texture3d;
class wave;

// Ends the program with the memory message when p is null.
void allocerror(void* p);
// The memory message and status 1, before allocating, when anzahl elements of groesse bytes each,
// in that many blocks, are more than the machine holds.
void speicherpruefen(unsigned long long anzahl, unsigned long long groesse, unsigned bloecke = 1);

// The most that one scene object adds to the octree and to the search index over it, at the peak
// of their build and with the views that searches add later (about 200 bytes measured on large
// meshes).
constexpr unsigned long long SUCHANTEIL = 256;

// Frees a list from erster on along the member link, in a loop: a height field makes lists far
// deeper than the stack allows. Each element is cut off first so that its destructor stops there.
template <class T>
void loescheliste(T* erster, T* T::*link) {
    while (erster != nullptr) {
        T* n = erster->*link;
        erster->*link = nullptr;
        delete erster;
        erster = n;
    }
}

// Abstract primitive. The slot order of the virtual operations is fixed.
class grobj {
public:
    virtual ~grobj() = default;
    // Applies the cover's texture, pattern and solid texture at the surface point p to *c.
    virtual void surfaceCol(color* c, vector p, cover* k) = 0;
    // Entry point and normal, exit point and normal of the ray O + t*D; N2 may be null where
    // the exit's normal is not wanted (the nearest-hit test of an object without partners).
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

// Surface description of a main object; owned by the world's cover list.
class cover {
public:
    cover* naechst = nullptr;
    texture* textur = nullptr;
    texture* relieftextur = nullptr;
    muster* farbmuster = nullptr;
    muster* reliefmuster = nullptr;
    texture3d* textur3d = nullptr;
    wave* wellen = nullptr;
    int nummer = 0;  // 1, 2, 3, ... in file order
    turbo turbulenz;
    vector versatz;  // pattern offset
    float uanf = 0;  // texture window
    float vanf = 0;
    float uend = 0;
    float vend = 0;

    cover() = default;
    // Frees the rest of the list, nothing it points to.
    ~cover();
    cover(const cover&) = delete;
    cover& operator=(const cover&) = delete;
};

// One scene object: material, own colour, primitive, cover and partner chain.
// Allocated through halde: a mesh makes one per triangle.
class obj : public haldensatz {
public:
    float lokal;
    float reflexion;
    float transmission;
    float diffus;
    float glanz;
    float glanzexp;
    float brechzahl;
    float eigenstrahlung;
    obj* naechst = nullptr;
    obj* partner = nullptr;  // first partner, or for a partner the next one
    color farbe;
    uint8_t typ;
    uint8_t rolle;  // 0 main, 1 clip or subtract, 2 intersect
    bool durchsichtig;
    cover* oberflaeche;  // not owned
    grobj* geometrie;    // owned

    // Links itself behind prev (when given) and creates the primitive of type code typ.
    obj(obj* prev, float r, float g, float b, float e, float l, float rf, float t, float kd,
        float ks, float n, float ri, cover* c, unsigned char typ, unsigned char rolle);
    // Frees the primitive, the partner chain and the rest of the list.
    ~obj();
    obj(const obj&) = delete;
    obj& operator=(const obj&) = delete;

    void sobj(obj* o);
    void surfaceCol(color* c, vector p);
    void musterCol(color* c, vector p);
    void calc_wave(vector* v, vector p, vector n);
    void surfaceColRadio(color* out, vector a, vector b, vector d);
    void createpatches();
};
// Objects come from halde's blocks, which align their records to AUSRICHTUNG only.
static_assert(alignof(obj) <= halde::AUSRICHTUNG, "obj needs more alignment than halde gives");

#endif
