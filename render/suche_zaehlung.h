// The search statistics: what keeps the window's two counters (ray::mehr, ray::gespart) exact
// when the index answers in place of the octree walk. Per octree node the box around the node
// spheres of its subtree; per frequent origin a view, the node spheres sorted by direction; and
// the line's hits on the node spheres (linientreffer), which mark the nodes the walk would test.
// The search (suche_lauf.cpp) makes one call here when statistics are on.
#ifndef QUOLVE_RENDER_SUCHE_ZAEHLUNG_H
#define QUOLVE_RENDER_SUCHE_ZAEHLUNG_H

#include <cstddef>
#include <cstdint>

#include "render/suche_knoten.h"

class ray;
class suchdaten;
struct strahl;

struct suchzaehlung {
    // Per octree node, in the same order: its own sphere and the box around the spheres of the
    // nodes with objects in its subtree, itself included.
    enum art : uint8_t { LEER, ENDLICH, OFFEN };  // no objects, a finite sphere, not bounded
    struct teilbaum {
        float box[6];
        suchknoten::rand r;
        uint32_t nach;  // the node after the subtree
        art eigen;      // its own sphere
        art inhalt;     // the subtree's
    };

    // The node spheres as seen from one origin that many searches share (the eye, a lamp). The
    // lines through it are sorted by direction into cells on three faces, a direction and its
    // reverse in the same cell; each cell lists the nodes whose sphere such a line may meet,
    // with room for the sphere test's rounding; wide cones go into coarser cells. The nodes
    // whose sphere holds the origin or nearly are tested for every line.
    struct blick {
        struct zelle {
            uint32_t nr;  // LEER when the place is free
            uint32_t anfang;  // in knoten
            uint32_t zahl;
            uint32_t sicher;  // the first that many every line of the cell meets
            uint32_t summe;   // their objects
        };
        static const uint32_t LEER = 0xffffffffu;
        bool belegt = false;
        uint32_t stufe = 0;            // 1 << stufe cells along a face's side, at the finest
        uint32_t stufen = 0;           // the levels in use, a bit each
        uint32_t* knoten = nullptr;    // the nodes tested for every line, then the cells' lists
        uint32_t immerzahl = 0;
        uint32_t offenzahl = 0;        // the first of them, whose sphere is not bounded
        uint32_t zellzahl = 0;
        zelle* zellen = nullptr;       // the cells with a list, hashed by number
        // Per octree node, what the sphere test computes before it looks at D: C - S and
        // |C - S|^2 - r^2, rounded as the test rounds them.
        struct vorab {
            vector l;
            float c;
        };
        vorab* werte = nullptr;
        uint32_t plaetze = 0;          // more than twice zellzahl
        size_t bytes = 0;
    };
    // Searches need |D|^2 at least this for a view to answer them: the sphere test's
    // threshold then stays within the room the cells give it.
    static constexpr float BLICKMASS = 0.25f;
    static const unsigned MAXSTUFE = 12;
    static constexpr double BLICKFEIN = 4;   // cells per typical cone's half angle
    // A cone wider than this many cells across is sorted in at a coarser level.
    static constexpr double BLICKWEIT = 64;
};

// Half the angle of the cone of directions from S within which a line through S may meet the
// sphere (C, r) by the octree's float test, for |D|^2 >= BLICKMASS; negative when the cone is
// wider than 30 degrees (S inside or near the sphere).
double sichtkegel(vector S, vector C, float r);
// Half the angle of the cone around the line from S through C within which every line meets
// the sphere by that test; negative when there is none, or when sichtkegel has none.
double sichtkern(vector S, vector C, float r);

// Marks the octree nodes with objects whose sphere the line S + tD meets, by the walk's test,
// with b's stamp of this search, and answers the number of their objects. f: the view of the
// ray's origin, or null (a = |D|^2).
uint64_t linientreffer(suchdaten* b, const strahl& r, const suchzaehlung::blick* f, vector S, vector D,
                       float a);
// Adds to r's counters what the walk counts for a line whose node spheres hold getroffen objects.
void buchen(ray* r, const suchdaten& b, uint64_t getroffen);

#endif
