// The nearest-hit index beside the octree, one module in these files:
//   suche.h            what the program sees: suchbaum (build, search, sizes, report) and psuche
//   suche_daten.h      the data of one index, gathered from the parts below (this file)
//   suche_knoten.h     entries, wide groups and node spheres; the Margins that pad every box
//                      (which the primitives' hit tests point to)
//   suche_teilung.h/.cpp  the split of an object hierarchy (binned surface-area heuristic)
//   suche_bau.cpp      the build: each object's box, the hierarchies, the guards, the sizes
//   suche_wache.h/.cpp the guards of clipped cylinders and cones, grouped by axis and apex
//   suche_ebenenwache.h/.cpp the guard of the clip planes, their normals bundled by direction
//   suche_strahl.h     the ray set-up and the box and node-sphere tests that the search and
//                      the counting share
//   suche_lauf.cpp     the search itself, front to back through the hierarchies
//   suche_masken.h/.cpp   direction masks of frequent origins
//   suche_orte.h/.cpp  the cache of frequent origins, which owns their masks and views
//   suche_zaehlung.h/.cpp the search statistics: subtree boxes, views, the lines' node hits
// Nothing outside the index and its tests includes this.
#ifndef QUOLVE_RENDER_SUCHE_DATEN_H
#define QUOLVE_RENDER_SUCHE_DATEN_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "geometry/obj.h"
#include "geometry/seiten.h"
#include "geometry/tree.h"
#include "render/suche_knoten.h"
#include "render/suche_masken.h"
#include "render/suche_orte.h"
#include "render/suche_zaehlung.h"

class wachen;
class ebenenwache;

// n fields of T for a build (at least one), counted into *bytes; the program ends when they
// cannot be had. Fields without a constructor are untouched yet, so large ones can still take
// large pages.
template <class T>
T* neuefelder(size_t n, size_t* bytes) {
    T* p = new (std::nothrow) T[n > 0 ? n : 1];
    allocerror(p);
    grossseiten(p, sizeof(T) * (n > 0 ? n : 1));
    *bytes += sizeof(T) * (n > 0 ? n : 1);
    return p;
}

class suchdaten : public suchknoten, public suchmasken, public suchzaehlung, public suchorte {
public:
    // The octree (suche_knoten.h).
    uint32_t knotenzahl = 0;  // octree nodes
    uint32_t objektzahl = 0;  // objects kept by all of them
    tree** baumknoten = nullptr;  // octree nodes in the walk's order
    kugel* kugeln = nullptr;      // their spheres
    uint32_t* marke = nullptr;    // per octree node: the search whose line met its sphere
    uint32_t* geprueft = nullptr; // per octree node: the search that tested its sphere alone
    uint32_t stempel = 0;
    // Per octree node, the box of its subtree's spheres, for the statistics (suche_zaehlung.h).
    teilbaum* teilbaeume = nullptr;
    // Objects whose hit lies within their padded box, or no nearer than its entry (Margins, 1a,
    // 3, 15), in a hierarchy of groups (suche_knoten.h); the others are tested for every ray.
    gruppe* gruppen = nullptr;  // root first
    rand* gruppenrand = nullptr;  // per group, over its children's boxes
    uint32_t gruppenzahl = 0;
    eintrag* eintraege = nullptr;
    uint32_t eintragzahl = 0;
    bool mitkugeln = false;  // a sphere among them (only spheres' leaves draw cones in a mask)
    eintrag* immer = nullptr;
    uint32_t immerzahl = 0;
    // Objects whose box holds the lines that can hit them, not the hits (suche_knoten.h).
    umrissbaum umrisse;
    // Clipped cylinders and double cones whose box in the hierarchy holds the hits only of the
    // rays their guard lets by (Margins, 12 and 14): per ray, those the guard stops are tested
    // whatever their box.
    wachen* wache = nullptr;
    static constexpr double WACHE = 1e-4;  // the guard's least a
    // Objects with clip planes in the hierarchy, whose boxes hold the hits of the rays that cross
    // each plane at a fair angle (Margins, 15): a ray that the planes' guard finds running nearly
    // along a bundle of them searches the bundle's own hierarchy of those objects' boxes, which
    // hold the lines that can hit them, on the whole line, nothing left out for lying beyond.
    ebenenwache* ebenen = nullptr;
    umrissbaum* ebenenbaeume = nullptr;  // per bundle of the guard
    // Every object's entry, by address, for the searches that ask whether one object comes
    // first; built at the first of them.
    std::vector<eintrag> ziele;
    eintrag letztesziel{nullptr, 0, 0};  // the last asked for (blatt knotenzahl: none)
    // The entry of o, or null when o is no object of the index or is kept twice.
    const eintrag* zielvon(obj* o);
    size_t bytes = 0;   // memory held
    uint64_t bauten = 0;  // masks and views built
    size_t spitze = 0;  // memory held while building
    void gibfrei(maske* m);
    uint32_t* knotenobjekte = nullptr;  // anzahl per octree node

    // The origins' cache (suche_orte.h): the places, the last two found, their hash table.
    ort orte[ORTE];
    zuletzt kurz[2];
    unsigned ersetze = 0;    // the one of kurz that the next origin found replaces
    // The places by their origins' bits, hashed, and the origins lately searched from without
    // a place (suche_orte.h).
    uint8_t tafel[TAFEL] = {};
    uint32_t gesehen[GESEHEN] = {};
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
    // The subtree boxes of the node spheres, for the statistics.
    void baueteilbaeume();

    explicit suchdaten(tree* w);
    ~suchdaten();
    suchdaten(const suchdaten&) = delete;
    suchdaten& operator=(const suchdaten&) = delete;
};

#endif
