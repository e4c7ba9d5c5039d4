// Times the ray pass of the two-pass method ("RDY") on the mirror box: a closed box of polygons
// with one lamp and a 2x2 mirror, a:0.5 t:0 d:1. The radiosity solution is computed once, then the
// picture is traced with the straightforward gloss walk and with the skip of searches whose light
// has fallen off to 0; both must agree in every byte and counter. Not a test: run it by hand,
//   build/bench/rdy_bench [width height [box edge]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "frontend/quolve.h"
#include "radiosity/twopass.h"
#include "render/ray.h"
#include "scene/world.h"
#include "tests/support/spiegelkiste.h"

namespace {

int breite = 160, hoehe = 120;
std::vector<cbyte> bild;

void setze(int x, int y, int w, int h, cbyte c) {
    for (int yy = y; yy < y + h && yy < hoehe; ++yy)
        for (int xx = x; xx < x + w && xx < breite; ++xx) bild[static_cast<size_t>(yy * breite + xx)] = c;
}

void schreibe(const std::string& name, const std::string& text) {
    std::ofstream f(name);
    f << text;
}

double sekunden(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

}  // namespace

void writexy(unsigned short x, unsigned short y, unsigned short) {
    color c;
    pray.showpoint(x, y, pwelt, &c);
    setze(x, y, 1, 1, cbyte(c));
}
void writecxy(unsigned short x, unsigned short y, unsigned short, cbyte c) { setze(x, y, 1, 1, c); }
void writecboxxy(unsigned short x, unsigned short y, unsigned short w, unsigned short h, unsigned short, cbyte c) {
    setze(x, y, w, h, c);
}

int main(int argc, char** argv) {
    float kante = 4;
    if (argc >= 3) {
        breite = std::atoi(argv[1]);
        hoehe = std::atoi(argv[2]);
    }
    if (argc >= 4) kante = static_cast<float>(std::atof(argv[3]));
    if (breite < 1 || hoehe < 1 || breite > 4000 || hoehe > 4000 || !(kante >= 2.5f && kante <= 20)) {
        std::cerr << "rdy_bench: width and height from 1 to 4000, box edge from 2.5 to 20\n";
        return 1;
    }
    char vorlage[] = "/tmp/rdy_benchXXXXXX";
    if (mkdtemp(vorlage) == nullptr || chdir(vorlage) != 0) {
        std::cerr << "rdy_bench: no working directory\n";
        return 1;
    }
    schreibe("raytrace_1", spiegelkiste_einstellung(breite, hoehe));
    schreibe("scene", spiegelkiste(kante));
    schreibe("scene_kameras", SPIEGELKISTE_KAMERA);
    schreibe("star_erg", SPIEGELKISTE_STERNE);

    // The world's and the solver's progress lines go nowhere.
    std::fflush(stdout);
    const int aus = dup(1);
    if (aus < 0 || !std::freopen("/dev/null", "w", stdout)) return 1;
    pwelt = new world;
    pwelt->step(1);
    const uint16_t B = static_cast<uint16_t>(breite), H = static_cast<uint16_t>(hoehe);
    twopass t(0, 0, B, H, 1, 0);
    auto start = std::chrono::steady_clock::now();
    t.calcradio();
    const double loesung = sekunden(start);

    double zeit[2];
    std::vector<cbyte> bilder[2];
    uint32_t gespart[2], mehr[2];
    for (int k = 0; k < 2; ++k) {
        glanzsparen = k == 1;
        bild.assign(static_cast<size_t>(breite * hoehe), cbyte(0, 0, 0));
        pray.gespart = pray.mehr = 0;
        start = std::chrono::steady_clock::now();
        t.calcray();
        zeit[k] = sekunden(start);
        bilder[k] = bild;
        gespart[k] = pray.gespart;
        mehr[k] = pray.mehr;
    }
    std::cout.flush();
    std::fflush(stdout);
    dup2(aus, 1);
    close(aus);
    bool gleich = gespart[0] == gespart[1] && mehr[0] == mehr[1];
    for (size_t i = 0; i < bild.size(); ++i) {
        const cbyte a = bilder[0][i], b = bilder[1][i];
        if (a.r != b.r || a.g != b.g || a.b != b.b) gleich = false;
    }
    std::printf("mirror box of edge %g, %dx%d pixels: solve %.3f s\n", kante, breite, hoehe, loesung);
    std::printf("ray pass, every gloss search: %8.3f s  (gespart %u, mehr %u)\n", zeit[0], gespart[0], mehr[0]);
    std::printf("ray pass, zero falloff skipped: %6.3f s  (gespart %u, mehr %u)\n", zeit[1], gespart[1], mehr[1]);
    std::printf("speed-up %.1fx, pictures and counters %s\n", zeit[0] / zeit[1], gleich ? "identical" : "DIFFER");
    delete pwelt;
    pwelt = nullptr;
    for (const char* f : {"raytrace_1", "scene", "scene_kameras", "star_erg"}) std::remove(f);
    if (chdir("/") == 0) rmdir(vorlage);
    return gleich ? 0 : 1;
}
