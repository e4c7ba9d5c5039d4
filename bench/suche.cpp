// Renders the first frame of the scene in a directory pixel by pixel, as the batch render does,
// with the nearest-hit index ("neu"), the index without the search statistics as batch mode runs
// it ("stapel") or the octree walk ("alt"), and prints one line: objects,
// seconds to read and build, seconds per frame, object tests per primary ray, the index's memory
// in bytes per object (held after the frame, and at its peak), and a checksum of the picture.
// With "pfad" after the search, every frame of the camera path instead, one line each: its
// number, seconds, object tests per pixel (steady where the machine is busy), the masks and
// views built so far, those held now, and the index's memory in bytes.
// Not a test: bench/run, bench/lampen and bench/kamerapfad drive it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "geometry/tree.h"
#include "render/ray.h"
#include "render/suche.h"
#include "scene/world.h"

// Every frame of the camera path, one line each to the descriptor aus.
static int bildweise(int aus) {
    FILE* ergebnis = fdopen(aus, "w");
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
        if (psuche == nullptr)
            fprintf(ergebnis, "%3d %6.3f %6.2f\n", bild, t.count(), static_cast<double>(objekttests - tests) / pixel);
        else {
            const suchbaum::bericht b = psuche->zahlen();
            fprintf(ergebnis, "%3d %6.3f %6.2f %6llu %3u %3u %10zu\n", bild, t.count(),
                    static_cast<double>(objekttests - tests) / pixel, static_cast<unsigned long long>(b.bauten),
                    b.masken, b.blicke, psuche->bytes());
        }
        fflush(ergebnis);
    }
    return 0;
}

int main(int argc, char** argv) {
    const bool pfad = argc == 4 && strcmp(argv[3], "pfad") == 0;
    if ((argc != 3 && !pfad) || (strcmp(argv[2], "alt") != 0 && strcmp(argv[2], "neu") != 0 &&
                                 strcmp(argv[2], "stapel") != 0)) {
        fprintf(stderr, "usage: quolve_bench scene-directory alt|neu|stapel [pfad]\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "quolve_bench: no directory %s\n", argv[1]);
        return 2;
    }
    // The world talks a lot while it reads; only the result line goes out.
    fflush(stdout);
    int aus = dup(1);
    int leer = open("/dev/null", O_WRONLY);
    dup2(leer, 1);
    dup2(leer, 2);
    using uhr = std::chrono::steady_clock;
    auto t0 = uhr::now();
    pwelt = new world;
    auto t1 = uhr::now();
    size_t spitze = psuche->spitze();
    unsigned long objekte = psuche->objekte();
    if (strcmp(argv[2], "alt") == 0) {
        delete psuche;
        psuche = nullptr;
    }
    suchstatistik = strcmp(argv[2], "stapel") != 0;
    if (pfad) return bildweise(aus);
    pwelt->step(1);
    objekttests = 0;
    auto t2 = uhr::now();
    unsigned long summe = 0, strahlen = 0;
    for (int y = pwelt->y1; y < pwelt->y2; y++)
        for (int x = pwelt->x1; x < pwelt->x2; x++) {
            color c;
            pray.showpoint(static_cast<unsigned short>(x), static_cast<unsigned short>(y), pwelt, &c);
            cbyte b(c);
            summe = summe * 31 + b.r * 65536u + b.g * 256u + b.b;
            strahlen++;
        }
    auto t3 = uhr::now();
    // Held after the frame.
    size_t bytes = 0;
    if (psuche != nullptr) {
        bytes = psuche->bytes();
        // The views the frame built count too.
        spitze = std::max({spitze, bytes, psuche->spitze()});
    }
    fflush(stdout);
    dup2(aus, 1);
    std::chrono::duration<double> lesen = t1 - t0, bild = t3 - t2;
    printf("%lu %.2f %.2f %.2f %.0f %.0f %08lx\n", objekte, lesen.count(), bild.count(),
           strahlen ? static_cast<double>(objekttests) / strahlen : 0.0,
           objekte ? static_cast<double>(bytes) / objekte : 0.0,
           objekte ? static_cast<double>(spitze) / objekte : 0.0, summe & 0xffffffffUL);
    return 0;
}
