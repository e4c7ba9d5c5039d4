// The ray tracer: nearest-hit search, constructive intersection, recursive tracer, background
// and primary rays. One instance, pray.
#ifndef QUOLVE_RENDER_RAY_H
#define QUOLVE_RENDER_RAY_H

#include <cmath>
#include <cstdint>

#include "geometry/vect.h"

class obj;
class patchtree;
class tree;
class world;

// |X - S| where a squared length of at most 0.00001 counts as 0.
inline float distanz(vector X, vector S) {
    vector d = X - S;
    float s = d.x * d.x + d.y * d.y + d.z * d.z;
    return s <= 0.00001 ? 0.0f : std::sqrt(s);
}

class ray {
public:
    uint32_t gespart;     // object tests saved by missed node spheres
    uint32_t mehr;        // octree nodes visited
    obj* zobjekt;         // the z-buffer's object at the current pixel
    bool zmodus = false;  // depth-0 rays test zobjekt alone
    cbyte* pixcache;      // adaptive driver's samples, owned by that driver
    uint16_t pixbreite;
    uint16_t pixskala;
    uint16_t maxschritt;

    // Nearest object below node t (callers pass ptree); null when none, and then P, N and dist
    // keep their values. Asks the index of ptree first, and walks the octree (baumlauf) where
    // it declines. Not reentrant.
    obj* show_trace(tree* t, vector S, vector D, vector* P, vector* N, float* dist);
    // The same answer and counts by the octree walk alone, without the index: the reference
    // the index is held to. Not reentrant.
    obj* baumlauf(tree* t, vector S, vector D, vector* P, vector* N, float* dist);
    // Whether o is the first object from S along D, as show_trace(ptree, ...) answers: o when
    // it is. Otherwise, for a polygon o, show_trace's answer with P, N and dist, or o where
    // that is null; for any other o, another object or null (P, N and dist undefined). A
    // polygon that is klein (small beside the ray's way, as a mesh's triangles are) is tested
    // first, so that nothing beyond it is searched; another polygon only when the ray meets
    // another object, which for a floor is seldom.
    obj* vorn(vector S, vector D, obj* o, vector* P, vector* N, float* dist, bool klein = false);
    // Adds to gespart and mehr what a search from S along D would, without testing an object.
    void suchzaehlen(vector S, vector D);
    // Whether searches count gespart and mehr now (else suchzaehlen can be left out).
    bool zaehlt() const;
    // Visible entry of o after its partner chain; P and N untouched on false.
    bool hit(obj* o, vector S, vector D, vector* P, vector* N);
    // X lies strictly on the side of polygon partner p's plane that its normal points to.
    bool testebene(obj* p, vector X);
    // Moves the entry through the subtraction partners of kette except ausser; true when the
    // object is cut away along the ray. Not reentrant (it keeps its work in file-scope buffers).
    bool durchgang(obj* kette, obj* ausser, vector S, vector D, float grenze, vector* P,
                   vector* N);
    // Presence test of the intersection partners.
    void durchgangD(obj* kette, vector S, vector D, bool* weg, bool* erledigt);

    // Colour of the ray into *out; the distance of the visible point, 0 when none, -1 when the
    // z-buffer's object is missed at depth 0 (out then unwritten).
    float raytrace(vector S, vector D, unsigned short depth, color* out);
    void local_color(obj* o, vector S, vector D, vector N, vector P, color* out);
    void ref_vector(obj* o, vector P, vector N, vector D, vector* R);
    // False under total internal reflection: there is no refracted direction, *T untouched.
    bool trans_vector(obj* o, vector P, vector N, vector D, vector* T);
    void Combine(color* out, color* cl, float wl, color* cr, float wr, color* ct, float wt);
    // Gloss that the radiosity elements send to point P of o (unit normal N) along D; not
    // clamped, black while no mesh exists.
    color diffglanz(vector P, vector D, vector N, obj* o);
    // The part of the element tree below t, which belongs to object q.
    color scan_glanz(patchtree* t, obj* q, vector P, vector D, vector N, obj* o);

    // Colour of a ray that meets no object; c is the world's background colour.
    void bckgrnd(color* out, color c, vector D);

    void position(vector* dir, vector* origin, world* w);
    float showp(unsigned short x, unsigned short y, world* w, unsigned char sub, color* out);
    void showpoint(unsigned short x, unsigned short y, world* w, color* out);
    int getfuzzy(int blende, int entf, float d);
    // Screen drivers and batch render (render/screen.cpp).
    void raytracebox(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2,
                     unsigned short s);
    void raytraceboxR(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2,
                      unsigned short s, unsigned short p);
    void oray(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2);
    void getrcolor(unsigned short x, unsigned short y, unsigned short w, unsigned short s,
                   cbyte* out);
    bool testcolors(cbyte c1, cbyte c2, cbyte c3, cbyte c4, cbyte c5);
    void raytracebuffer(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2,
                        char* name);
    // Z-buffer render of "ZB" and "ZR" (render/zbuffer.cpp), in z-buffer mode while it runs. The
    // rectangle and the pixel scale are taken from the world, which the dispatcher passes too.
    void rayzbuffer(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2,
                    unsigned short s, unsigned short p);
    // Radiosity render of "RD" and two-pass render of "RDY" (radiosity/twopass.cpp). Both
    // leave the solution in the meshes until the next of them.
    void radiosity(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2,
                   unsigned short s, unsigned short p);
    void calc2pass(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2,
                   unsigned short s, unsigned short p);
};

extern ray pray;

// The body that the rays now searched leave, or null: they start on its surface (the tracer's
// reflected and transmitted rays, the radiosity elements' rays, the gloss term's rays from an
// element). Its primitive and its partners' keep the wider margin against their own start
// (selbstrand in geometry/sphere.h); null for primary rays and for rays from a light. Set
// through startvon.
extern obj* startobjekt;

// Sets startobjekt for its lifetime.
class startvon {
public:
    explicit startvon(obj* o) : alt(startobjekt) { startobjekt = o; }
    ~startvon() { startobjekt = alt; }
    startvon(const startvon&) = delete;
    startvon& operator=(const startvon&) = delete;

private:
    obj* alt;
};

// The gloss term leaves out the visibility search of a leaf whose light has fallen off to exactly
// 0 and only counts what the search would have counted; false runs every search (the reference
// the tests compare with).
extern bool glanzsparen;

// Searches count gespart and mehr. Batch mode never shows them and turns this off: the index then
// tests a node's sphere only when one of its objects is a candidate (same hits, no counts).
extern bool suchstatistik;

// Object tests made by nearest-hit searches, for the benchmark: those of the index where it
// answers, else those of the walk.
extern unsigned long long objekttests;

#endif
