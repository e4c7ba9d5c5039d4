// The layer around an element's plane that holds every point at which the inside test of a leaf
// below the element can answer yes. A line that keeps out of the layer up to some distance from
// its start meets none of those leaves nearer than that: the self-occlusion test need not go
// down there. The element trees are flat (every leaf lies in its root's plane up to rounding),
// so the layer is thin.
#ifndef QUOLVE_RADIOSITY_SCHICHT_H
#define QUOLVE_RADIOSITY_SCHICHT_H

#include "geometry/vect.h"

struct schicht {
    double n[3] = {0, 0, 0};  // unit normal of the element's own plane
    double c = 0;             // n . a point of that plane
    double dicke = 0;         // no point a leaf below may accept lies farther from the plane
    double kipp = 0;          // most |e - n| or |e + n| of a leaf's unit normal e
    double weite = 0;         // largest diameter of a leaf's box of accepted points
    bool gilt = false;        // false: the layer proves nothing (a leaf without a plane)
};

// The layer of an element whose vertex plane has the normal e through the point a, holding no
// leaf yet; without a plane (e zero or not a number) it proves nothing.
void schichtanfang(schicht* s, vector e, vector a);

// Takes in a leaf: its vertex plane's normal e through its first vertex a, and the box
// lo - rand ... hi + rand outside which its inside test always answers no.
void schichtnimm(schicht* s, vector e, vector a, const float lo[3], const float hi[3],
                 float rand);

// The line p + s*d (d of about unit length) and the distance R it is to keep out of layers up
// to, with what every layer's test reads of it worked out once per line.
struct schichtlinie {
    schichtlinie(vector p, vector d, double R);
    vector p, d;
    double R;
    double dl;     // |d|
    double grund;  // 2 |p| + 3 R, the line's part of the rounding bound
};

// The line meets no point the leaves may accept at a distance from p below R: every leaf's
// plane point is then either refused or at least R away.
bool schichtfrei(const schicht& s, const schichtlinie& l);

#endif
