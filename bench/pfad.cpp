// Renders every frame of the camera path of the scene in a directory pixel by pixel, as the batch
// render does, with the index and its statistics ("neu", as the window searches) or without
// them ("stapel", as batch mode runs), and prints per frame: its number, seconds, object tests
// per pixel (steady where the machine is busy), the masks and views built so far, those held
// now, and the index's memory in bytes. Not a test: bench/kamerapfad
// drives it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "render/ray.h"
#include "render/suche.h"
#include "scene/world.h"

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[2], "neu") != 0 && strcmp(argv[2], "stapel") != 0)) {
        fprintf(stderr, "usage: pfad_bench scene-directory neu|stapel\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "pfad_bench: no directory %s\n", argv[1]);
        return 2;
    }
    // The world talks a lot; only the result lines go out.
    fflush(stdout);
    int aus = dup(1);
    int leer = open("/dev/null", O_WRONLY);
    dup2(leer, 1);
    dup2(leer, 2);
    FILE* ergebnis = fdopen(aus, "w");
    pwelt = new world;
    suchstatistik = strcmp(argv[2], "neu") == 0;
    using uhr = std::chrono::steady_clock;
    for (int bild; (bild = pwelt->step(1)) != 0;) {
        auto t0 = uhr::now();
        unsigned long long tests = objekttests;
        for (int y = pwelt->y1; y < pwelt->y2; y++)
            for (int x = pwelt->x1; x < pwelt->x2; x++) {
                color c;
                pray.showpoint(static_cast<unsigned short>(x), static_cast<unsigned short>(y), pwelt, &c);
            }
        std::chrono::duration<double> t = uhr::now() - t0;
        const double pixel = static_cast<double>(pwelt->y2 - pwelt->y1) * (pwelt->x2 - pwelt->x1);
        fprintf(ergebnis, "%3d %6.3f %6.2f %6llu %3u %3u %10zu\n", bild, t.count(),
                static_cast<double>(objekttests - tests) / pixel,
                static_cast<unsigned long long>(psuche->bauten()), psuche->masken(), psuche->blicke(),
                psuche->bytes());
        fflush(ergebnis);
    }
    return 0;
}
