// Hexahedron given by its eight corners, tested face by face.
#ifndef QUOLVE_GEOMETRY_BLOCK_H
#define QUOLVE_GEOMETRY_BLOCK_H

#include <cstdint>

#include "geometry/obj.h"
#include "geometry/polygon.h"

class patch;

class block : public grobj {
public:
    // Faces and entry point of the last ray test, by whichever caller; the texture mapping does
    // not trust them and finds the face from the point.
    uint8_t eintrittsseite = 8;  // 8: the last test on a complete block hit nothing
    uint8_t austrittsseite = 0;
    uint8_t fertig = 0;  // 1 once corner 7 is set and the faces are built
    vector eintrittspunkt;
    vector ecke[8];
    polygon seite[6];
    patch* netz = nullptr;  // radiosity mesh, owned

    block() = default;
    ~block() override;
    block(const block&) = delete;
    block& operator=(const block&) = delete;

    // Corner i (0 to 7; larger indices are refused). Corner 7 builds the six faces.
    void setvector(unsigned char i, vector v);

    void surfaceCol(color* c, vector p, cover* k) override;
    bool hit_object(vector O, vector D, bool transp, vector* H1, vector* N1, vector* H2,
                    vector* N2) override;
    bool testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) override;
    bool getpoints(vector* p, unsigned short i) override;
    void createpatch(float minA, float e) override;
    patchtreelist* getpatchlist() override;
    color getpatchcolor(vector a, vector b, vector d) override;
};

#endif
