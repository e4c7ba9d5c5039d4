// Progressive shooting solver: form factors, visibility through the tracer, adaptive splitting.
#ifndef QUOLVE_RADIOSITY_RADIOSITY_H
#define QUOLVE_RADIOSITY_RADIOSITY_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "geometry/vect.h"
#include "radiosity/blattfolge.h"
#include "radiosity/sichtbuendel.h"

class obj;
class patchtree;
struct schichtlinie;
class tree;

// Stop threshold for the largest unshot energy and tolerance of the growth test.
extern const float ABBEPS;
// Factor on a light source's staerke when it is shot.
extern const float RAYFAK;
// Progress lines and bounce dots come every AUSGABE-th time.
extern const char AUSGABE;
// Bytes the solver may keep for the receivers seen from repeated sending points.
extern const size_t SICHTSPEICHER;

class radios {
public:
    // One receiver of a gathering. A list only grows: occupied entries first, then at least
    // one free entry (empfaenger null).
    class fflist {
    public:
        float ff = 0;
        patchtree* empfaenger = nullptr;
        fflist* naechst = nullptr;
        obj* objekt = nullptr;
        vector punkt;    // where the visibility ray meets the receiver's plane
        vector normale;  // normal the visibility ray found on the receiver's object

        fflist() = default;
        // Frees the rest of the chain.
        ~fflist();
        fflist(const fflist&) = delete;
        fflist& operator=(const fflist&) = delete;
    };

    fflist* spakt;
    fflist* spliste;
    uint32_t spanzahl;
    bool teilen;
    bool direktlicht;
    fflist* ffakt;
    fflist* ffliste;
    uint32_t ffanzahl;
    uint16_t x1, y1, x2, y2;
    uint16_t pixskala;
    uint16_t maxschritt;
    // The shooting loop stops once this many iterations have run.
    uint32_t abbanz = 4294967295u;
    // Shots of the shooting loop of the last verteile.
    uint32_t schritte = 0;
    // Gatherings of an element from a point it has gathered from before, with no element made
    // or freed since, take the receivers seen then instead of tracing them again (the results
    // are the same to the bit). Off, every gathering traces.
    bool zwischenspeicher = true;
    size_t sichtgrenze = SICHTSPEICHER;  // bytes the kept gatherings may take
    // The self-occlusion test leaves out the elements whose layer (radiosity/schicht.h) the
    // line misses up to the receiver's distance, first the whole mesh's; a visibility ray asks
    // the index only whether the receiver's object comes first, and the ray to a vertex is
    // traced once for all leaves around it; the leaves come from rows (radiosity/blattfolge.h).
    // Off, every element the line meets is gone down into and every ray searches (the
    // reference the tests compare with).
    bool sichtsparen = true;

    // Gives every object of the octree a fresh mesh.
    radios(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t pixskala,
           uint16_t maxschritt, bool teilen, bool direktlicht);
    // Frees the transfer lists; the meshes stay with the primitives.
    ~radios();
    radios(const radios&) = delete;
    radios& operator=(const radios&) = delete;

    void createpatches(tree* node);
    // The whole solve; ends the process when no element has energy left to shoot.
    void verteile();
    void verteile_groesstes(patchtree* t, float E, obj* o);
    // Leaf with the most unshot energy (null when none holds more than 0), with the total.
    patchtree* maxenergie(tree* node, float* max, float* sum, obj** o);
    patchtree* scan_objs(tree* node, float* max, float* sum, obj** o, char modus);
    void suche_max_patch(patchtree* t, patchtree** best, obj** o, obj* owner, float* max,
                         float* sum);
    void verteile_color(patchtree* t, obj* owner);
    void eigen_color(patchtree* t, obj* owner);
    // The radiosity picture through the z-buffer (radiosity/twopass.cpp).
    void anzeige();

    void ffpush(float ff, patchtree* t, obj* o, vector x, vector n);
    void sppush(float ff, patchtree* t, obj* o, vector x, vector n);
    void ffpop();
    void sppop();
    // Gathers every leaf below node from the sending point p with sender normal n (zero for a
    // point lamp), cone half-angle winkel (0 for none) and sending element (null for lights).
    void scan_tree(tree* node, vector p, vector n, float winkel, patchtree* sender);
    void scan_patchtree(obj* o, patchtree* t, patchtree* sender, vector p, vector n,
                        float winkel);
    // Whether an element below node other than ausser hides the receiver at dist along the
    // line l; sparing, the elements whose layer l misses up to the hiding distance are left out.
    bool scan_down(float dist, patchtree* node, patchtree* ausser, const schichtlinie& l);
    float calcff(vector x, vector nr, vector p, vector ns, vector d, float A);
    static float ausdehnung(patchtree* t);
    float fehler(patchtree* t, patchtree* sender);
    static float fehlerwert(vector mt, vector nt, float et, vector ms, vector ns, float es);
    void verteileff(float B, float rho, color c);
    void verteileffminA(float I, color c);
    void verteileffsp(vector p);
    void calcenergie(float* diffus, float* spiegel, float* trans, obj* o, float E);
    color getobjcolor(obj* o, vector P, patchtree* t);

    // Bytes the kept gatherings take now and at most so far.
    size_t sichtbytes() const { return belegt; }
    size_t sichtspitze() const { return spitze; }

private:
    // A leaf that a gathering found visible: the direction of the ray that saw it, where that
    // ray meets its plane, the normal found there, and whether only a corner was seen.
    struct sicht {
        patchtree* t;
        obj* o;
        vector x;
        vector N;
        vector d;
        bool teilweise;
        float weite;  // the leaf's extent (ausdehnung) where known, else below 0
    };
    // What a gathering from one point found, with the search counts its rays added.
    struct blick {
        uint32_t ort[3];
        std::vector<sicht> sichten;
        uint32_t gespart;
        uint32_t mehr;
    };
    struct ortshash {
        size_t operator()(const uint32_t* k) const;
    };
    struct ortsgleich {
        bool operator()(const uint32_t* a, const uint32_t* b) const;
    };

    void durchlaufe(tree* node, vector p, vector n, float winkel, patchtree* sender);
    void sammle(obj* o, patchtree* t, patchtree* sender, vector p, vector n, float winkel,
                unsigned tiefe);
    bool sichtbar(obj* o, patchtree* t, vector p, vector n, float winkel, sicht* s);
    // The same for the leaf t with reference point m, vertex plane normal e and vertices ecken.
    bool sieht(obj* o, patchtree* t, vector m, vector e, const vector* ecken, vector p,
               vector n, float winkel, sicht* s);
    // zuerst for the ray from the gathering's point p to a vertex at v, each ray traced once
    // per gathering and object: a vertex is shared by the leaves around it.
    bool eckenblick(obj* o, vector p, vector v, vector* d, vector* P, vector* N);
    // Whether o is the first object along p + s*d, with the point and normal found there.
    bool zuerst(obj* o, vector p, vector d, vector* P, vector* N);
    // Form factor of a visible leaf; true when the leaf is to be halved instead. *n becomes the
    // sender normal the form factor used.
    // z, where given, is s.t's row with what the element tree would give.
    bool formfaktor(const sicht& s, const blattzeile* z, patchtree* sender, vector p, vector* n,
                    unsigned tiefe, float* ff, float* err);
    void aufnehmen(const sicht& s, const blattzeile* z, patchtree* sender, vector p, vector n,
                   float winkel, unsigned tiefe);
    // Repeats a kept gathering; false (nothing done) when one of its leaves would be halved.
    bool wiederhole(const blick& b, patchtree* sender, vector p, vector n);
    void behalte(const uint32_t* ort, uint32_t gespart, uint32_t mehr);
    void vergiss();
    // Shoots a point light source of intensity I and colour c from p.
    void lichtschuss(vector p, vector n, float winkel, float I, color c);

    // What the vertex rays of the running gathering found, by the vertex's bits and object.
    struct eckeneintrag {
        uint32_t k[3];
        obj* o;
        unsigned long stempel;
        bool zuerst;
        uint32_t gespart, mehr;  // what the ray added to the search counts
        vector P, N;
    };
    static const size_t ECKEN = 1024;
    std::vector<eckeneintrag> ecken = std::vector<eckeneintrag>(ECKEN);
    unsigned long eckenstempel = 0;
    uint32_t eckenort[3] = {0, 0, 0};  // bits of the point they were traced from,
    obj* eckenstart = nullptr;          // the body they left
    bool eckenstatistik = true;         // and whether they counted

    // The rays to the leaves of a run of rows of one object, decided by that object's own test
    // where the index shows nothing else can come first.
    sichtbuendel buendel;
    struct buendellauf {
        size_t von;  // first row
        float lo[3], hi[3];
        bool mitkasten;  // false: no leaf with vertices, or no box
    };
    std::vector<buendellauf> laeufe;  // in row order, closed by one at the rows' end
    const tree* laufwurzel = nullptr;
    unsigned long laufstand = 0;
    size_t laufzeilen = 0;
    std::vector<vector> buendelecken;
    void laeufefuer(const tree* node, const std::vector<blattzeile>& zeilen);

    // The leaves in gathering order, and the sending element's part of the error estimate.
    blattfolge folge;
    struct {
        vector m, n;
        float weite;
    } absender;

    // Kept gatherings, the most recently used first, found by their point's bits.
    std::list<blick> blicke;
    std::unordered_map<const uint32_t*, std::list<blick>::iterator, ortshash, ortsgleich> orte;
    unsigned long blickstand = 0;      // netzstand() the kept gatherings were made at
    static const size_t GESEHEN = 4096;
    std::vector<uint32_t> gesehen;     // bits of recent points gathered from, three words each
    std::vector<sicht>* aufzeichnung = nullptr;  // where a running gathering notes its leaves
    std::vector<sicht> notizen;
    std::vector<float> formfaktoren;
    size_t belegt = 0;
    size_t spitze = 0;
};

#endif
