// Octree over the scene's main objects.
#ifndef QUOLVE_GEOMETRY_TREE_H
#define QUOLVE_GEOMETRY_TREE_H

#include <cstdint>

#include "geometry/obj.h"

// Nodes this deep are not split further: objects whose boxes do not shrink (the same point-like
// object repeated) would otherwise fit into octant 0 at every level.
const unsigned int MAXTIEFE = 32;

class tree {
public:
    obj* objekte;  // kept at this node, linked through naechst; owned
    tree* kinder[8];
    uint32_t anzahl;
    vector min;  // box around the node's objects
    vector max;
    vector mitte;  // bounding sphere of the box
    float radius;

    // Builds the node and its subtree from liste; rewrites the objects' naechst links. tiefe is
    // the depth of the node, 0 for the root.
    tree(vector lo, vector hi, obj* liste, unsigned int tiefe = 0);
    ~tree();
    tree(const tree&) = delete;
    tree& operator=(const tree&) = delete;

    // The line S + t*D, for any t, meets the bounding sphere. (The search index relies on how
    // it rounds: Margins in render/suche_knoten.h.)
    bool hit_object(vector S, vector D) const {
        vector L = mitte - S;
        float x1, x2;
        return solve_quad(dot(D, D), 2.0f * dot(L, D), dot(L, L) - radius * radius, &x1, &x2) > 0;
    }
    // One line per node on standard error, pre-order, numbered from *k.
    void print(unsigned long* k) const;
    void newpol(vector* omin, vector* omax, char i) const;
    void testobj(unsigned long* aussen, unsigned long* innen, vector lo, vector hi) const;
    void newobj(obj** innen, obj** aussen, vector lo, vector hi);

private:
    struct leer {};
    // A node without objects and box, filled in by the build.
    explicit tree(leer);
    friend struct baumbau;
};

extern tree* ptree;

// Octree nodes built so far in this process: whatever keeps figures about an octree can tell
// from it that a root at the same address may be another tree.
extern unsigned long baumbauten;

#endif
