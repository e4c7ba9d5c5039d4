// SIGTERM while "Neu" computes a long picture: the program ends at once, in order, whatever the method.
#include <gtest/gtest.h>

#include "frontend/window.h"
#include "support/testdir.h"

#include <chrono>

namespace {

std::string einstellungen(const std::string& methode, int p, int x2, int y2) {
    return "x1:0 y1:0 x2:200 y2:150\nx1:0 y1:0 x2:" + std::to_string(x2) + " y2:" + std::to_string(y2) +
           "\nx:1.0 m:" + methode + " p:" + std::to_string(p) + " a:50 t:1 d:1\nMeth:N Pixel:1 Blende:0 Entf:10\n";
}

// A thousand screen-filling squares one behind the other, the farthest one glowing, and a lamp: every
// pixel tests all of them and every radiosity element is gathered through all of them, so each method
// takes many seconds for the 200 x 150 picture (the z-buffer preview the least, several seconds).
void szene(const TempDir& dir) {
    std::string s = "lampe\n0 0 2\n1 1 1\n1\n";
    for (int k = 0; k < 1000; ++k) {
        const std::string z = std::to_string(5 + k * 0.05);
        s += "polygon\n0.8 0.7 0.6 " + std::string(k == 999 ? "1" : "0") + " 1 0 0 0.8 0.5 2 1 N\n4\n-10 -10 " + z +
             "\n10 -10 " + z + "\n10 10 " + z + "\n-10 10 " + z + "\n0\n";
        // A clip plane far behind the eye that no ray of the picture meets: an object with partners
        // is tested by every ray, so the nearest-hit search cannot skip the squares behind the first.
        s += "polygon\n1 1 1 0 1 0 0 1 0 1 1 S\n3\n-1 -1 -100\n1 -1 -100\n0 1 -100\n0\n";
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

}  // namespace

TEST(Signal, SigtermDuringAnyRenderEndsTheProgramAtOnce) {
    struct Fall {
        const char* methode;
        int p;
    } faelle[] = {{"ZB", 0}, {"ZR", 0}, {"RY", 0}, {"RY", 4}, {"RD", 0}, {"RDY", 0}};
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
        for (int k = 0; k < 200 && q.out().find("Ende:  ") == std::string::npos; ++k) xdrive::pause(100);
        ASSERT_NE(q.out().find("Ende:  "), std::string::npos);

        dir.write("raytrace_1", einstellungen(f.methode, f.p, 200, 150));
        xdrive::click(knopf[1]);  // "Neu"
        xdrive::pause(1000);
        const auto start = std::chrono::steady_clock::now();
        q.signal(SIGTERM);
        const int status = q.wait(120);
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
