/*
 * Renders a pixel rectangle in one of three ways: pixel by pixel through writexy, adaptively by
 * splitting boxes whose sampled colours differ, or into a memory buffer that goes to a raw file in
 * one piece. The adaptive run first sets up pixcache, its origin and its limits; oray and
 * getrcolor depend on them until raytraceboxR frees the cache. Rows and boxes poll abbruchpunkt,
 * so a signal can end a long render between them.
 */
#include "render/screen.h"

#include "frontend/quolve.h"
#include "geometry/obj.h"
#include "render/ray.h"
#include "scene/world.h"

#include <cstdlib>
#include <iostream>
#include <new>

static_assert(sizeof(cbyte) == 3, "the batch buffer is written as r, g, b bytes");

// Origin of the adaptive driver's pixel cache, valid during one raytraceboxR.
static unsigned short cachex, cachey;

void writeqvheader(FILE* f, unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2) {
    const unsigned short v[4] = {x1, y1, x2, y2};
    unsigned char b[8];
    for (int k = 0; k < 4; ++k) {
        // Splitting by hand keeps the file independent of the host's byte order: 320 is 0x0140 and
        // becomes 0x40, 0x01.
        b[2 * k] = static_cast<unsigned char>(v[k] & 0xff);
        b[2 * k + 1] = static_cast<unsigned char>(v[k] >> 8);
    }
    std::fwrite(b, 1, sizeof b, f);
}

static void zeile(int y) {
    abbruchpunkt();
    std::cout << "PID: " << pwelt->pid << " Berechne Zeile: " << y + 1 << ".\r" << std::flush;
}

// The far edges x2 and y2 are excluded here, whereas raytraceboxR samples them.
void ray::raytracebox(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2, unsigned short s) {
    for (int y = y1; y < y2; ++y) {
        zeile(y);
        for (int x = x1; x < x2; ++x) writexy(static_cast<unsigned short>(x), static_cast<unsigned short>(y), s);
    }
}

void ray::raytraceboxR(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2, unsigned short s,
                       unsigned short p) {
    // An inverted rectangle has no sample positions; the cache could not address them.
    if (x2 < x1 || y2 < y1) return;
    // Both corners are sampled, hence the + 1: x from 10 to 14 needs 5 cells per row.
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    speicherpruefen(n, sizeof(cbyte));
    pixcache = new (std::nothrow) cbyte[n];
    allocerror(pixcache);
    // White marks a cell as not traced yet; getrcolor and the count after the run both test for
    // it.
    for (size_t k = 0; k < n; ++k) pixcache[k] = cbyte(255, 255, 255);
    pixbreite = static_cast<unsigned short>(w);
    pixskala = s;
    maxschritt = p;
    cachex = x1;
    cachey = y1;
    oray(x1, y1, x2, y2);
    size_t frei = 0;
    for (size_t k = 0; k < n; ++k)
        if (pixcache[k].r == 255 && pixcache[k].g == 255 && pixcache[k].b == 255) ++frei;
    std::cout << static_cast<double>(frei) / static_cast<double>(n) * 100 << " Prozent beim Pixelbild gespart\n"
              << frei << " gespart\n";
    delete[] pixcache;
    pixcache = nullptr;
}

// w is the row length of the whole cache, not the width of the current box. Coordinates are
// absolute, so the cache origin is subtracted first.
void ray::getrcolor(unsigned short x, unsigned short y, unsigned short w, unsigned short s, cbyte* out) {
    cbyte* cell = &pixcache[static_cast<size_t>(y - cachey) * w + static_cast<size_t>(x - cachex)];
    if (cell->r == 255 && cell->g == 255 && cell->b == 255) {
        color c;
        showpoint(x, y, pwelt, &c);
        *cell = cbyte(c);
        writecxy(x, y, s, *cell);
    }
    *out = *cell;
}

// Neighbouring quarters share the samples on mx and my, which the cache hands from one call to the
// next. The recursion ends once neither side is longer than 1.
void ray::oray(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2) {
    abbruchpunkt();
    cbyte c1, c2, c3, c4, c5;
    const unsigned short mx = static_cast<unsigned short>((x1 + x2) / 2);
    const unsigned short my = static_cast<unsigned short>((y1 + y2) / 2);
    getrcolor(x1, y1, pixbreite, pixskala, &c1);
    getrcolor(x2, y1, pixbreite, pixskala, &c2);
    getrcolor(x1, y2, pixbreite, pixskala, &c3);
    getrcolor(x2, y2, pixbreite, pixskala, &c4);
    getrcolor(mx, my, pixbreite, pixskala, &c5);
    if (x2 - x1 <= 1 && y2 - y1 <= 1) return;
    // Even colours count only once a side is down to maxschritt, so that small detail between the
    // samples of a large box is not missed. With maxschritt 8, a box of side 16 is split
    // unconditionally, and its quarters of side 8 are judged by their colours.
    if ((x2 - x1 > maxschritt && y2 - y1 > maxschritt) || !testcolors(c1, c2, c3, c4, c5)) {
        oray(x1, my, mx, y2);
        oray(mx, y1, x2, my);
        oray(mx, my, x2, y2);
        oray(x1, y1, mx, my);
        return;
    }
    writecboxxy(x1, y1, static_cast<unsigned short>(x2 - x1), static_cast<unsigned short>(y2 - y1), pixskala, c1);
}

static bool gleich(cbyte a, cbyte b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Equality is exact, without tolerance: one step in one channel forces a split.
bool ray::testcolors(cbyte c1, cbyte c2, cbyte c3, cbyte c4, cbyte c5) {
    return gleich(c1, c2) && gleich(c1, c3) && gleich(c1, c4) && gleich(c1, c5);
}

void ray::raytracebuffer(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2, char* name) {
    // An empty or inverted rectangle writes its header and no pixels.
    const size_t w = x2 > x1 ? static_cast<size_t>(x2 - x1) : 0;
    const size_t h = y2 > y1 ? static_cast<size_t>(y2 - y1) : 0;
    speicherpruefen(w * h, sizeof(cbyte));
    cbyte* bild = new (std::nothrow) cbyte[w * h > 0 ? w * h : 1];
    allocerror(bild);
    for (int y = y1; y < y2; ++y) {
        zeile(y);
        for (int x = x1; x < x2; ++x) {
            color c;
            showpoint(static_cast<unsigned short>(x), static_cast<unsigned short>(y), pwelt, &c);
            bild[static_cast<size_t>(y - y1) * w + static_cast<size_t>(x - x1)] = cbyte(c);
        }
    }
    std::cout << "\n" << "schreibe Datei " << name << "\n";
    // Opened only after the last pixel is computed, so a render ended early leaves an existing
    // file untouched.
    FILE* f = std::fopen(name, "w+");
    if (!f) {
        std::cerr << "ray: Fehler beim öffnen der Datei " << name << "\n";
        std::exit(1);
    }
    writeqvheader(f, x1, y1, x2, y2);
    std::fwrite(bild, sizeof(cbyte), w * h, f);
    std::fclose(f);
    std::cout << "fertig!\n";
    delete[] bild;
}
