#include "scene/world.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "geometry/obj.h"
#include "geometry/tree.h"
#include "geometry/wave.h"

world* pwelt = nullptr;

world::world() {
    pid = getpid();
    printf("Lade Daten\n");
    char wort[88] = "";
    leseraytrace(true, wort, sizeof wort);
    sichtx = sicht;
    sichty = sicht;
    leseszene(wort);
}

world::~world() {
    delete wellenliste;
    delete oberflaechen;
    delete ptree;
    ptree = nullptr;
}

// Scene entries and the octree are read and built here.
void world::leseszene(char*) {}

static uint8_t methodencode(const char* w) {
    static const char* const woerter[5] = {"ZB", "ZR", "RY", "RD", "RDY"};
    for (uint8_t i = 0; i < 5; i++)
        if (strcmp(w, woerter[i]) == 0) return i;
    return 2;
}

// A word of at most groesse - 1 characters. The rest of a longer word is passed over: such a
// word matches no method, as it would whole, and the line goes on after it.
static bool lesewort(FILE* f, char* wort, size_t groesse) {
    char muster[24];
    snprintf(muster, sizeof muster, "%%%zus", groesse - 1);
    if (fscanf(f, muster, wort) != 1) return false;
    if (strlen(wort) == groesse - 1) {
        int c;
        while ((c = getc(f)) != EOF && !isspace(c)) {
        }
        if (c != EOF) ungetc(c, f);
    }
    return true;
}

// Each line stops at its first item that fails, and a failed line stops the lines after it.
static bool zeile1(FILE* f, bool start, int* breite, int* hoehe) {
    if (start) {
        unsigned a, b;
        return fscanf(f, "x1:%u y1:%u x2:%d y2:%d\n", &a, &b, breite, hoehe) == 4;
    }
    int a, b;
    return fscanf(f, "x1:%d y1:%d x2:%d y2:%d\n", &a, &b, breite, hoehe) == 4;
}

void world::leseraytrace(bool start, char* wort, size_t groesse) {
    FILE* f = fopen("raytrace_1", "r+");
    if (f == nullptr) {
        fputs("quolve: Fehler beim lesen der Datei raytrace_1!\n", stderr);
        exit(1);
    }
    int n = -1;
    bool gut = zeile1(f, start, &breite, &hoehe) &&
               fscanf(f, "x1:%d y1:%d x2:%d y2:%d\n", &x1, &y1, &x2, &y2) == 4 &&
               fscanf(f, "x:%f m:%n", &sicht, &n) == 1 && n >= 0 && lesewort(f, wort, groesse);
    if (gut) {
        methode = methodencode(wort);
        gut = fscanf(f, " p:%d a:%f t:%d d:%d\n", &maxschritt, &minflaeche, &teilen,
                     &direktlicht) == 4;
    }
    if (gut) {
        char m;
        unsigned pix, bl, en;
        int r = fscanf(f, "Meth:%c Pixel:%u Blende:%u Entf:%u", &m, &pix, &bl, &en);
        if (r >= 1) abtastung = m;
        if (r >= 2) pixskala = static_cast<int>(pix);
        if (r >= 3) blende = static_cast<uint8_t>(bl);
        if (r >= 4) entf = static_cast<uint8_t>(en);
    }
    fclose(f);
}
