// Fuzz target for the readers of the world: one of its four input files ("raytrace_1", "./scene",
// "./scene_kameras", "./star_erg", chosen by WELT_DATEI at compile time) takes the mutated bytes,
// the others stay valid. Fatal input ends the process by design, so each input runs in a child
// that builds the world, steps through up to three frames and deletes it; the child must end
// with status 0 or 1, never by a signal, a sanitizer report or a hang.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "fuzz/fuzzdriver.h"
#include "geometry/tree.h"
#include "scene/world.h"
#include "support/gifwrite.h"

#ifndef WELT_DATEI
#define WELT_DATEI 1
#endif

// A sanitizer report must not pass for the program's own status 1; the fatal exits of the
// readers leave their memory to the system by design, so leaks are not looked for here. A small
// quarantine keeps the parent small, and so each fork cheap.
extern "C" const char* __asan_default_options() {
    return "exitcode=86:detect_leaks=0:allocator_may_return_null=1:quarantine_size_mb=16";
}

extern "C" const char* __ubsan_default_options() { return "exitcode=86:print_stacktrace=1"; }

// The readers run on a machine of 256 MB, so that a mutated count asks for a refusal rather than
// for gigabytes of triangles.
extern "C" long __sysconf(int);
extern "C" long sysconf(int name) {
    if (name == _SC_PHYS_PAGES) return (256L << 20) / __sysconf(_SC_PAGESIZE);
    return __sysconf(name);
}

namespace {

const char* const NAMEN[4] = {"raytrace_1", "scene", "scene_kameras", "star_erg"};

// Seconds after which a child counts as hung: some hundred times the longest input under the sanitizers.
const unsigned FRIST = 20;

std::string gueltig[4];
std::string verzeichnis;

void schreiben(const char* name, const std::string& inhalt) {
    FILE* f = fopen(name, "wb");
    if (!f) abort();
    fwrite(inhalt.data(), 1, inhalt.size(), f);
    fclose(f);
}

void vorbereiten() {
    if (!verzeichnis.empty()) return;
    char tmpl[] = "/tmp/quolve-welt-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    verzeichnis = tmpl;
    if (chdir(tmpl) != 0) abort();
    static const pid_t eigner = getpid();
    atexit([] {
        if (getpid() != eigner) return;  // a child ending
        for (const char* n : {"raytrace_1", "scene", "scene_kameras", "star_erg", "bild.gif"}) unlink(n);
        rmdir(verzeichnis.c_str());
    });
    std::vector<uint8_t> rgb(12);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = static_cast<uint8_t>(i * 41);
    schreiben("bild.gif", gifwrite::file(4, 3, 1, rgb, {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1}, 2));
}

void lauf(const uint8_t* data, size_t size) {
    for (int k = 0; k < 4; k++)
        schreiben(NAMEN[k], k == WELT_DATEI ? std::string(reinterpret_cast<const char*>(data), size) : gueltig[k]);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) abort();
    if (pid == 0) {
        // The readers' messages go nowhere; sanitizer reports keep the original standard error.
        int fehler = dup(2);
        int leer = open("/dev/null", O_WRONLY);
        dup2(leer, 1);
        dup2(leer, 2);
        dup2(fehler, 2);
        close(fehler);
        close(leer);
        stdout = fopen("/dev/null", "w");
        stderr = stdout;
        alarm(FRIST);
        pwelt = new world;
        for (int n = 0; n < 3 && pwelt->step(1) != 0; n++) {
        }
        delete pwelt;
        pwelt = nullptr;
        _exit(ptree == nullptr ? 0 : 2);
    }
    int st = 0;
    if (waitpid(pid, &st, 0) != pid) abort();
    if (WIFEXITED(st) && (WEXITSTATUS(st) == 0 || WEXITSTATUS(st) == 1)) return;
    std::string name = "/tmp/quolve-welt-fuzz-fund-" + std::to_string(getpid());
    schreiben(name.c_str(), std::string(reinterpret_cast<const char*>(data), size));
    if (WIFSIGNALED(st) && WTERMSIG(st) == SIGALRM)
        fprintf(stderr, "%s: did not end within %u s; input kept in %s\n", NAMEN[WELT_DATEI], FRIST, name.c_str());
    else
        fprintf(stderr, "%s: %s %d; input kept in %s\n", NAMEN[WELT_DATEI],
                WIFEXITED(st) ? "exit status" : "signal", WIFEXITED(st) ? WEXITSTATUS(st) : WTERMSIG(st),
                name.c_str());
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorbereiten();
    lauf(data, size);
    return 0;
}

#ifndef FUZZ_NO_MAIN
namespace {

const char* const OBJ = "0.8 0.6 0.4 0 0.7 0.2 0.1 0.9 0.5 20 1.3 ";

std::string szene() {
    std::string o = OBJ;
    return "textur\n1 0.5 bild.gif\n"
           "textur3d\n2 1 3 1 0.5 0.2\n0.5 0.5 0.5 0 0 1\n1 0 0 0 0 1\n"
           "muster\n3 1 1 0.5 0.25 0.25 1 1 1 0 0 0\n"
           "wave\n4 2\n0 0 0 3 0.1 2 1\n1 0 1 5 0.05 1 2\n"
           "cover\n1 1 0 1 0 1\n3 3 0.5 0.5\n1 1 3 0.5\n4\n2\n"
           "backgrnd\n0.2 0.3 0.5\n1 3 0 0 1 1 2 0.5\n1 3 0 0 2 0 3 1\n1 1\n"
           "ambient\n0.1 0.1 0.1\nnebel\n30\n"
           "lampe\n3 5 -4\n1 1 1\n20\n"
           "spotlight\n-3 5 0\n0.5 -1 0.5\n1 0.8 0.6\n30 0.4\n"
           "lightpoly\n-1 4 3\n1 4 3\n1 4 4\n-1 4 4\n0.2 0.2 0.2\n10 2 3 1.5\n"
           "polygon\n" + o + "N\n4\n-6 0 -9\n6 0 -9\n6 0 9\n-6 0 9\n1\n"
           "polygon\n" + o + "S\n3\n0 0 0\n1 0 0\n0 1 0\n0\n"
           "sphere\n" + o + "N\n0 1 3 1 0.1 0.2\n1\n"
           "sphere\n" + o + "S\n0.5 1.5 2.5 0.5 0 0\n0\n"
           "block\n" + o + "N\n-3 0 4\n-2 0 4\n-2 0 5\n-3 0 5\n-3 1 4\n-2 1 4\n-2 1 5\n-3 1 5\n1\n"
           "block\n" + o + "I\n-2.5 0.5 3\n-2.2 0.5 3\n-2.2 0.5 6\n-2.5 0.5 6\n-2.5 2 3\n-2.2 2 3\n-2.2 2 6\n-2.5 2 6\n0\n"
           "elipsoid\n" + o + "N\n2 1 4 1 0.5 0.7 0.1 0.2 0.3\n0\n"
           "cone\n" + o + "N\n3 0 2 3 2 2 0.5 0.2 0\n0\n"
           "torus\n" + o + "N\n-2 1 1 1 0.3 0.5 0 0\n1\n"
           "ybuffer\n" + o + "N\n-1 0 6\n1 0 6\n1 0 8\n-1 0 8\n3 2\n0 0.5 0\n0.2 0.1 0.3\n0\n"
           "bezier\n" + o + "N\n4 4\n"
           "0 0 10 1 1 10 2 1 10 3 0 10 \n0 0 11 1 2 11 2 2 11 3 0 11 \n"
           "0 0 12 1 2 12 2 2 12 3 0 12 \n0 0 13 1 1 13 2 1 13 3 0 13 \n1\n"
           "star\n" + o + "N\n3 10 1 1\n0\n"
           "star\n" + o + "N\n11 20 2 1\n0\n"
           "star\n" + o + "N\n4 15 0.5 1\n0\n";
}

}  // namespace

// Optional arguments for longer runs by hand: the number of mutants and the seed.
int main(int argc, char** argv) {
    // Sanitizer reports and the findings go to the original standard error.
    gueltig[0] = "x1:0 y1:0 x2:32 y2:24\nx1:0 y1:0 x2:32 y2:24\nx:1.0 m:RY p:4 a:0.5 t:1 d:1\n"
                 "Meth:G Pixel:2 Blende:16 Entf:10\n";
    // The other readers get a small scene: a sphere and a planet that the frames turn.
    gueltig[1] = WELT_DATEI == 1 ? szene()
                                 : "lampe\n0 5 -5\n1 1 1\n20\nsphere\n" + std::string(OBJ) + "N\n0 0 5 1 0 0\n0\n"
                                   "star\n" + std::string(OBJ) + "N\n4 15 0.5 1\n0\n";
    gueltig[2] = "3\n0 1 -5 0 0 1\n1 1 -4 -0.2 0 1\n2 1 -3 0 -0.1 1\n";
    for (int k = 0; k < 11; k++) gueltig[3] += "1 2 3 4 5 6\n";

    std::vector<std::string> seeds = {gueltig[WELT_DATEI]};
    std::vector<std::string> extras = {"0", "1", "-1", "65535", "4294967295", "2147483648", "1e38", "nan", "inf",
                                       "\n", " ", "N", "S"};
    if (WELT_DATEI == 0) {
        for (const char* m : {"ZB", "ZR", "RD", "RDY", "rd"}) {
            std::string s = gueltig[0];
            s.replace(s.find("RY"), 2, m);
            seeds.push_back(s);
        }
        seeds.push_back("x1:0 y1:0 x2:0 y2:0\nx1:5 y1:5 x2:1 y2:1\n");
        for (const char* e : {"x1:", "y2:", "m:", "p:", "Meth:", "Pixel:", "Blende:", "Entf:"}) extras.push_back(e);
    } else if (WELT_DATEI == 1) {
        seeds.push_back("");
        seeds.push_back("sphere\n" + std::string(OBJ) + "N\n0 0 5 1 0 0\n0\n");
        for (const char* e : {"polygon\n", "sphere\n", "star\n", "lampe\n", "spotlight\n", "ambient\n", "backgrnd\n",
                              "nebel\n", "textur\n", "textur3d\n", "elipsoid\n", "cone\n", "torus\n", "block\n",
                              "cover\n", "wave\n", "muster\n", "ybuffer\n", "bezier\n", "lightpoly\n"})
            extras.push_back(e);
    } else if (WELT_DATEI == 2) {
        seeds.push_back("0\n");
        seeds.push_back("2\n0 0 0 0 0 0\n");
    } else {
        seeds.push_back("");
    }
    long laeufe = argc > 1 ? std::atol(argv[1]) : WELT_LAEUFE;
    uint64_t saat = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : 0x5851f42d4c957f2dull + WELT_DATEI;
    return fuzzdriver::run(seeds, extras, laeufe, saat);
}
#endif
