// Radiosity meshes: element trees, vertex lists and the meshers of every primitive.
#ifndef QUOLVE_RADIOSITY_PATCHES_H
#define QUOLVE_RADIOSITY_PATCHES_H

#include <cmath>
#include <cstdint>

#include <new>
#include <vector>

#include "geometry/obj.h"
#include "geometry/vect.h"
#include "radiosity/schicht.h"

class patch;

// Current minimum element area, shared by every mesh and element tree. A value that is not
// above 0 would never end the refinement; it is raised to KLEINSTEFLAECHE.
extern float minA;
extern const float KLEINSTEFLAECHE;
// An element this many halvings below its root is not split further (rounding or a huge
// area against a tiny minimum must not split without end).
extern const unsigned MAXTEILTIEFE;
// Live elements of all meshes together; one more counts as running out of memory.
extern const unsigned long MAXELEMENTE;
unsigned long lebendeelemente();
// Grows whenever an element is made or freed (a split makes two): what was found on the meshes
// while it kept its value still holds.
unsigned long netzstand();

// One vertex of a mesh with the colours its leaves contributed.
class pointlist {
public:
    vector punkt;
    color summe;           // not clamped
    uint32_t anzahl = 0;   // contributions
    pointlist* naechst = nullptr;

    pointlist(vector v, color c) : punkt(v), summe(c) {}
    // Frees the rest of the list after this vertex.
    ~pointlist();
    pointlist(const pointlist&) = delete;
    pointlist& operator=(const pointlist&) = delete;

    // Appends a vertex behind the last one of the list and returns it.
    pointlist* add(vector v, color c);
    // The same for a list that may be empty (null): then the new vertex is the whole list.
    static pointlist* add(pointlist* liste, vector v, color c);
    void listpointlist();
    void printpoint();
};

// Box of a triangle's vertices, with the margin beyond which a point is surely outside it.
struct dreieckskasten {
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, rand = 0;
};

// One triangular element and its refinement into two halves.
class patchtree {
public:
    pointlist* p1;
    pointlist* p2;
    pointlist* p3;
    patchtree* teil1 = nullptr;
    patchtree* teil2 = nullptr;
    vector* mitte = nullptr;  // centroid of a leaf, owned; null on an inner element
    color farbe;              // light received
    float flaeche = 0;
    float energie = 0;        // unshot energy
    vector normale;           // from the mesher, inherited by every descendant
    patch* besitzer;          // its vertex list takes the split vertices
    // Fixed by the vertices, which never move: kept rather than worked out for every ray.
    vector kante;             // (p2 - p1) x (p3 - p1)
    vector ebene;             // unit normal of the vertices' plane
    dreieckskasten kasten;
    vector kern;              // centroid of the vertices
    float kernweite = 0;      // squared distance of the farthest vertex from kern
    patchtree* oben = nullptr;  // the element this one is a half of
    schicht lage;             // holds every point the leaves below accept as inside

    // e is the emission per unit area; slot is the parent's child pointer this element fills.
    patchtree(float minflaeche, float e, patchtree* slot, patch* besitzer, pointlist* a,
              pointlist* b, pointlist* c, vector normale);
    ~patchtree();
    patchtree(const patchtree&) = delete;
    patchtree& operator=(const patchtree&) = delete;

    bool blatt() const { return teil1 == nullptr || teil2 == nullptr; }

    void teile();
    void elem2(pointlist* a, pointlist* b, pointlist* c);
    void teileff();
    static bool hitinpoly(vector A, vector B, vector C, vector X);
    // The cases where the inside test surely says yes, decided without the arc cosines.
    static bool sicherinnen(vector A, vector B, vector C, vector X);
    bool hit_in(vector* x, vector o, vector d);
    bool hit_inplus(vector* x, vector o, vector d);
    static void colmittelwert(color* out, color c1, color c2, color c3, vector e1, vector e2,
                              vector e3, vector p, uint8_t tiefe);
    color getpatchcolor(vector p);
    void setpatchtreecolor(float k);
    void addpatchtreecolor(color c);
    void addpatchtreecff(color c, float x);
    static void scantreecolor(color* c, float* dist, bool* found, patchtree* node, vector o,
                              vector d);
    bool getpatchtreecolor(color* c, float* dist, vector o, vector d);
    static void listtree(patchtree* node);

private:
    void teilelaengste();
    // Where the line o + t*d meets the plane of the vertices (o itself when parallel).
    void ebenenpunkt(vector* x, vector o, vector d);
};

// Where the line o + t*d meets the plane with unit normal e through a (o itself when the line
// runs parallel to it).
inline vector ebenenpunkt(vector e, vector a, vector o, vector d) {
    float den = dot(e, d);
    float t = 0;
    if (std::fabs(den) > 1e-10f) t = dot(a - o, e) / den;
    return o + d * t;
}

// One entry of a mesh's list of root elements; owns its element and the rest of the list.
class patchtreelist {
public:
    patchtreelist* naechst = nullptr;
    patchtree* baum = nullptr;

    patchtreelist() = default;
    ~patchtreelist();
    patchtreelist(const patchtreelist&) = delete;
    patchtreelist& operator=(const patchtreelist&) = delete;
};

// Base of every radiosity mesh.
class patch {
public:
    patchtreelist* baeume = nullptr;  // root elements, in creation order
    pointlist* punkte = nullptr;      // vertices, in creation order
    float eigenstrahlung = 0;         // emission per unit area
    pointlist* punkteende = nullptr;
    patchtreelist* baeumeende = nullptr;
    // Holds every point a leaf of the mesh accepts, about the plane of the first root: for a
    // flat mesh one test tells that a line meets none of its leaves.
    schicht lage;
    // The roots in list order with their centroids and reaches side by side, so that a line can
    // be tested against all of them without visiting each element.
    struct wurzelkern {
        vector kern;
        float kernweite;
        patchtree* baum;
    };
    std::vector<wurzelkern> wurzeln;

    patch() = default;
    patch(vector a, vector b, vector c, float e);
    virtual ~patch();
    patch(const patch&) = delete;
    patch& operator=(const patch&) = delete;

    virtual vector korrektur(vector p);
    void genelem() {}
    // Appends a vertex with colour sum 0 and count 0 and returns it.
    pointlist* neuerpunkt(vector v);
    pointlist* neuerpunkt(vector v, color c);
    void maketri(float minflaeche, pointlist* a, pointlist* b, pointlist* c, vector normale);
    // The element a b c with its normal pointing away from ref; none when a vertex is missing.
    void maketrivon(vector ref, pointlist* a, pointlist* b, pointlist* c);
    // The cell a p q b of a grid as the elements a p b and p q b.
    void makezelle(vector ref, pointlist* a, pointlist* p, pointlist* q, pointlist* b);
    void getnahestpt(float* best, color* col, vector* pt, patchtree* node, vector p);
    // What a viewer looking along the unit direction d sees at the surface point p; the eye
    // position e does not enter.
    color getpatchcolor(vector e, vector p, vector d);
};

// A triangle or planar quadrilateral; every triangle becomes two elements, one per side.
class polypatch : public patch {
public:
    uint8_t anzahl = 0;  // corners, 3 or 4
    vector punkt4;
    vector normale;

    polypatch(float minA, float e, uint8_t anzahl, vector P1, vector P2, vector P3, vector P4);
    ~polypatch() override;

    void genelem();
    void testvier(pointlist* a, pointlist* b, pointlist* c, pointlist* d, vector n);
    void teilevier(pointlist* p0, pointlist* p1, pointlist* p2, pointlist* p3, vector P0,
                   vector P1, vector P2, vector P3, float s, vector n);
    void testtri(pointlist* a, pointlist* b, pointlist* c, vector n);
    void abtrage(pointlist* a, pointlist* b, pointlist* c, vector n);

protected:
    polypatch() = default;  // empty base, for the block
    void elementpaar(pointlist* a, pointlist* b, pointlist* c, vector n);
};

// The six faces of a block, meshed as quadrilaterals.
class blockpatch : public polypatch {
public:
    vector ecke[8];

    blockpatch(float minA, float e, vector c0, vector c1, vector c2, vector c3, vector c4,
               vector c5, vector c6, vector c7);
    ~blockpatch() override;

    void genelem();
};

// Ellipsoid: sectors between the poles, one element per triangle, normals pointing outwards.
class ellippatch : public patch {
public:
    vector mitte;
    vector radien;
    vector drehung;

    ellippatch(float minA, float e, vector M, vector radien, vector drehung);
    ~ellippatch() override;

    vector korrektur(vector p) override;
    void genelem();
    bool calc_obj(vector* out, vector S, vector D);
    void fehler();
};

// A sphere's mesh is the ellipsoid mesh with equal semi-axes and no turning.
class spherepatch : public ellippatch {
public:
    spherepatch(float minA, float e, vector M, float r);
    ~spherepatch() override;
};

class toruspatch : public patch {
public:
    vector mitte;
    vector drehung;
    float ringradius;
    float rohrradius;

    toruspatch(float minA, float e, vector M, float R, float r, vector drehung);
    ~toruspatch() override;

    vector korrektur(vector p) override;
    void genelem();
    vector transform(vector v);
};

// Mantle of a cylinder or cone as a hexagonal frustum, without end discs.
class zylinderpatch : public patch {
public:
    vector punkta;
    vector punktb;
    vector achse;
    float radiusa;
    float radiusb;
    float hoehe;
    float radiusdiff;

    zylinderpatch(float minA, float e, vector A, vector B, float ra, float rb);
    ~zylinderpatch() override;

    vector korrektur(vector p) override;
    void genelem();
    vector transform(vector v);
    [[noreturn]] void fehler(const char* str);
};

// The mesh hooks every primitive shares. Without a mesh there are no elements and no
// radiosity light.
patchtreelist* netzliste(patch* netz);
color netzfarbe(patch* netz, vector a, vector b, vector d);

// Replaces the mesh in *netz by a new T built from args.
template <class T, class... A>
void neuesnetz(patch** netz, A... args) {
    delete *netz;
    *netz = nullptr;
    T* n = new (std::nothrow) T(args...);
    allocerror(n);
    *netz = n;
}

#endif
