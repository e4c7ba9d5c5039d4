// The index's nodes and margins: the entries and wide groups of its object hierarchies, the
// octree nodes' spheres, and the Margins that say why a box holds every hit a search can report
// (zugabe, what a ray's origin adds to a box; jenseits, the one pruning rule).
#ifndef QUOLVE_RENDER_SUCHE_KNOTEN_H
#define QUOLVE_RENDER_SUCHE_KNOTEN_H

#include <cmath>
#include <cstdint>

#include "geometry/tree.h"

class sphere;

struct suchknoten {
    // What decides the margin a ray's origin adds to a box (see zugabe below): over the spheres
    // in the box, the largest 1/radius; 0 when it holds no sphere.
    struct rand {
        float kehrr;
    };
    // A node of the binary object hierarchy of the build: box, for inner nodes the index of the
    // first of two children, for leaves the first entry and their number.
    struct knoten {
        float box[6];  // low corner, high corner
        rand r;
        uint32_t erster;
        uint32_t anzahl;  // 0 for an inner node
    };
    // An object with the octree node that keeps it and its place in the walk's order.
    struct eintrag {
        obj* o;
        uint32_t blatt;
        uint32_t rang;
    };
    // The octree nodes' bounding spheres, beside each other for the search.
    struct kugel {
        vector mitte;
        float radius;
    };
    // Objects whose hit lies within their padded box, or no nearer than its entry (Margins, 1a,
    // 3, 15); the others are tested for every ray. Their hierarchy has up to BREITE children a node,
    // the boxes side by side per coordinate so that one visit tests them all at once. A place not in use has NaN corners: no line meets it.
    static const unsigned BREITE = 8;
    struct alignas(32) gruppe {
        float lo[3][BREITE];
        float hi[3][BREITE];
        uint32_t kind[BREITE];  // a group's index, or a leaf: see blattkind
    };
    // A child that is a leaf: its first entry and their number (below BREITE) in one word.
    static const uint32_t BLATT = 0x80000000u;
    static uint32_t blattkind(uint32_t erster, uint32_t zahl) { return BLATT | erster << 3 | zahl; }
    static bool istblatt(uint32_t kind) { return (kind & BLATT) != 0; }
    static uint32_t blatterster(uint32_t kind) { return (kind & ~BLATT) >> 3; }
    static uint32_t blattzahl(uint32_t kind) { return kind & 7; }
    // A leaf of the hierarchy by where it lies: place platz of group gruppe, in one word.
    struct blattort {
        uint32_t wort;
        blattort() = default;
        blattort(uint32_t gruppe, uint32_t platz) : wort(gruppe << 3 | platz) {}
        uint32_t gruppe() const { return wort >> 3; }
        uint32_t platz() const { return wort & 7; }
    };
    static const uint32_t EINTRAEGE = 1u << 28;  // entries a leaf reference can address
    // Objects whose box holds the lines that can hit them, not the hits: those whose primitive
    // has none, in the box of the sphere of the octree node that keeps them (Margins, 11), and
    // those with clip planes that Margins 15 does not take, in their own primitive's box (3);
    // and per bundle of the planes' guard, its objects (15). A hierarchy of the same kind, whose
    // every box that a ray meets is opened, never left out for lying beyond the best hit.
    struct umrissbaum {
        gruppe* gruppen = nullptr;
        rand* gruppenrand = nullptr;
        uint32_t gruppenzahl = 0;
        eintrag* eintraege = nullptr;
        uint32_t eintragzahl = 0;
    };

    static const unsigned TIEFE = 48;
    // Deepest hierarchy the build makes, halving lists of up to 2^32 objects beyond TIEFE; a
    // group spans at least one of its levels and leaves at most BREITE - 1 entries on the stack.
    static const unsigned STAPEL = (BREITE - 1) * (TIEFE + 32 + 1) + 1;
};

// The search tests the eight boxes of a group in one AVX register where the processor has it,
// else in two SSE halves; the same answers either way. Only ever set to false.
extern bool breitsuche;

// The box around the sphere of octree node t that holds every line the walk's test of that
// sphere takes, less the ray's part (Margins, 6); false when it is not finite.
bool knotenbox(const tree* t, float box[6], suchknoten::rand* r);

inline float ursprungweite(vector S) { return std::sqrt(dot(S, S)); }

// Margins: why every hit that a search can report lies inside its padded box, so that leaving
// out a box the ray misses, or one that lies beyond the best hit, never changes an answer. The
// primitives' hit tests point here; change their rounding and these must follow. u is the float
// unit, 6e-8. Every term has rays in the index's tests that a box, cell or list without it gets
// wrong; terms that no such ray needs are left out.
//
// 1. A sphere of radius r, centre c, reach m = |c| + r from the world's origin. Its hit test
//    (sphere::hit_object) solves the quadratic exactly from float coefficients, whose rounding
//    moves the line's squared distance from c by at most about 13 u L^2, L the distance from the
//    ray's origin S: it takes lines and reports points up to 6.5 u L^2 / r beyond the surface
//    (found: 2.7 u L^2 / r), plus the point's own rounding, about u (|S| + L). As L <= |S| + m
//    and (|S| + m)^2 <= 2 (|S|^2 + m^2), 1e-6 (m^2 + |S|^2) / r is at least 8 u L^2 / r: the box
//    (suchbox) is the sphere's own box grown by kugelzugabe, 1e-6 m^2 / r (at least 16 u m), and
//    the ray adds q1 / r = 1e-6 |S|^2 / r by zugabe, each box by the largest 1/r of its own
//    spheres, so that a far-reaching object widens no box but its own; pa (2) holds the
//    rounding by |S|. A sphere whose radius is not above 1e-5 (1 + its largest coordinate) is
//    tested for every ray.
// 2. A polygon without partners (polygon::hit_object): its angle sum admits points up to about
//    1.5e-4 d beyond an edge, d the diagonal, its split test of darts, bow ties and bent
//    quadrilaterals 1e-7 m beyond the outline, m the largest coordinate of the vertices, the
//    point and S; a bent one is met in the planes of its two halves, never farther than
//    0.001 + 1e-6 |x| beyond its vertices along the axis it is seen along, and its box
//    (testgrobj) holds 0.001 more on every side; the point is rounded relative to its
//    coordinates, which far off is more than that 0.001, and to |S| for a ray from far off.
//    The box grows by 0.01 d + 1e-5 |centre|; the ray adds zugabe::pa = 2e-5 |S| to every box.
// 1a. The curved solids report a crossing behind S mirrored ahead (O + |t| D) when S lies inside
//    them: that point may lie outside the box, but then S lies in the box (within the rounding
//    that the margins hold), so the line meets the box and its entry lies at or behind S, no
//    farther than any hit: both uses of a box still hold.
// 3. An object with partners reports its own primitive's entry, a clip plane's hit, or the exit
//    or entry of a partner solid, and only after its own primitive's test found a hit: no line
//    that misses the primitive's padded box (1, 2, 8 to 10), or meets it only behind S, has a
//    hit of the object. Subtracted and intersected partners keep the hit within the primitive's
//    span by their distance comparisons (a hole's exit strictly beyond the entry and before the
//    exit, an intersection's entry likewise): the hit lies no nearer than the primitive's entry,
//    and such an object is pruned as its primitive is. A clip plane is judged by the sign of a
//    rounded dot product at the primitive's entry and exit, and when it cuts the entry and keeps
//    the exit the hit is where the line meets the plane, which for a line nearly along the
//    plane may lie anywhere, even at S: the box of an object with clip planes holds its hits
//    only with the room of 15, for the rays that the planes' guard lets by; for the others it
//    holds the lines that can hit the object (those that meet its primitive's box), and they
//    test it wherever they meet the box on the whole line, nothing left out for lying beyond.
//    An object whose clip planes 15 does not take (a bounded polygon, a normal that is not a
//    unit one) is tested so by every ray that meets its primitive's box (with 11's).
//    Cylinders and cones get no box of their own unless clip planes bound them (12, 14): their
//    solver (solve_quad) answers a root for a line whose part across the axis has a square
//    below 1e-8 at any distance from the axis, and a double root whenever |b^2 - 4ac| < 1e-8,
//    which for a cylinder admits lines up to sqrt(r^2 + 2.5e-9 / a) from the axis. The others
//    have 11.
// 3a. Everything else (in a node whose sphere is not finite, or beyond 1e6) is tested for
//    every ray.
// 4. A box is met in float (slabs, 1/D at most 1e30 in size). The terms above exceed what the
//    tests reach (three times for the spheres, by what they found, many times for the rest), and
//    pa is hundreds of times the rounding by |S|: the room that leaves holds every hit inside by
//    more than the few roundings of the box test, relative to S and to the box's corners. A part
//    of D too small for its reciprocal stands for a line parallel to the slabs, whose faces then
//    lie far beyond any hit.
// 5. Pruning: a hit in a box is no nearer than the box's entry t |D|, or than the distance from
//    S to the box; the room of 4 also covers the rounding of both distances. Distances whose
//    square is at most 0.00001 count as 0, so nothing is pruned at or below 0.004 beyond the
//    best hit.
// 6. The node spheres (the statistics): the octree's sphere test (tree::hit_object) rounds as in
//    1, up to 6.5 u L^2 / q beyond a sphere of radius q and never more than about sqrt(13 u) L,
//    and besides takes by its threshold on the discriminant lines up to about 5e-5 / |D| beyond
//    a small sphere. Their boxes hold min(2e-3 m, 1e-6 m^2 / q); the ray adds
//    knotenpa = 2e-4 / |D| and q1 / q as in 1.
// 7. Masks and views widen their cells by the same margins (flecken: the leaves' boxes grown by
//    the ray's; kegel: a sphere grown by kugelzugabe and the ray's) and by the room of the views'
//    cones (sichtkegel, sichtkern: the sphere test's rounding ten times, its threshold twice). A
//    ray's own cell is worked out in float, about 1e-7 off across a face: less than the room
//    those margins leave.
// 8. A block (block::hit_object) reports the hits of its six faces, each a polygon without
//    partners: its box is the union of the faces' boxes of 2.
// 9. An ellipsoid (elipsoid::hit_object) of radii below g: with unequal radii its roots come
//    from a line carried into the axes in which it is the unit sphere, formed from the line's
//    point nearest the centre in double, with coefficients between 1 and the square of the
//    radii's ratio; a double root or none of a line that misses by the threshold is no hit, so
//    a reported point is a true crossing of the line carried into its own axes by the rotation
//    (a few u of |S| and of the centre) and rounded on the way back, a few u of its distance.
//    Its box is that of the turned ellipsoid: along world axis i the half side sqrt(sum_j (z_ij
//    r_j)^2), z_i where the turn of the test takes that axis, worked out in double, no more
//    than g. It grows by 1e-5 (|centre| + g), which holds besides the turn's floats being no
//    exact rotation (a few u of g), and the ray adds pa. A round one is solved as the sphere is, from float
//    coefficients formed with a few roundings more: the box grows by 4e-6 m^2 / g besides, and
//    the ray adds 4 q1 / g.
// 10. A torus (torus::hit_object) of ring radius R and tube radius r: its roots come only from
//    lines that meet its bounding sphere of radius R + r (tested in double), from a quartic
//    formed in units near R and, when it converges, refined by Newton's method on the surface.
//    Outside that sphere the quartic is positive, at least ((|X| - R)^2 - r^2) ((|X| + R)^2 -
//    r^2), which 1 % of R + r beyond the sphere exceeds the rounding of its coefficients by
//    hundreds of times: the box is the sphere's, grown by 0.01 (R + r) + 1e-5 (|centre| + R +
//    r), and the ray adds pa. For a tube no thicker than R / 2, where smaller, it is the box of
//    the turned torus (half side R sqrt(1 - a_i^2) + r along world axis i, a the axis) grown by
//    0.08 (R + r) + 1e-5 (|centre| + R + r): at e = 0.08 (R + r) or more from the tube, F / 4R^2
//    = ((rho - R)^2 + y^2 - r^2) ((rho + R)^2 + y^2 - r^2) / 4R^2 >= (2re + e^2) (R^2 - r^2) /
//    4R^2 >= 1.6e-3 R^2 (least at r = 0), over a hundred times the rounding of the coefficients
//    (some 1e-5 R^2 for roots up to 2 (R + r) from where the quartic is formed). Newton's steps
//    move a root across the surface by about F / |grad F|, its distance from it, and along it by
//    less than 0.1 r, which on the convex outside (its curvatures at most 1 / r) stays within
//    0.005 r of it. An ellipsoid or torus whose size is not above 1e-5 (1 + |centre|)
//    is tested for every ray.
// 11. Whatever its test reports, an object is found only on lines that meet the sphere of the
//    octree node that keeps it, by the walk's test (which the search makes too): an object
//    without a box of its own (a cylinder or cone, say) takes the box of 6 around that sphere,
//    and the ray adds knotenpa besides pa. Such a box holds the lines, not the hits: the
//    object is never left out for lying beyond the best hit, and as the walk's test takes the
//    whole line, the sphere may lie behind S: such boxes are met on the whole line. They, and
//    the primitives' boxes of the clipped objects that 15 does not take, are the only boxes
//    that a search opens on the whole line and never leaves out for lying beyond the best hit.
// 12. A cylinder of radius r with clip planes (cone::hit_object), for a line whose square a of
//    its part across the axis, as the test rounds it, is at least WACHE: the two crossings lie
//    on the cylinder but for the rounding of the coefficients, which moves the line's squared
//    distance from the axis by some 20 u L^2; a double root (|b^2 - 4ac| < 1e-8) lies at the
//    line's nearest point to the axis, whose square exceeds r^2 by less than 2.5e-9 / a. So
//    every crossing lies within the cylinder grown by min(sqrt(F), F / 2r), F = 2.5e-9 /
//    WACHE + 40 u L^2 (twice the estimate). From an origin inside, as the test's c = |L
//    across|^2 - r^2 sees it (its rotation rounds it by some 10 u |L|^2, L = base - S), the
//    crossing behind is reported ahead, mirrored about the origin (1a), up to three radii
//    from the axis and as often as not outside the stretch: the guard stops every ray whose
//    |L|^2 - (L.axis)^2 is at most r^2 (1 + 1e-5) + 5e-6 |L|^2 in float. For any other c > 0,
//    the computed roots have one sign (the square root of the rounded discriminant is not
//    above |b|), and every point reported is a crossing. The hit is then the entry
//    kept by every plane (by the sign of a rounded product, off by 1e-6 of the distances at
//    most), or a plane's hit: the entry cut away by a plane that keeps the exit, so that the
//    segment between them, in the grown cylinder, crosses that plane. The line
//    therefore meets that cylinder between the planes, or where one crosses it, and the hit
//    lies there but for the room of 15 (a plane's band the wider by its share, and all of it
//    around): zylinderbox, the box of those, grown by 4.8e-6 m^2 / 2r, the ray adding 4 q1 / r
//    and 15's share, holds the hits of the rays that both guards let by (alone: they need
//    not lie in the node's box of 11) and the lines of the others. A ray whose a, worked out
//    from D and the axis, is below WACHE + 1e-5 |D|^2 (the rotation rounds a by some
//    16 u |D|^2), or whose origin lies inside as above, tests the cylinder whatever its box. A double cone's crossings may lie on its
//    two nappes, between which the line runs outside it: it has 11, or 14.
// 13. The primitives' margin against a ray's own start (selbstrand, geometry/sphere.h) only
//    leaves out crossings within it of S, which lie on the surface: no box depends on it.
// 14. A double cone of slope k (radius k |s| at s along the axis from the apex) with clip
//    planes (cone::hit_object), for a line whose a = |D across|^2 - k^2 (D.axis)^2, as the test
//    rounds it, is at least WACHE: f = rho^2 - k^2 s^2 along the line is convex, and at either
//    reported crossing at most F = 2.5e-9 / WACHE (a double root, as in 12) + 80 u (1 + k^2)
//    L^2 (the rounding of the coefficients, whose terms are up to (1 + k^2) times the
//    cylinder's), so it is at most F on the whole segment between them, which therefore lies
//    in the cone grown by delta = sqrt(F) <= 5e-3 + c (|S| + m), c = sqrt(4.8e-6 (1 + k^2)), on
//    either nappe or through the apex. When both crossings lie ahead of S, the two points
//    reported are its ends; a hit is reported only when every plane keeps one of them (by the
//    sign of a rounded product, off by 1e-6 of the distances, eps), and then either every plane
//    keeps the first, a point of the grown solid that every plane (grown by eps) keeps, or a
//    plane cuts the first and keeps the second, and the segment crosses that plane (within eps)
//    inside the grown solid. With the planes clearly across the cone (|a.N| > k |N across the
//    axis| + 1e-3 |N|), both sets are bounded: kegelbox is the box of the axis stretch that
//    holds them, per nappe, and of the grown radius at its far end, each plane's band and the
//    whole box grown by the room of 15 (the band's share of the origin reaching along the axis
//    by 1 / (|a.N| - k |N across|) and across by k times that). c |S| <= c m / 2 + c |S|^2 /
//    2m: the box holds 1.5 c m, and the ray adds q1 c / 2e-6 m by its 1/r. The box holds the
//    hits of the rays that both guards let by, and the lines of the others ahead of S; it is
//    not cut to the node's box.
//    A crossing behind S is reported mirrored ahead (1a), anywhere along the line: then S lies
//    between the roots, the computed c, f at S, is not above 0, and the exact one at most some
//    20 u (1 + k^2) |L|^2, L = apex - S as the test forms it. A ray tests the cone whatever its
//    box when |L|^2 - (1 + k^2) (L.axis)^2 <= 1e-5 (1 + k^2) |L|^2 in float, or when its a,
//    worked out from D and the axis, is below WACHE + 1e-5 (1 + k^2) |D|^2 (the rotation rounds
//    a by some 16 u (1 + k^2) |D|^2).
// 15. A clip plane (a whole plane, polygon::hit_object with ebene set, of unit normal n through
//    its vertex P0) that cuts the primitive's first point H1 and keeps its second H2, for a ray
//    that the planes' guard (render/suche_ebenenwache.h) lets by: |D.n| >= c |D|, c = FLACH.
//    The sign test at H1 and H2 rounds (P0 - H).n by eps <= 4u (|P0| + m), m the reach of what
//    holds H1 and H2, and the primitive's points lie within rho <= 16 u (|S| + m) of the line
//    (they are S + tD rounded, or carried through a rotation and back: a few u of |S|, of the
//    centre and of the distance, 1, 9, 10, 12). Along the line the plane's function changes by
//    |D.n| >= c |D| per t, is at least -(eps + rho) at H1's foot and at most eps + rho at
//    H2's: the true crossing X* lies within (eps + rho) / c of the segment of the two feet, so
//    within delta1 = (eps + rho) / c + rho of a point Y of the segment H1 H2 itself, with
//    |(Y - P0).n| <= delta1. The computed hit, t = (P0 - S).n / D.n from rounded products (the
//    numerator off by 4u (|P0| + |S|), D.n by 3u |D|, relatively 3u / c) and S + tD rounded,
//    lies within delta2 = (4u (|P0| + |S|) + 3u |X* - S|) / c + 3u (|S| + |X*|) of X*. Twice
//    that, with u = 6e-8 and K = u / c: the segment's band delta1 = K (8 |P0| + 40 m) + 32 K |S|
//    and delta2 = K (8 |P0| + 6 m) + 14 K |S|. So the hit lies in the box of the primitive's
//    points grown by delta1 + delta2 (ebenenbox; 12 and 14 widen each plane's band by delta1
//    before growing the box), whenever H1 and H2 lie in that box; when S lies in the primitive
//    and H1 is mirrored (1a), S lies in the box. The share of |S|, k |S|, is at most k m / 2 +
//    k |S|^2 / 2m: the box holds k m / 2, and the ray adds q1 k / 2e-6 m by its 1/r. Later
//    partners only move the hit farther (3): every hit of the object lies in the box, no nearer
//    than its entry. The guard bundles the planes' normals by direction and opens a bundle
//    whose normals all lie within alpha of c0 only for a ray whose line makes an angle below
//    alpha + asin(c) with c0's plane (render/suche_ebenenwache.cpp); a ray it stops searches
//    the bundle's own hierarchy of those objects' boxes on the whole line, unpruned (3).
//
// zugabe: the margins the origin S of a ray adds to the boxes of the objects: box b grows by
// pa + q1 * b.kehrr. sl: |S|, as ursprungweite gives it.
struct zugabe {
    float pa, q1;
    float um(const suchknoten::rand& b) const { return pa + q1 * b.kehrr; }
};
inline zugabe zugabevon(float sl) { return zugabe{2e-5f * sl, 1e-6f * (sl * sl)}; }

// The one pruning rule (Margins, 5): a box whose hits lie no nearer than g is left out beyond a
// best hit at bd.
inline bool jenseits(float g, float bd) { return g > bd && g > 0.004f; }

// How far beyond its surface a sphere's hit test may report a hit, for a ray from the origin.
float kugelzugabe(const sphere* s);

#endif
