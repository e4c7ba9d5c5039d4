// The dispatcher's radiosity methods in the window: a square lit by a lamp through the radiosity
// solution (light-source switch on) shows in "RD" and in "RDY", and the program ends normally.
#include <gtest/gtest.h>

#include "frontend/window.h"
#include "support/testdir.h"

namespace {

// A white square straight ahead at z = 5, a lamp between it and the camera, a blue background.
void szene(const TempDir& dir, const std::string& methode) {
    fixture::write(dir, fixture::Settings(), 1);
    dir.write("raytrace_1", "x1:0 y1:0 x2:40 y2:30\nx1:0 y1:0 x2:40 y2:30\nx:1.0 m:" + methode +
                                " p:0 a:0.5 t:1 d:1\nMeth:N Pixel:1 Blende:0 Entf:10\n");
    dir.write("scene",
              "lampe\n0 0 2\n1 1 1\n1\n"
              "polygon\n1 1 1 0 1 0 0 0.8 0.5 2 1 N\n4\n-1.5 -1.5 5\n1.5 -1.5 5\n1.5 1.5 5\n-1.5 1.5 5\n0\n"
              "backgrnd\n0 0 1\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0\n");
}

}  // namespace

TEST(Radiosity, DispatcherRendersTheRadiosityMethods) {
    struct Fall {
        const char* methode;
        const char* zeilen;  // from the method line to the end of the render
        const char* ende;
    } faelle[] = {
        {"RD", "Methode = Radiosity\n", "Iteration beendet!\nFertig der Radiosity-Anzeige\nFertig\n"},
        {"RDY", "Methode = Two Pass\n", "Ende 2Pass\nFertig\n"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.methode);
        TempDir dir;
        szene(dir, f.methode);
        xdrive::Program q;
        xdrive::Screen scr;
        ASSERT_NE(scr.display(), nullptr) << "no X display: the test harness must provide one";
        Window w = scr.waitTop("quolve");
        ASSERT_NE(w, 0u) << q.err();
        xdrive::Rect area;
        ASSERT_TRUE(scr.findBySize(w, 40, 30, &area));
        // The square's centre: neither the background nor black.
        std::vector<int> farbe;
        xdrive::waitFor("the lit square in the window", [&] {
            xdrive::Shot s = xdrive::shoot(w);
            if (s.w <= area.x + 20 || s.h <= area.y + 15) return false;
            const unsigned char* p = s.at(area.x + 20, area.y + 15);
            farbe = {p[0], p[1], p[2]};
            return farbe != std::vector<int>{0, 0, 255} && farbe != std::vector<int>{0, 0, 0};
        }, xdrive::DEADLINE, 250);
        ASSERT_EQ(farbe.size(), 3u);
        EXPECT_NE(farbe, (std::vector<int>{0, 0, 255}));
        EXPECT_NE(farbe, (std::vector<int>{0, 0, 0}));
        EXPECT_GT(farbe[0], 0);

        // SIGTERM is handled once the start-up report is out.
        ASSERT_TRUE(q.waitOut("Ende:  ")) << q.out();
        q.signal(SIGTERM);
        EXPECT_EQ(q.wait(), 0);
        const std::string out = q.out();
        const size_t a = out.find(f.zeilen), e = out.find(f.ende);
        EXPECT_NE(a, std::string::npos) << out;
        EXPECT_NE(e, std::string::npos) << out;
        EXPECT_LT(a, e);
        EXPECT_EQ(q.err().find("keine Energie"), std::string::npos);
    }
}
