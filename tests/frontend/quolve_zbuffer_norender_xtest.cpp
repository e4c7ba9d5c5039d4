// The dispatcher's z-buffer methods in the window: "ZB" shows flat object colours and the background
// only inside object rectangles, "ZR" the traced picture without a background in the top row.
#include <gtest/gtest.h>

#include "frontend/window.h"
#include "support/testdir.h"

using xdrive::Rect;

namespace {

// The red sphere of the fixture, straight ahead, under a blue background.
void szene(const TempDir& dir, const std::string& methode) {
    fixture::Settings s;
    s.methode = methode;
    fixture::write(dir, s, 1);
    dir.write("scene",
              "lampe\n0 5 -5\n1 1 1\n1\n"
              "sphere\n1 0 0 0 1 0 0 1 0 1 1 N\n0 0 5 1 0 0\n0\n"
              "backgrnd\n0 0 1\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0\n");
}

std::vector<int> rgb(const uint8_t* p) {
    return {fixture::shown(p[0], window::M), fixture::shown(p[1], window::M), fixture::shown(p[2], window::M)};
}

}  // namespace

TEST(Zbuffer, DispatcherRendersTheZBufferMethods) {
    const std::vector<int> rot{255, 0, 0}, blau{0, 0, 255}, schwarz{0, 0, 0};
    struct Punkt {
        int x, y;
        std::vector<int> farbe;  // empty: the batch picture's pixel
    };
    struct Fall {
        const char* methode;
        const char* zeile;
        std::vector<Punkt> punkte;
    } faelle[] = {
        // The sphere's rectangle covers the columns 9..28 and the window rows 9..23.
        {"ZB", "Methode = Z_Buffer\n", {{20, 15, rot}, {10, 10, blau}, {2, 2, schwarz}, {2, 0, schwarz}}},
        {"ZR", "Methode = Z_Buffer_Ray\n", {{20, 15, {}}, {10, 10, blau}, {2, 2, blau}, {2, 0, schwarz}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.methode);
        TempDir dir;
        szene(dir, "RY");
        const fixture::Qv batch = fixture::batch(dir);
        ASSERT_TRUE(batch.ok);
        szene(dir, f.methode);

        xdrive::Program q;
        xdrive::Screen scr;
        ASSERT_NE(scr.display(), nullptr) << "no X display: the test harness must provide one";
        Window w = scr.waitTop("quolve");
        ASSERT_NE(w, 0u) << q.err();
        Rect area;
        ASSERT_TRUE(scr.findBySize(w, 40, 30, &area));
        for (const Punkt& p : f.punkte) {
            const std::vector<int> want = p.farbe.empty() ? rgb(batch.at(p.x, p.y)) : p.farbe;
            Rect r{area.x + p.x, area.y + p.y, 1, 1};
            EXPECT_EQ(xdrive::waitPicture(w, r, [&want](int, int) { return want; }), 0) << p.x << "," << p.y;
        }
        // The traced sphere is shaded, not flat.
        if (f.punkte[0].farbe.empty()) {
            EXPECT_NE(rgb(batch.at(20, 15)), rot);
        }

        // SIGTERM is handled once the start-up report is out.
        ASSERT_TRUE(q.waitOut("Ende:  ")) << q.out();
        q.signal(SIGTERM);
        EXPECT_EQ(q.wait(), 0);
        const std::string out = q.out();
        EXPECT_NE(out.find(std::string(f.zeile) + "Fertig ray::rayzbuffer\nFertig\n"), std::string::npos) << out;
    }
}
