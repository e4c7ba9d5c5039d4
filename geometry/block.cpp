#include "geometry/block.h"

#include <cmath>

#include "geometry/sphere.h"
#include "radiosity/patches.h"

// Corners of each face, vertex 0 first.
static const unsigned char seitenecken[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {0, 4, 7, 3},
                                                 {0, 1, 5, 4}, {3, 2, 6, 7}, {4, 5, 6, 7}};

// The faces go after this body, face 5 first.
block::~block() { delete netz; }

void block::setvector(unsigned char i, vector v) {
    if (i > 7) return;
    ecke[i] = v;
    if (i != 7) return;
    fertig = 1;
    for (int f = 0; f < 6; f++)
        for (unsigned char k = 0; k < 4; k++) seite[f].setvector(k, ecke[seitenecken[f][k]]);
}

// The face whose plane p lies on, the nearest plane, the first face on a tie. The faces that
// the last ray test recorded belong to whichever ray met the block last, often not the ray that
// found p.
void block::surfaceCol(color* c, vector p, cover* k) {
    int f = 0;
    float beste = 0;
    for (int i = 0; i < 6; i++) {
        float d = std::fabs(dot(p - seite[i].punkt[0], seite[i].normale));
        if (i == 0 || d < beste) {
            f = i;
            beste = d;
        }
    }
    seite[f].surfaceCol(c, p, k);
}

// Every hit is one of a face's, a polygon's: the nearest-hit index bounds it by the faces'
// padded boxes (render/suche_knoten.h, Margins 8).
bool block::hit_object(vector O, vector D, bool transp, vector* H1, vector* N1, vector* H2,
                       vector* N2) {
    if (fertig == 0) return false;
    eintrittsseite = 8;
    vector A, AN, B, BN, X, XN;
    int a = 0;
    while (a < 6 && !seite[a].hit_object(O, D, transp, &A, &AN, &X, &XN)) a++;
    if (a == 6) return false;
    int b = a + 1;
    while (b < 6 && !seite[b].hit_object(O, D, transp, &B, &BN, &X, &XN)) b++;
    if (b == 6) {
        eintrittsseite = austrittsseite = static_cast<uint8_t>(a);
        eintrittspunkt = A;
        *H1 = *H2 = A;
        *N1 = AN;
        if (N2 != nullptr) *N2 = AN;
        return true;
    }
    if (dist(O, B) > dist(O, A)) {
        eintrittsseite = static_cast<uint8_t>(a);
        austrittsseite = static_cast<uint8_t>(b);
        eintrittspunkt = A;
        *H1 = A;
        *N1 = AN;
        *H2 = B;
        if (N2 != nullptr) *N2 = BN;
    } else {
        // Ties go to the face with the higher index.
        eintrittsseite = static_cast<uint8_t>(b);
        austrittsseite = static_cast<uint8_t>(a);
        eintrittspunkt = B;
        *H1 = B;
        *N1 = BN;
        *H2 = A;
        if (N2 != nullptr) *N2 = AN;
    }
    return true;
}

bool block::testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) {
    vector a = ecke[0], b = ecke[0];
    for (const vector& q : ecke) {
        a = vector(std::fmin(a.x, q.x), std::fmin(a.y, q.y), std::fmin(a.z, q.z));
        b = vector(std::fmax(b.x, q.x), std::fmax(b.y, q.y), std::fmax(b.z, q.z));
    }
    *bmin = a;
    *bmax = b;
    // Every corner inside lo..hi is the same as the corners' box inside it.
    return boxinside(a, b, lo, hi);
}

bool block::getpoints(vector* p, unsigned short i) {
    if (i < 1 || i > 8) return false;
    *p = ecke[i - 1];
    return true;
}

void block::createpatch(float minflaeche, float e) {
    neuesnetz<blockpatch>(&netz, minflaeche, e, ecke[0], ecke[1], ecke[2], ecke[3], ecke[4],
                          ecke[5], ecke[6], ecke[7]);
}

patchtreelist* block::getpatchlist() { return netzliste(netz); }

color block::getpatchcolor(vector a, vector b, vector d) { return netzfarbe(netz, a, b, d); }
