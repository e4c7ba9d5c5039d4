// Times the radiosity solve of the lamp-lit rooms with and without the gather cache, and prints
// the closed box's floor brightness for three minimum element areas. Not a test: run it by hand,
//   build/radiosity_bench [rounds]
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>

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
    int runden = argc > 1 ? std::atoi(argv[1]) : 1;
    if (runden < 1) runden = 1;
    char vorlage[] = "/tmp/radiosity_bench.XXXXXX";
    if (mkdtemp(vorlage) == nullptr || chdir(vorlage) != 0) {
        std::perror("radiosity_bench");
        return 1;
    }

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
