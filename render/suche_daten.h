// The nearest-hit index's own data and the parts its modules share: the build (suche_bau), the
// direction masks (suche_masken), the views for the search statistics (suche_blick) and the
// traversal (suche_lauf). Nothing outside the index and its tests includes this.
#ifndef QUOLVE_RENDER_SUCHE_DATEN_H
#define QUOLVE_RENDER_SUCHE_DATEN_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/tree.h"

class sphere;
class wachen;

class suchdaten {
public:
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

    uint32_t knotenzahl = 0;  // octree nodes
    uint32_t objektzahl = 0;  // objects kept by all of them
    tree** baumknoten = nullptr;  // octree nodes in the walk's order
    // Their bounding spheres, beside each other for the search.
    struct kugel {
        vector mitte;
        float radius;
    };
    kugel* kugeln = nullptr;
    uint32_t* marke = nullptr;    // per octree node: the search whose line met its sphere
    uint32_t* geprueft = nullptr; // per octree node: the search that tested its sphere alone
    uint32_t stempel = 0;
    // Per octree node, in the same order: its own sphere and the box around the spheres of the
    // nodes with objects in its subtree, itself included.
    enum art : uint8_t { LEER, ENDLICH, OFFEN };  // no objects, a finite sphere, not bounded
    struct teilbaum {
        float box[6];
        rand r;
        uint32_t nach;  // the node after the subtree
        art eigen;      // its own sphere
        art inhalt;     // the subtree's
    };
    teilbaum* teilbaeume = nullptr;
    // Objects whose hit lies within their padded box, or no nearer than its entry (Margins, 1a,
    // 3); the others are tested for every ray. Their hierarchy has up to BREITE children a node,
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
    gruppe* gruppen = nullptr;  // root first
    rand* gruppenrand = nullptr;  // per group, over its children's boxes
    uint32_t gruppenzahl = 0;
    eintrag* eintraege = nullptr;
    uint32_t eintragzahl = 0;
    eintrag* immer = nullptr;
    uint32_t immerzahl = 0;
    // Objects whose hit may lie nearer than their box: those with a clip plane, in their own
    // primitive's box (Margins, 3), and those whose primitive has none, in the box of the
    // sphere of the octree node that keeps them (Margins, 11). A hierarchy of the same kind,
    // whose every box that a ray meets is opened, never left out for lying beyond the best hit.
    struct umrissbaum {
        gruppe* gruppen = nullptr;
        rand* gruppenrand = nullptr;
        uint32_t gruppenzahl = 0;
        eintrag* eintraege = nullptr;
        uint32_t eintragzahl = 0;
    };
    umrissbaum umrisse;
    // Clipped cylinders and double cones whose box in umrisse holds only the rays their guard
    // lets by (Margins, 12 and 14): per ray, those the guard stops are tested whatever their box.
    wachen* wache = nullptr;
    static constexpr double WACHE = 1e-4;  // the guard's least a
    // Every object's entry, by address, for the searches that ask whether one object comes
    // first; built at the first of them.
    std::vector<eintrag> ziele;
    eintrag letztesziel{nullptr, 0, 0};  // the last asked for (blatt knotenzahl: none)
    // The entry of o, or null when o is no object of the index or is kept twice.
    const eintrag* zielvon(obj* o);
    size_t bytes = 0;   // memory held
    uint64_t bauten = 0;  // masks and views built
    size_t spitze = 0;  // memory held while building

    // For a ray origin that comes up again and again (the eye, a lamp): which directions from
    // it can meet a box of the hierarchy at all, as cells on the six faces of a cube around it.
    struct maske {
        uint32_t seite = 0;  // cells along a face's side; 0: not in use
        uint64_t* bits = nullptr;
        size_t bytes = 0;
        // Per coarse cell (GROB x GROB cells) the leaves whose cells reach into it, nearest
        // first, each with its box's margin from this origin and the distance beyond which a
        // best hit leaves it and the rest of the list out; null when they would take too much
        // memory.
        struct listenblatt {
            blattort ort;
            float rand;
            float grenze;
        };
        uint32_t* anfang = nullptr;  // per coarse cell where its list starts; one more at the end
        listenblatt* blaetter = nullptr;
        // Leaves seen over a large part of the directions (a floor, a shell around S): tested
        // for every ray, and left out of the cells, which they would fill; with their margins
        // (grenze unused).
        static const uint32_t GROSSE = 8;
        listenblatt grosse[GROSSE];
        uint32_t grossezahl = 0;
        static const uint32_t GROB = 4;
        // The cell the direction D meets on the face of its largest part.
        uint64_t zelle(vector D) const {
            const float d[3] = {D.x, D.y, D.z};
            float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
            int m = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
            float n = std::fabs(d[m]);
            // |u|, |v| <= 1: no quotient exceeds its divisor.
            float u = d[(m + 1) % 3] / n, v = d[(m + 2) % 3] / n;
            float halb = 0.5f * static_cast<float>(seite);
            uint32_t iu = static_cast<uint32_t>((u + 1.0f) * halb);
            uint32_t iv = static_cast<uint32_t>((v + 1.0f) * halb);
            iu = iu < seite ? iu : seite - 1;
            iv = iv < seite ? iv : seite - 1;
            uint64_t f = 2 * static_cast<uint64_t>(m) + (d[m] < 0);
            return (f * seite + iv) * seite + iu;
        }
        // True when a box may lie in cell i.
        bool frei(uint64_t i) const { return bits[i >> 6] >> (i & 63) & 1; }
        // The coarse cell that holds cell i.
        uint64_t grob(uint64_t i) const {
            uint64_t u = i % seite, v = i / seite % seite, f = i / seite / seite;
            uint64_t g = seite / GROB;
            return (f * g + v / GROB) * g + u / GROB;
        }
    };
    // Cells along a face's side of a mask over n entries, and the most entries its lists hold.
    static uint32_t maskeseite(uint32_t n) {
        uint32_t seite = 64;
        while (seite < 1024 && static_cast<double>(seite) * seite < 16.0 * n) seite *= 2;
        return seite;
    }
    static uint64_t maskelisten(uint32_t n) { return 8 * static_cast<uint64_t>(n) + 4096; }
    void gibfrei(maske* m);

    static const unsigned TIEFE = 48;
    // Deepest hierarchy the build makes, halving lists of up to 2^32 objects beyond TIEFE; a
    // group spans at least one of its levels and leaves at most BREITE - 1 entries on the stack.
    static const unsigned STAPEL = (BREITE - 1) * (TIEFE + 32 + 1) + 1;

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
    uint32_t* knotenobjekte = nullptr;  // anzahl per octree node

    // The origins that searches come from again and again, each with its mask and its view
    // once it has earned them. One count per origin decides both: a structure is built once
    // the searches from its origin repay its cost (its price), and all of them together hold
    // no more than vorrat bytes. Origins without a structure compete for their places by
    // counting (each stranger wears the counts down; a count at 0 frees its place); one with a
    // structure keeps its place until a more frequent origin needs the memory.
    // Two cell schemes: a mask's one size on six faces costs a search one load; views need levels for wide cones.
    struct ort {
        uint32_t s[3] = {};       // the origin's bits
        uint64_t zahl = 0;        // searches from here, halved now and then
        uint64_t gezaehlt = 0;    // zahl when last added to suchen
        uint64_t halt = 0;        // zahl at which the index next looks at this origin
        uint64_t stand = 0;       // zahl after the last halving
        // When to look at the mask and the view again, by zahl (NIE: built, or never).
        uint64_t maskepreis = 0;
        uint64_t blickpreis = 0;
        maske m;
        blick f;
        // m and f while built, else null: what a search asks for.
        const maske* fertigemaske = nullptr;
        const blick* fertigerblick = nullptr;
        bool gebaut() const { return m.seite != 0 || f.belegt; }
    };
    static const unsigned ORTE = 64;
    static constexpr uint64_t NIE = ~uint64_t(0);
    // A view is first looked at after this many searches; its price is known once its cones are.
    static const uint64_t BLICKPREIS = 32;
    ort orte[ORTE];
    // The last two origins found, for the search's first look (the eye and a lamp take turns):
    // their bits, NaN while there is none, which no search's origin is.
    struct zuletzt {
        uint32_t s[3] = {~0u, ~0u, ~0u};
        ort* o = nullptr;
    };
    zuletzt kurz[2];
    unsigned ersetze = 0;    // the one of kurz that the next origin found replaces
    // The places by their origins' bits, hashed (place + 1, 0 empty; a free place may stay in
    // it, under the origin it held last), and the hashes of origins lately searched from
    // without a place: only one seen before may take a place, not a point searched from once.
    static const unsigned TAFEL = 2 * ORTE, GESEHEN = 256;
    uint8_t tafel[TAFEL] = {};
    uint32_t gesehen[GESEHEN] = {};
    static uint32_t streuwert(vector S) {
        uint32_t s[3];
        std::memcpy(s, &S, sizeof s);
        uint32_t h = (s[0] * 0x9e3779b1u) ^ (s[1] * 0x85ebca77u) ^ (s[2] * 0xc2b2ae3du);
        return (h ^ h >> 15) | 1;  // never 0, which marks an empty entry of gesehen
    }
    void tafelbauen();
    size_t vorrat = 0;       // most memory the masks and views hold together
    uint64_t suchen = 0;     // searches so far, as last added up
    uint64_t schwund = 0;    // when the counts are next halved (every 16 schwelle, 4096 at least)
    uint64_t gebautbei = 0;  // suchen when a mask or view was last built
    // Searches of 32 + nodes: counts halve every 16 of them, no structure gives way within 4
    // of them after a build, and a build that finds no room waits one.
    uint32_t schwelle = 0;
    size_t blickgrenze = 0;  // most memory the first view may hold (each further one a sixth)
    // The place of origin S, counted as one more search (building what it has earned; a view
    // only with mitblick), or null when S has none. Its count alone goes up until something is
    // due.
    ort* ortvon(vector S, bool mitblick) {
        ort* o;
        if (std::memcmp(kurz[0].s, &S, sizeof kurz[0].s) == 0)
            o = kurz[0].o;
        else if (std::memcmp(kurz[1].s, &S, sizeof kurz[1].s) == 0)
            o = kurz[1].o;
        else
            return ortsuchen(S, mitblick);
        return ++o->zahl < o->halt ? o : ortfaellig(o, S, mitblick);
    }
    ort* ortsuchen(vector S, bool mitblick);
    ort* ortmit(vector S);  // the place held by origin S, or null
    ort* freierort();       // a place that holds and counts nothing, or null
    // Builds what o has earned, and sets when to look again.
    ort* ortfaellig(ort* o, vector S, bool mitblick);
    // Adds the searches from the places to suchen, and halves the counts when it is time.
    void zaehlen();
    // A place taken by origin S: its count starts at 0, its prices at the first looks.
    void nimm(ort* o, vector S);
    // Builds the mask or view of o when its searches repay it (whatever its cost, with
    // gewaltsam); true when built.
    bool baue(ort* o, vector S, bool sicht, bool gewaltsam);
    // Whether n more bytes for o's structures fit into vorrat once the structures of other
    // origins give way: any with gewaltsam, else those searched from less than half as often,
    // and none soon after the last build, so that origins taking turns cannot make every
    // search pay for a build. With machen they are freed, least counted first. True for o null.
    bool raum(const ort* o, size_t n, bool gewaltsam, bool machen);
    // Memory that the origins' structures hold.
    size_t gehalten() const;
    // Frees o's structures and its place.
    void raeume(ort* o);
    // The place of S, taken from the least counted when S has none (for tests).
    ort* platzfuer(vector S);
    // Builds the mask of origin herkunft: false when it would cost more than it can save, or
    // finds no room; then *preis is its count at which to look again (NIE: never).
    bool maskebauen(ort* herkunft, vector S, bool gewaltsam, uint64_t* preis);

    // The cells of the direction D of a search from f's origin, one per level at most, into
    // aus (room for MAXSTUFE + 1); answers their number.
    unsigned zellenvon(const blick& f, vector D, const blick::zelle** aus) const;
    // Builds the view from S into f (freeing what f held); false when it does not fit into
    // grenze bytes. For the view of origin herkunft (null: one of its own), also false as
    // maskebauen.
    bool baueblick(blick* f, vector S, size_t grenze, ort* herkunft = nullptr, bool gewaltsam = true,
                   uint64_t* preis = nullptr);
    void gibfrei(blick* f);

    explicit suchdaten(tree* w);
    ~suchdaten();
    suchdaten(const suchdaten&) = delete;
    suchdaten& operator=(const suchdaten&) = delete;
};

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
//    rounded dot product at the primitive's entry, and a line nearly parallel to the plane can
//    then meet it anywhere between S and that entry: an object with a clip plane is tested for
//    every ray that meets its box and never left out for lying beyond the best hit.
//    Cylinders and cones get no box of their own, not even one unbounded along the axis or
//    cut to the stretch their clip planes keep: their solver (solve_quad) answers a root for a
//    line whose part across the axis has a square below 1e-8 at any distance from the axis,
//    and a double root whenever |b^2 - 4ac| < 1e-8, which for a cylinder admits lines up to
//    sqrt(r^2 + 2.5e-9 / a) from the axis; such a line's hit, kept by every clip plane, may lie
//    anywhere in the stretch across the axis. And a double cone's two crossings may lie on its
//    two nappes, the line outside the solid between them: a clip plane that cuts the first
//    away then puts the hit where the line meets that plane, at any distance from the axis.
//    They have 11.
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
//    Its box, the cube of half side g around the centre, grows by 1e-5 (|centre| + g), and the
//    ray adds pa. A round one is solved as the sphere is, from float coefficients formed with
//    a few roundings more: the box grows by 4e-6 m^2 / g besides, and the ray adds 4 q1 / g.
// 10. A torus (torus::hit_object) of ring radius R and tube radius r: its roots come only from
//    lines that meet its bounding sphere of radius R + r (tested in double), from a quartic
//    formed in units near R and, when it converges, refined by Newton's method on the surface.
//    Outside that sphere the quartic is positive, at least ((|X| - R)^2 - r^2) ((|X| + R)^2 -
//    r^2), which 1 % of R + r beyond the sphere exceeds the rounding of its coefficients by
//    hundreds of times: the box is the sphere's, grown by 0.01 (R + r) + 1e-5 (|centre| + R +
//    r), and the ray adds pa. An ellipsoid or torus whose size is not above 1e-5 (1 + |centre|)
//    is tested for every ray.
// 11. Whatever its test reports, an object is found only on lines that meet the sphere of the
//    octree node that keeps it, by the walk's test (which the search makes too): an object
//    without a box of its own (a cylinder or cone, say) takes the box of 6 around that sphere,
//    and the ray adds knotenpa besides pa. Such a box holds the lines, not the hits: the
//    object is never left out for lying beyond the best hit, and as the walk's test takes the
//    whole line, the sphere may lie behind S: such boxes are met on the whole line.
// 12. A cylinder of radius r with clip planes (cone::hit_object), for a line whose square a of
//    its part across the axis, as the test rounds it, is at least WACHE: the two crossings lie
//    on the cylinder but for the rounding of the coefficients, which moves the line's squared
//    distance from the axis by some 20 u L^2; a double root (|b^2 - 4ac| < 1e-8) lies at the
//    line's nearest point to the axis, whose square exceeds r^2 by less than 2.5e-9 / a. So
//    every crossing lies within the cylinder grown by min(sqrt(F), F / 2r), F = 2.5e-9 /
//    WACHE + 40 u L^2 (twice the estimate), and every point reported within three times that
//    radius: from an origin inside, the crossing behind is reported ahead, mirrored about the
//    origin (1a), which lies outside the stretch as often as not. The hit is then the entry
//    kept by every plane (by the sign of a rounded product, off by 1e-6 of the distances at
//    most), or a plane's hit: the entry cut away by a plane that keeps the exit, so that the
//    segment between them, in the cylinder of three radii, crosses that plane. The line
//    therefore meets that cylinder between the planes, or where one crosses it: zylinderbox,
//    the box of those, grown by 4.8e-6 m^2 / 2r, the ray adding 4 q1 / r, holds those lines
//    (alone: the point it holds need not lie in the node's box of 11). A ray whose a, worked out from D
//    and the axis, is below WACHE + 1e-5 |D|^2 (the rotation rounds a by some 16 u |D|^2) tests
//    the cylinder whatever its box. A double cone's crossings may lie on its two nappes,
//    between which the line runs outside it: it has 11, or 14.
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
//    holds them, per nappe, and of the grown radius at its far end. c |S| <= c m / 2 + c |S|^2 /
//    2m: the box holds 1.5 c m, and the ray adds q1 c / 2e-6 m by its 1/r. The line meets that
//    box ahead of S, which is all its use in umrisse asks (11); it is not cut to the node's box.
//    A crossing behind S is reported mirrored ahead (1a), anywhere along the line: then S lies
//    between the roots, the computed c, f at S, is not above 0, and the exact one at most some
//    20 u (1 + k^2) |L|^2, L = apex - S as the test forms it. A ray tests the cone whatever its
//    box when |L|^2 - (1 + k^2) (L.axis)^2 <= 1e-5 (1 + k^2) |L|^2 in float, or when its a,
//    worked out from D and the axis, is below WACHE + 1e-5 (1 + k^2) |D|^2 (the rotation rounds
//    a by some 16 u (1 + k^2) |D|^2).
//
// zugabe: the margins the origin S of a ray adds to the boxes of the objects: box b grows by
// pa + q1 * b.kehrr. sl: |S|, as ursprungweite gives it.
struct zugabe {
    float pa, q1;
    float um(const suchdaten::rand& b) const { return pa + q1 * b.kehrr; }
};
inline zugabe zugabevon(float sl) { return zugabe{2e-5f * sl, 1e-6f * (sl * sl)}; }



// The one pruning rule (Margins, 5): a box whose hits lie no nearer than g is left out beyond a
// best hit at bd.
inline bool jenseits(float g, float bd) { return g > bd && g > 0.004f; }

// Half the angle of the cone of directions from S within which a line through S may meet the
// sphere (C, r) by the octree's float test, for |D|^2 >= BLICKMASS; negative when the cone is
// wider than 30 degrees (S inside or near the sphere).
double sichtkegel(vector S, vector C, float r);
// Half the angle of the cone around the line from S through C within which every line meets
// the sphere by that test; negative when there is none, or when sichtkegel has none.
double sichtkern(vector S, vector C, float r);

// How far beyond its surface a sphere's hit test may report a hit, for a ray from the origin.
float kugelzugabe(const sphere* s);

#endif
