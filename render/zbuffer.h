// The z-buffer renderer: object by object, one ray per pixel of each object's screen rectangle.
// The constructor renders the whole picture; the object lives for one render.
#ifndef QUOLVE_RENDER_ZBUFFER_H
#define QUOLVE_RENDER_ZBUFFER_H

#include <cstddef>

#include "geometry/vect.h"

class obj;
class tree;

class zbuffer {
public:
    // Renders the grid of (x2 - x1 + 1) x (y2 - y1 + 1) pixels at pixel scale s; p is the block
    // limit of the adaptive background fill of "ZR", 0 for pixel by pixel. An empty or inverted
    // rectangle draws nothing.
    zbuffer(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2, unsigned short s,
            unsigned short p);
    ~zbuffer();
    zbuffer(const zbuffer&) = delete;
    zbuffer& operator=(const zbuffer&) = delete;

private:
    vector ecke[3];  // screen square; only ecke[0] is moved to the camera
    vector normale;  // unit normal of the screen plane
    vector auge;
    vector min;  // projected box of the current object, screen-square units
    vector max;
    unsigned short breite;  // grid width w; the grid has w + 1 columns
    unsigned short hoehe;   // grid height h; h + 1 rows
    unsigned short pixskala;
    unsigned short maxschritt;
    int x1, x2, y1, y2;  // pixel rectangle of the current object, bounds included
    float* tiefenpuffer;  // 0 = nothing drawn yet
    cbyte* farbpuffer;

    void kammove(vector* v);
    void polyrot(vector* v);
    vector tf(vector q);
    void sortmin(vector v);
    void ray(tree* t);
    void anzeigen(obj* o);
    void zray(obj* o, int x, int y);
    void calc_background();
    void getrcolor(cbyte* out, unsigned short x, unsigned short y);
    void ozray(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2);

    // View direction of grid pixel (x, y).
    vector richtung(int x, int y) const;
    size_t index(int x, int y) const;
    // Background colour along D, stored at (x, y) and drawn there.
    void hintergrund(int x, int y, vector D);
    void setze(int x, int y, cbyte c);
};

#endif
