// The radiosity render ("RD") and the two-pass render ("RDY"), with the front end's drawing
// primitives replaced by a recorder, and "RDY" in batch mode through the real program.
#include "radiosity/twopass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/fixture.h"
#include "frontend/quolve.h"
#include "support/netzszene.h"

namespace {

struct Zug {
    char art;  // 'p' writexy, 'c' writecxy, 'b' writecboxxy
    int x, y;
    cbyte c;
    bool zmodus;
};
std::vector<Zug> zuege;

// A red square (colour (1, 0, 0), emission 1, diffuse 0.5) filling the view at z = 5. Alone in
// the scene it shoots into nothing, so each leaf keeps its own light (1, 0, 0), and every vertex,
// shared by a front and a back leaf, holds 0.5 * (1, 0, 0). "RD" shows the object colour times
// that, and so does "RDY" where the radiosity colour replaces the ambient term: 127 of 255.
class Zweipass : public Netzszene {
protected:
    void SetUp() override {
        Netzszene::SetUp();
        w->kamera = vector(0, 0, 0);
        w->blick = vector(0, 0, 1);
        w->breite = w->hoehe = 4;
        w->x1 = w->y1 = 0;
        w->x2 = w->y2 = 4;
        w->ambient = color(0.25f, 0.25f, 0.25f);
        Material rot;
        rot.farbe = color(1, 0, 0);
        rot.diffus = 0.5f;
        obj* o = ebenez(nullptr, 5, false, 10, rot);
        o->eigenstrahlung = 1;
        baue(o);
        zuege.clear();
    }
    void TearDown() override {
        zuege.clear();
        Netzszene::TearDown();
    }
    std::string rd() {
        w->methode = 3;
        testing::internal::CaptureStdout();
        pray.radiosity(0, 0, 4, 4, 1, 0);
        return testing::internal::GetCapturedStdout();
    }
    std::string rdy(unsigned short p) {
        w->methode = 4;
        w->maxschritt = p;
        testing::internal::CaptureStdout();
        pray.calc2pass(0, 0, 4, 4, 1, p);
        return testing::internal::GetCapturedStdout();
    }
};

bool gleich(cbyte a, cbyte b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

void writexy(unsigned short x, unsigned short y, unsigned short) {
    color c;
    pray.showpoint(x, y, pwelt, &c);
    zuege.push_back({'p', x, y, cbyte(c), pray.zmodus});
}
void writecxy(unsigned short x, unsigned short y, unsigned short, cbyte c) {
    zuege.push_back({'c', x, y, c, pray.zmodus});
}
void writecboxxy(unsigned short x, unsigned short y, unsigned short, unsigned short, unsigned short, cbyte c) {
    zuege.push_back({'b', x, y, c, pray.zmodus});
}

TEST_F(Zweipass, RadiosityPictureThroughTheZBuffer) {
    std::string out = rd();
    const std::string ende = "Iteration beendet!\nFertig der Radiosity-Anzeige\n";
    ASSERT_GE(out.size(), ende.size());
    EXPECT_EQ(out.substr(out.size() - ende.size()), ende) << out;
    EXPECT_FALSE(pray.zmodus);
    ASSERT_EQ(zuege.size(), 25u);
    for (const Zug& z : zuege) {
        EXPECT_EQ(z.art, 'c');
        EXPECT_TRUE(z.zmodus);
        EXPECT_TRUE(gleich(z.c, cbyte(127, 0, 0))) << z.x << "," << z.y;
    }

    // A second render builds fresh meshes and solves again: the same picture.
    std::vector<Zug> erstes = zuege;
    zuege.clear();
    EXPECT_EQ(rd(), out);
    ASSERT_EQ(zuege.size(), erstes.size());
    for (size_t k = 0; k < zuege.size(); ++k) EXPECT_TRUE(gleich(zuege[k].c, erstes[k].c));
}

TEST_F(Zweipass, TwoPassTracesWithTheRadiosityColour) {
    for (unsigned short p : {0, 4}) {
        SCOPED_TRACE(p);
        zuege.clear();
        std::string out = rdy(p);
        const std::string ende = "Ende 2Pass\n";
        ASSERT_GE(out.size(), ende.size());
        EXPECT_EQ(out.substr(out.size() - ende.size()), ende);
        EXPECT_NE(out.find("Iteration beendet!\n"), std::string::npos);
        EXPECT_EQ(out.find("Fertig der Radiosity-Anzeige"), std::string::npos);
        // p = 0: the plain driver, pixel by pixel; p = 4: the adaptive one, by blocks.
        ASSERT_FALSE(zuege.empty());
        for (const Zug& z : zuege) {
            EXPECT_EQ(z.art == 'p', p == 0);
            EXPECT_FALSE(z.zmodus);
            EXPECT_TRUE(gleich(z.c, cbyte(127, 0, 0))) << z.x << "," << z.y;
        }
    }
}

TEST(ZweipassStapel, TwoPassInBatchModeHasNoRadiositySolution) {
    // Without a radiosity pass the radiosity colour is black: with the light-source switch off
    // the picture is the ray-traced one less the ambient term, here 0, so the same as "RY".
    auto einstellung = [](const std::string& m, int d) {
        return "x1:0 y1:0 x2:40 y2:30\nx1:0 y1:0 x2:40 y2:30\nx:1.0 m:" + m +
               " p:0 a:0.5 t:0 d:" + std::to_string(d) + "\nMeth:N Pixel:1 Blende:0 Entf:10\n";
    };
    TempDir dir;
    fixture::write(dir, fixture::Settings(), 1);
    // A matt red sphere under a lamp beside the camera.
    dir.write("scene",
              "lampe\n0 0 -1\n1 1 1\n10\n"
              "sphere\n1 0 0 0 1 0 0 1 0 1 1 N\n0 0 5 1 0 0\n0\n");
    dir.write("raytrace_1", einstellung("RY", 0));
    const fixture::Qv ry = fixture::batch(dir);
    ASSERT_TRUE(ry.ok);
    dir.write("raytrace_1", einstellung("RDY", 0));
    const fixture::Qv rdy = fixture::batch(dir);
    ASSERT_TRUE(rdy.ok);
    EXPECT_EQ(rdy.px, ry.px);

    // With the switch on the lamp gives only its specular part, 0 on this matt sphere: black.
    dir.write("raytrace_1", einstellung("RDY", 1));
    RunResult r = runProgram(QUOLVE_BINARY, {"1", "1"});
    EXPECT_EQ(r.status, 1);
    ASSERT_GE(r.err.size(), 5u);
    EXPECT_EQ(r.err.substr(r.err.size() - 5), "Ende\n");
    const fixture::Qv dunkel = fixture::parse(dir.read("scene_erg_1_1.qv"));
    ASSERT_TRUE(dunkel.ok);
    const uint8_t* mitte = dunkel.at(20, 15);
    EXPECT_EQ(mitte[0] + mitte[1] + mitte[2], 0);
    EXPECT_GT(ry.at(20, 15)[0], 100);
}
