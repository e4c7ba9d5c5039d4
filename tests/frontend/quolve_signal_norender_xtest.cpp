// SIGTERM while "Neu" computes a long picture: the program ends at once, in order, whatever the method.
#include <gtest/gtest.h>

#include "frontend/window.h"
#include "support/gifwrite.h"
#include "support/testdir.h"

#include <chrono>
#include <random>

namespace {

constexpr int BREITE = 640, HOEHE = 480;

std::string einstellungen(const std::string& methode, int p, int x2, int y2) {
    return "x1:0 y1:0 x2:" + std::to_string(BREITE) + " y2:" + std::to_string(HOEHE) +
           "\nx1:0 y1:0 x2:" + std::to_string(x2) + " y2:" + std::to_string(y2) + "\nx:1.0 m:" + methode +
           " p:" + std::to_string(p) + " a:50 t:1 d:1\nMeth:N Pixel:1 Blende:0 Entf:10\n";
}

// A thousand screen-filling squares one behind the other, the farthest one glowing, a lamp in front of
// them, and on every square a texture of random colours. Every method takes long for reasons of the
// scene, not of the machine: each square has a partner, so every ray tests all thousand of them (the
// search cannot stop at the nearest); the z-buffer passes run once per square over the whole picture;
// the radiosity solver gathers through all squares; and a pixel steps over about three texels, so
// neighbouring pixels share no colour and the adaptive driver fills no blocks. At 640 x 480 the shortest,
// the z-buffer preview, takes about 50 s here, the others over a minute; the test ends each at its start.
void szene(const TempDir& dir) {
    std::mt19937 zufall(18);
    std::vector<uint8_t> palette(3 * 256), punkte(64 * 64);
    for (uint8_t& b : palette) b = static_cast<uint8_t>(zufall());
    for (uint8_t& b : punkte) b = static_cast<uint8_t>(zufall());
    dir.write("rauschen.gif", gifwrite::file(64, 64, 7, palette, punkte, 8));
    // The texture repeats 400 times across a square, of which the picture shows 1.6 of 20 units.
    std::string s = "lampe\n0 0 2\n1 1 1\n10\ntextur\n1 1.0 rauschen.gif\n"
                    "cover\n1 0 0 400 0 400\n0 0 0 0\n0 0 0 0\n0\n0\n";
    for (int k = 0; k < 1000; ++k) {
        const std::string z = std::to_string(5 + k * 0.05);
        s += "polygon\n1 1 1 " + std::string(k == 999 ? "1" : "0") + " 1 0 0 0.8 0.5 2 1 N\n4\n-10 -10 " + z +
             "\n10 -10 " + z + "\n10 10 " + z + "\n-10 10 " + z + "\n1\n";
        // A clip plane far behind the eye, facing away from the squares: it cuts nothing off, but an
        // object with partners is tested by every ray.
        s += "polygon\n1 1 1 0 1 0 0 1 0 1 1 S\n3\n1 -1 -100\n-1 -1 -100\n0 1 -100\n0\n";
    }
    dir.write("scene", s);
    dir.write("scene_kameras", "2\n0 0 0 0 0 1\n0 0 0 0 0 1\n");
    std::string stars;
    for (int k = 0; k < 11; ++k) stars += "0 0 0 0 0 0\n";
    dir.write("star_erg", stars);
}

size_t anzahl(const std::string& text, const std::string& teil) {
    size_t n = 0;
    for (size_t k = text.find(teil); k != std::string::npos; k = text.find(teil, k + 1)) ++n;
    return n;
}

// Some pixel of the area differs between the two screenshots.
bool anders(const xdrive::Shot& a, const xdrive::Shot& b, const xdrive::Rect& r) {
    if (a.w != b.w || a.h != b.h || a.w < r.x + r.w || a.h < r.y + r.h) return false;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (!std::equal(a.at(x, y), a.at(x, y) + 3, b.at(x, y))) return true;
    return false;
}

}  // namespace

TEST(Signal, SigtermDuringAnyRenderEndsTheProgramAtOnce) {
    struct Fall {
        const char* methode;
        int p;
        // The sign that the render has begun: its first line on standard error, or (none) its first
        // pixels on the screen. The radiosity methods draw nothing until their solution stands.
        const char* zeile;
    } faelle[] = {{"ZB", 0, nullptr}, {"ZR", 0, nullptr}, {"RY", 0, nullptr}, {"RY", 4, nullptr},
                  {"RD", 0, "Durchsuche Lichtquellen: "}, {"RDY", 0, "Durchsuche Lichtquellen: "}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.methode) + " p:" + std::to_string(f.p));
        TempDir dir;
        szene(dir);
        // The first picture, before the handler exists, is a single z-buffer pixel.
        dir.write("raytrace_1", einstellungen("ZB", 0, 1, 1));
        xdrive::Program q;
        xdrive::Screen scr;
        ASSERT_NE(scr.display(), nullptr) << "no X display: the test harness must provide one";
        Window w = scr.waitTop("quolve");
        ASSERT_NE(w, 0u) << q.err();
        const std::vector<xdrive::Rect> knopf = scr.menuButtons(w);
        ASSERT_EQ(knopf.size(), 5u);
        xdrive::Rect bild;
        ASSERT_TRUE(scr.findBySize(w, BREITE, HOEHE, &bild));
        // The first picture's pixels, in the top two rows, may reach the screen after this: below them
        // only the new picture draws.
        bild.y += 2;
        bild.h -= 2;
        ASSERT_TRUE(q.waitOut("Ende:  ")) << q.out();

        const xdrive::Shot vorher = xdrive::shoot(w);
        dir.write("raytrace_1", einstellungen(f.methode, f.p, BREITE, HOEHE));
        xdrive::click(knopf[1]);  // "Neu"
        if (f.zeile)
            ASSERT_TRUE(q.waitErr(f.zeile));
        else
            ASSERT_TRUE(xdrive::waitFor("the first pixels of the new picture",
                                        [&] { return anders(xdrive::shoot(w), vorher, bild); }, xdrive::DEADLINE,
                                        200));
        const auto start = std::chrono::steady_clock::now();
        q.signal(SIGTERM);
        const int status = q.wait();
        const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << f.methode << " p:" << f.p << ": ended " << sekunden << " s after SIGTERM\n";

        EXPECT_EQ(status, 0);
        // Measured at about 0.02 s; the margin is for a slow machine, far below the render's length.
        EXPECT_LT(sekunden, 2.0);
        const std::string err = q.err(), out = q.out();
        const std::string meldung = "quolve: Signal 15 Terminiere!\n";
        EXPECT_TRUE(err.size() >= meldung.size() && err.compare(err.size() - meldung.size(), meldung.size(), meldung) == 0)
            << err;
        // "Neu" had begun its picture and did not finish it.
        EXPECT_EQ(anzahl(out, "Methode = "), 2u) << out;
        EXPECT_EQ(out.find("neu() Fertig"), std::string::npos) << out;
    }
}
