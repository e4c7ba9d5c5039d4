// STANDIN
#include "scene/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>

world* pwelt = nullptr;

static void readsettings(world* w) {
    FILE* f = std::fopen("raytrace_1", "r+");
    if (!f) {
        std::cerr << "quolve: Fehler beim lesen der Datei " << "raytrace_1" << "!\n";
        std::exit(1);
    }
    int a, b;
    char wort[12] = "";
    float sicht, flaeche;
    int teilen, direkt;
    char meth;
    unsigned blende, entf;
    if (std::fscanf(f, "x1:%d y1:%d x2:%d y2:%d\n", &a, &b, &w->breite, &w->hoehe) == 4 &&
        std::fscanf(f, "x1:%d y1:%d x2:%d y2:%d\n", &w->x1, &w->y1, &w->x2, &w->y2) == 4 &&
        std::fscanf(f, "x:%f m:%11s p:%d a:%f t:%d d:%d\n", &sicht, wort, &w->maxschritt, &flaeche, &teilen,
                    &direkt) >= 2) {
        const char* namen[] = {"ZB", "ZR", "RY", "RD", "RDY"};
        w->methode = 2;
        for (int k = 4; k >= 0; --k)
            if (std::strcmp(wort, namen[k]) == 0) w->methode = static_cast<unsigned char>(k);
        std::fscanf(f, "Meth:%c Pixel:%u Blende:%u Entf:%u", &meth, reinterpret_cast<unsigned*>(&w->pixskala),
                    &blende, &entf);
    }
    std::fclose(f);
}

world::world() {
    pid = getpid();
    std::cout << "Lade Daten\n";
    readsettings(this);
}

int world::step(int) {
    std::cout << "Lade Daten\n";
    readsettings(this);
    FILE* f = std::fopen("./scene_kameras", "r+");
    if (!f) {
        std::cerr << "quolve: Fehler beim lesen der Datei ./scene_kameras\n";
        std::exit(1);
    }
    long n = 0;
    if (std::fscanf(f, "%ld", &n) != 1) n = 0;
    std::fclose(f);
    if (kamnr >= n) return 0;
    FILE* s = std::fopen("./star_erg", "r+");
    if (!s) {
        std::cerr << "quolve: Fehler beim lesen der Datei ./star_erg!\n";
        std::exit(1);
    }
    std::fclose(s);
    return ++kamnr;
}
