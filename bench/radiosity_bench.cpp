// Times the radiosity solve of the lamp-lit rooms with and without the gather cache, and prints
// the closed box's floor brightness for three minimum element areas. Not a test: run it by hand,
//   build/bench/radiosity_bench [rounds]
// With "hallen" it solves the five 6 x 4 x 10 halls (a:0.5 d:1) for each splitting value given
// (0 and 1 by default) and prints seconds, leaves, shooting steps and a checksum of every
// element's area, energy and colour, which must not change with any speed-up:
//   build/bench/radiosity_bench hallen [-a] [-b] [-r room 1-5] [-n most steps] [t ...]
// -a solves the straightforward way, as the tests' reference does; -b without the search's
// statistics, as batch mode solves (the window keeps them).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

#include "geometry/obj.h"
#include "geometry/tree.h"
#include "radiosity/patches.h"
#include "radiosity/radiosity.h"
#include "render/ray.h"
#include "scene/world.h"
#include "support/kastenszenen.h"

namespace {

void schreibe(const std::string& name, const std::string& text) {
    FILE* f = std::fopen(name.c_str(), "w");
    if (f == nullptr || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0) {
        std::fprintf(stderr, "radiosity_bench: cannot write %s\n", name.c_str());
        std::exit(1);
    }
}

// The solver's and the reader's messages would drown the table: both streams go to /dev/null
// while stumm lives.
struct stumm {
    int out, err;
    stumm() {
        std::fflush(stdout);
        std::fflush(stderr);
        out = dup(1);
        err = dup(2);
        int n = open("/dev/null", O_WRONLY);
        dup2(n, 1);
        dup2(n, 2);
        close(n);
    }
    ~stumm() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
    }
};

struct ergebnis {
    double sekunden;
    float boden;  // area-weighted mean light on the floor's upper side
    size_t spitze;  // most bytes the kept gatherings took
};

// FNV-1a over the bits of every element's area, energy and colour, in traversal order.
void pruefe(uint64_t* h, uint32_t b) {
    for (int k = 0; k < 4; k++) {
        *h ^= (b >> (8 * k)) & 0xffu;
        *h *= 1099511628211ull;
    }
}

void pruefe(uint64_t* h, float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    pruefe(h, b);
}

void elemente(patchtree* t, uint64_t* h, unsigned long* blaetter) {
    if (t == nullptr) return;
    for (float f : {t->flaeche, t->energie, t->farbe.r, t->farbe.g, t->farbe.b}) pruefe(h, f);
    if (t->blatt()) ++*blaetter;
    elemente(t->teil1, h, blaetter);
    elemente(t->teil2, h, blaetter);
}

void netze(tree* node, uint64_t* h, unsigned long* blaetter) {
    if (node == nullptr) return;
    for (obj* o = node->objekte; o != nullptr; o = o->naechst)
        for (patchtreelist* l = o->geometrie->getpatchlist(); l != nullptr; l = l->naechst)
            elemente(l->baum, h, blaetter);
    for (tree* k : node->kinder) netze(k, h, blaetter);
}

struct halle {
    double sekunden;
    unsigned long blaetter;
    uint32_t schritte;
    uint64_t summe;
    unsigned long long tests;  // objects tested by the searches
};

halle loesehalle(const std::string& szene, int t, uint32_t bis, bool sparen) {
    schreibe("raytrace_1", kasten::einstellungen("0.5", t));
    schreibe("scene", szene);
    halle e{0, 0, 0, 1469598103934665603ull, 0};
    stumm s;
    pwelt = new world;
    pray.gespart = pray.mehr = 0;
    const unsigned long long tests = objekttests;
    {
        radios r(0, 0, 32, 24, 1, 0, pwelt->teilen != 0, pwelt->direktlicht != 0);
        if (bis > 0) r.abbanz = bis;
        r.sichtsparen = sparen;
        auto t0 = std::chrono::steady_clock::now();
        r.verteile();
        e.sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        e.schritte = r.schritte;
    }
    e.tests = objekttests - tests;
    // The search counts are printed figures too.
    pruefe(&e.summe, pray.gespart);
    pruefe(&e.summe, pray.mehr);
    netze(ptree, &e.summe, &e.blaetter);
    delete pwelt;
    pwelt = nullptr;
    return e;
}

int hallen(int argc, char** argv) {
    struct {
        const char* name;
        std::string text;
    } szenen[] = {{"open hall", kasten::halle(true)},
                  {"open hall, block, sphere", kasten::halleklotzkugel(true)},
                  {"closed hall, block, sphere", kasten::halleklotzkugel(false)},
                  {"closed hall, curved", kasten::hallerund()},
                  {"closed hall, mirror", kasten::hallespiegel()}};
    int nur = 0;
    uint32_t bis = 0;
    bool sparen = true;
    std::vector<int> werte;
    for (int k = 2; k < argc; k++) {
        std::string a = argv[k];
        if (a == "-r" && k + 1 < argc)
            nur = std::atoi(argv[++k]);
        else if (a == "-a")
            sparen = false;
        else if (a == "-b")
            suchstatistik = false;
        else if (a == "-n" && k + 1 < argc)
            bis = static_cast<uint32_t>(std::atol(argv[++k]));
        else
            werte.push_back(std::atoi(argv[k]));
    }
    if (werte.empty()) werte = {0, 1};
    std::printf("%-28s %3s %10s %8s %8s %18s %14s\n", "hall (a:0.5 d:1)", "t", "seconds",
                "leaves", "steps", "checksum", "object tests");
    for (int i = 0; i < 5; i++) {
        if (nur != 0 && nur != i + 1) continue;
        for (int t : werte) {
            halle e = loesehalle(szenen[i].text, t, bis, sparen);
            std::printf("%-28s %3d %10.3f %8lu %8u %18llx %14llu\n", szenen[i].name, t,
                        e.sekunden, e.blaetter, e.schritte,
                        static_cast<unsigned long long>(e.summe), e.tests);
            std::fflush(stdout);
        }
    }
    return 0;
}

ergebnis loese(const std::string& szene, const char* a, bool cache) {
    schreibe("raytrace_1", kasten::einstellungen(a));
    schreibe("scene", szene);
    ergebnis e{0, 0, 0};
    stumm s;
    pwelt = new world;
    {
        radios r(0, 0, 32, 24, 1, 0, pwelt->teilen != 0, pwelt->direktlicht != 0);
        r.zwischenspeicher = cache;
        auto t0 = std::chrono::steady_clock::now();
        r.verteile();
        e.sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        e.spitze = r.sichtspitze();
    }
    e.boden = kasten::bodenlicht(pwelt->objekte);
    delete pwelt;
    pwelt = nullptr;
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    char vorlage[] = "/tmp/radiosity_bench.XXXXXX";
    if (mkdtemp(vorlage) == nullptr || chdir(vorlage) != 0) {
        std::perror("radiosity_bench");
        return 1;
    }
    if (argc > 1 && std::string(argv[1]) == "hallen") {
        int r = hallen(argc, argv);
        unlink("raytrace_1");
        unlink("scene");
        rmdir(vorlage);
        return r;
    }
    int runden = argc > 1 ? std::atoi(argv[1]) : 1;
    if (runden < 1) runden = 1;

    std::printf("closed box, light on the floor by minimum element area:\n");
    for (const char* a : {"2", "0.5", "0.125"})
        std::printf("  a:%-6s %.4g\n", a, loese(kasten::kasten(), a, true).boden);

    struct {
        const char* name;
        std::string text;
    } szenen[] = {{"closed box", kasten::kasten()},
                  {"box, block, sphere", kasten::mitklotzundkugel()},
                  {"box with mirror", kasten::mitspiegel()},
                  {"curved objects", kasten::rundekoerper()}};
    std::printf("\nsolve seconds at a:0.5 t:0 d:1 (best of %d), cache bound %zu MiB\n"
                "%-20s %10s %10s %8s %10s\n",
                runden, SICHTSPEICHER >> 20, "scene", "no cache", "cache", "ratio", "cache MiB");
    for (auto& sz : szenen) {
        double best[2] = {1e30, 1e30};
        size_t spitze = 0;
        for (int k = 0; k < runden; ++k)
            for (int c = 0; c < 2; ++c) {
                ergebnis e = loese(sz.text, "0.5", c == 1);
                if (e.sekunden < best[c]) best[c] = e.sekunden;
                if (e.spitze > spitze) spitze = e.spitze;
            }
        std::printf("%-20s %10.3f %10.3f %8.1f %10.1f\n", sz.name, best[0], best[1],
                    best[0] / best[1], spitze / 1048576.0);
    }
    unlink("raytrace_1");
    unlink("scene");
    rmdir(vorlage);
    return 0;
}
