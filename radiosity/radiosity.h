// Progressive shooting solver: form factors, visibility through the tracer, adaptive splitting.
#ifndef QUOLVE_RADIOSITY_RADIOSITY_H
#define QUOLVE_RADIOSITY_RADIOSITY_H

#include <cstdint>

#include "geometry/vect.h"

class obj;
class patchtree;
class tree;

// Stop threshold for the largest unshot energy and tolerance of the growth test.
extern const float ABBEPS;
// Factor on a light source's staerke when it is shot.
extern const float RAYFAK;
// Progress lines and bounce dots come every AUSGABE-th time.
extern const char AUSGABE;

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
    bool scan_down(float dist, patchtree* node, patchtree* ausser, vector p, vector d);
    float calcff(vector x, vector nr, vector p, vector ns, vector d, float A);
    float ausdehnung(patchtree* t);
    float fehler(patchtree* t, patchtree* sender);
    void verteileff(float B, float rho, color c);
    void verteileffminA(float I, color c);
    void verteileffsp(vector p);
    void calcenergie(float* diffus, float* spiegel, float* trans, obj* o, float E);
    color getobjcolor(obj* o, vector P, patchtree* t);

private:
    void sammle(obj* o, patchtree* t, patchtree* sender, vector p, vector n, float winkel,
                unsigned tiefe);
    // Shoots a point light source of intensity I and colour c from p.
    void lichtschuss(vector p, vector n, float winkel, float I, color c);
};

#endif
