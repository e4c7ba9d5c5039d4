// Every leaf of every mesh held by the octree, in the order the solver visits them (a node's
// objects in list order before its children 0 to 7, each mesh's roots in list order, the first
// half before the second), with what gathering from a point reads of a leaf kept side by side:
// a gathering then streams through one array instead of chasing the trees' pointers.
#ifndef QUOLVE_RADIOSITY_BLATTFOLGE_H
#define QUOLVE_RADIOSITY_BLATTFOLGE_H

#include <vector>

#include "geometry/vect.h"

class obj;
class patchtree;
class tree;

struct blattzeile {
    patchtree* t;
    obj* o;          // owner of the mesh
    vector kern;     // reference point (centroid), meaningful with mitmitte
    vector ebene;    // unit normal of the vertices' plane
    vector ecken[3]; // positions of p1, p2, p3
    vector normale;  // the leaf's normale
    float flaeche;
    float weite;     // guarded distance of the farthest vertex from the reference point
    bool mitmitte;   // the leaf has a reference point
};

class blattfolge {
public:
    // The leaves below wurzel as they are now: built again whenever an element was made or
    // freed since (netzstand) or the root is another.
    const std::vector<blattzeile>& fuer(tree* wurzel);
    // The leaf of row i (of the rows fuer gave last) was halved, and its halves maybe again,
    // making n elements: the next fuer puts its leaves in its place without walking the meshes,
    // as long as nothing else changed.
    void geteilt(size_t i, unsigned long n);

private:
    std::vector<blattzeile> zeilen, neu;
    std::vector<size_t> teile;   // rows halved since the rows were made, in ascending order
    unsigned long zuwachs = 0;   // elements those halvings made
    const tree* wurzel = nullptr;
    unsigned long stand = 0;
    bool gebaut = false;
};

#endif
