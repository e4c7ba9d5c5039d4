// The one scene and settings record of the process.
#ifndef QUOLVE_SCENE_WORLD_H
#define QUOLVE_SCENE_WORLD_H

#include <cstddef>
#include <cstdint>

#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "geometry/turbo.h"

class texture;
class muster;
class texture3d;
class wave;
class lamp;
class spot;
class lichtpoly;
class obj;
class cover;

class world {
public:
    int breite = 0;  // picture size in logical pixels
    int hoehe = 0;
    int x1 = 0;  // render rectangle
    int x2 = 0;
    int y1 = 0;
    int y2 = 0;
    int pixskala = 1;    // screen pixels per logical pixel
    int maxschritt = 0;  // "p:": block limit of the adaptive driver, 0 for the plain one
    float sichtx = 0;
    float sichty = 0;
    char abtastung = 'R';  // anti-aliasing mode letter
    uint8_t methode = 0;   // 0 ZB, 1 ZR, 2 RY, 3 RD, 4 RDY
    color hintergrund;
    vector kamera;
    vector blick;
    float sicht = 1.0f;  // "x:" as last read
    uint8_t blende = 16;
    uint8_t entf = 10;
    int kamnr = 0;
    float minflaeche = 0;  // "a:"
    int teilen = 0;        // "t:"
    int direktlicht = 0;   // "d:"
    int pid = 0;
    color ambient;
    color grundlicht;
    float nebel = -1.0f;
    texture* himmeltex = nullptr;
    texture* bodentex = nullptr;
    muster* himmelmuster = nullptr;
    muster* bodenmuster = nullptr;
    turbo himmelturbo;
    turbo bodenturbo;
    vector himmelversatz;
    vector bodenversatz;
    bgsphere himmelkugel;
    polygon boden;
    bool himmelan = false;
    bool bodenan = false;
    muster* musterliste = nullptr;
    wave* wellenliste = nullptr;
    lamp* lampen = nullptr;
    spot* strahler = nullptr;
    lichtpoly* lichtflaechen = nullptr;
    obj* objekte = nullptr;
    texture* texturen = nullptr;
    texture3d* texturen3d = nullptr;
    cover* oberflaechen = nullptr;

    // Reads the settings and the scene; ends the program on every fatal input error.
    world();
    ~world();
    world(const world&) = delete;
    world& operator=(const world&) = delete;

    // Opens "raytrace_1", reads its four lines into the settings fields and closes it; ends the
    // program when the file cannot be opened. start selects the constructor's patterns; wort is
    // the caller's word store of groesse bytes for the method word.
    void leseraytrace(bool start, char* wort, size_t groesse);
    // Reads "./scene" into the lists and builds the octree; wort is the parser's word store.
    void leseszene(char* wort);
    // Builds the octree over the main objects into ptree; the octree then owns them.
    void gentree();
    // Prepares the next frame of the camera path; its number, or 0 past the last camera.
    int step(int side);
    // Turns every star of the planet, for the sun also the sun lamps, about the origin.
    void posplanet(unsigned short planet, vector angles);
};

extern world* pwelt;

// Names of the planets 1 to 11.
extern const char planetenname[11][11];

#endif
