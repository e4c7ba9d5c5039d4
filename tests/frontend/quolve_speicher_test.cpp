// Sizes taken from the input that the machine cannot hold end with the memory message before
// anything is allocated; sizes that fit still render. The program runs on a pretended machine
// (a preloaded sysconf), so that the fixtures stay small and the outcome does not depend on the
// memory of the machine running the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "frontend/fixture.h"
#include "support/gifwrite.h"
#include "support/testdir.h"

namespace {

const char* const SPEICHER = "Ray: Nicht genügend Speicher beim Anlegen eines Objekts!\n";
const long long MiB = 1024 * 1024;

// Sets an environment variable for the programs started while it lives.
class Umgebung {
public:
    Umgebung(const char* name, const char* wert) : name_(name) {
        const char* alt = std::getenv(name);
        hatte_ = alt != nullptr;
        if (hatte_) alt_ = alt;
        if (wert) setenv(name, wert, 1);
        else unsetenv(name);
    }
    ~Umgebung() {
        if (hatte_) setenv(name_.c_str(), alt_.c_str(), 1);
        else unsetenv(name_.c_str());
    }
    Umgebung(const Umgebung&) = delete;
    Umgebung& operator=(const Umgebung&) = delete;

private:
    std::string name_, alt_;
    bool hatte_ = false;
};

std::string asanOptionen() {
    const char* alt = std::getenv("ASAN_OPTIONS");
    // The preloaded library comes ahead of the sanitizer runtime in an instrumented build.
    return std::string(alt ? alt : "") + (alt && *alt ? ":" : "") + "verify_asan_link_order=0";
}

// Runs quolve with the given arguments on a machine of `bytes` physical memory, without a display.
RunResult aufMaschine(long long bytes, const std::vector<std::string>& args) {
    const std::string b = std::to_string(bytes), asan = asanOptionen();
    Umgebung speicher("QUOLVE_TEST_PHYSMEM", b.c_str());
    Umgebung preload("LD_PRELOAD", QUOLVE_PHYSMEM);
    Umgebung asanopt("ASAN_OPTIONS", asan.c_str());
    Umgebung display("DISPLAY", nullptr);
    return runProgram(QUOLVE_BINARY, args, 30);
}

const std::string KUGEL = "lampe\n0 5 -5\n1 1 1\n100\nsphere\n1 0 0 0 1 0 0 1 0 1 1 N\n0 0 5 1 0 0\n0\n";

std::string lichtflaeche(int n) {
    return "lightpoly\n-1 4 4\n1 4 4\n1 4 6\n-1 4 6\n1 1 1\n1 " + std::to_string(n) + " " + std::to_string(n) +
           " 1.5\n";
}

// A flat patch with edges of 3*kante units (kante >= 5 keeps a count of 3000 as asked).
std::string bezier(int zahl, int kante) {
    std::string s = "bezier\n1 0 0 0 1 0 0 1 0 1 1 N\n" + std::to_string(zahl) + " " + std::to_string(zahl) + "\n";
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k)
            s += std::to_string(k * kante) + " -2 " + std::to_string(4 + r * kante) + " ";
        s += "\n";
    }
    return s + "0\n";
}

std::string hoehenfeld(int n) {
    std::string s = "ybuffer\n1 0 0 0 1 0 0 1 0 1 1 N\n-1 -2 4\n1 -2 4\n1 -2 6\n-1 -2 6\n" + std::to_string(n) + " " +
                    std::to_string(n) + "\n";
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) s += "0 ";
        s += "\n";
    }
    return s + "0\n";
}

// A GIF whose header asks for w x h pixels, followed by enough data that the file could fill them.
std::string grossesgif(unsigned w, unsigned h, size_t daten) {
    std::vector<uint8_t> rgb(6, 0);
    std::vector<uint8_t> bytes(daten);
    for (size_t k = 0; k < daten; ++k) bytes[k] = static_cast<uint8_t>(k * 131 + 7);
    return gifwrite::header(w, h, 0, rgb) + gifwrite::image(w, h, 2) + gifwrite::blocks(bytes) + ";";
}

void szene(const TempDir& dir, const fixture::Settings& s, const std::string& scene) {
    fixture::write(dir, s, 1);
    dir.write("scene", scene);
}

}  // namespace

struct Zuviel {
    const char* name;
    long long maschine;
    fixture::Settings settings;
    std::string scene;
    std::vector<std::string> args;  // batch unless said otherwise
    const char* meldung;            // the message on standard error
};

void PrintTo(const Zuviel& z, std::ostream* os) { *os << z.name; }

class Speichergrenze : public ::testing::TestWithParam<Zuviel> {};

TEST_P(Speichergrenze, RequestBeyondTheMachineEndsWithTheMemoryMessage) {
    const Zuviel& f = GetParam();
    TempDir dir;
    szene(dir, f.settings, f.scene);
    dir.write("gross.gif", grossesgif(8192, 8192, 64 * 1024));
    RunResult r = aufMaschine(f.maschine, f.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(f.meldung), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Berechne Zeile"), std::string::npos) << "rendered before refusing";
    EXPECT_FALSE(dir.exists("scene_erg_1_1.qv"));
}

fixture::Settings riesig() {
    fixture::Settings s = fixture::rect(0, 0, 65535, 65535);
    s.breite = s.hoehe = 65535;
    return s;
}

fixture::Settings fenster(int seite) {
    fixture::Settings s = fixture::rect(0, 0, seite, seite);
    s.breite = s.hoehe = seite;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Eingaben, Speichergrenze,
    ::testing::Values(
        // A 19 GB grid of light points.
        Zuviel{"Lichtflaeche", 1024 * MiB, fixture::Settings(), KUGEL + lichtflaeche(40000), {"1", "1"}, SPEICHER},
        // 400 bytes asking for 18 million triangles.
        Zuviel{"Bezier", 1024 * MiB, fixture::Settings(), KUGEL + bezier(3000, 100), {"1", "1"}, SPEICHER},
        // 160,000 heights, each leading to two triangles.
        Zuviel{"Hoehenfeld", 64 * MiB, fixture::Settings(), KUGEL + hoehenfeld(400), {"1", "1"}, SPEICHER},
        // A 12.9 GB picture in memory.
        Zuviel{"Stapelbild", 1024 * MiB, riesig(), KUGEL, {"1", "1"}, SPEICHER},
        // Frame buffer and pixmap of a 20000 x 20000 window: refused before any display is needed.
        Zuviel{"Fenster", 1024 * MiB, fenster(20000), KUGEL, {}, SPEICHER},
        // A 4000 x 4000 window: 48 MB of frame buffer, and a pixmap of 16 MB on the colour-mapped
        // display but 64 MB on a true-colour one.
        Zuviel{"Pixmap", 80 * MiB, fenster(4000), KUGEL, {}, SPEICHER},
        // A 64 MB texture: the image reader's own memory message.
        Zuviel{"Textur", 32 * MiB, fixture::Settings(), "textur\n1 1.0 gross.gif\n" + KUGEL, {"1", "1"},
               "Nicht genügend Speicher um *.gif Datei zu lesen.\nKonnte Gif-Datei nicht lesen!\n"}),
    [](const ::testing::TestParamInfo<Zuviel>& i) { return std::string(i.param.name); });

TEST(Speichergrenze, SizesThatFitStillRender) {
    TempDir dir;
    // The same kinds of entries, small enough for the machine.
    szene(dir, fixture::Settings(), KUGEL + lichtflaeche(3) + bezier(4, 1) + hoehenfeld(3));
    RunResult r = aufMaschine(64 * MiB, {"1", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("Speicher"), std::string::npos) << r.err;
    fixture::Qv q = fixture::parse(dir.read("scene_erg_1_1.qv"));
    ASSERT_TRUE(q.ok);
    EXPECT_EQ(q.w(), 40);
    // The sphere in the middle of the picture is lit red.
    EXPECT_GT(q.at(20, 15)[0], 0);
    EXPECT_EQ(q.at(20, 15)[1], 0);
}
