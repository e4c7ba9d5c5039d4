// The z-buffer renderer, with the front end's drawing primitives replaced by a recorder.
// The grid is 20 x 20 (21 x 21 pixels); the camera sits at the origin and looks along +z, so grid
// pixel (x, y) looks along (x/20 - 0.5, y/20 - 0.5, 1) and is drawn at window row 20 - y.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "frontend/quolve.h"
#include "geometry/block.h"
#include "geometry/cone.h"
#include "geometry/elipsoid.h"
#include "geometry/torus.h"
#include "render/zbuffer.h"
#include "support/adressraum.h"
#include "support/szene.h"

namespace {

struct Zug {
    char art;  // 'c' writecxy, 'b' writecboxxy
    int x, y, w, h, s;
    cbyte c;
    bool zmodus;
};
std::vector<Zug> zuege;

bool gleich(cbyte a, cbyte b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
bool nah(cbyte a, cbyte b) { return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1; }
std::string text(cbyte c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

using Pos = std::pair<int, int>;  // window column, window row

// Whether the ray of grid pixel (x, y), from the eye at the origin, meets o farther than the
// distance counted as 0.
bool trifft(obj* o, int x, int y) {
    vector D = unit(vector(x / 20.0f - 0.5f, y / 20.0f - 0.5f, 1)), P, N;
    return pray.hit(o, vector(0, 0, 0), D, &P, &N) && distanz(P, vector(0, 0, 0)) > 0;
}

// What the window shows after the draws: the last colour at each logical pixel.
std::map<Pos, cbyte> bild() {
    std::map<Pos, cbyte> b;
    for (const Zug& z : zuege)
        for (int y = z.y; y < z.y + z.h; ++y)
            for (int x = z.x; x < z.x + z.w; ++x) b[{x, y}] = z.c;
    return b;
}

const cbyte ROT(255, 0, 0), GRUEN(0, 255, 0), SCHWARZ(0, 0, 0);
// Background (0.2, 0.4, 0.6) seen along a horizontal direction, where the zenith factor is 1.
const cbyte HORIZONT(51, 102, 153);

class Zbuf : public Szene {
protected:
    void SetUp() override {
        Szene::SetUp();
        altobjekt = pray.zobjekt;
        altgespart = pray.gespart;
        altmehr = pray.mehr;
        w->kamera = vector(0, 0, 0);
        w->blick = vector(0, 0, 1);
        w->breite = w->hoehe = 20;
        rechteck(0, 0, 20, 20, 1);
        w->methode = 0;
        w->hintergrund = color(0.2f, 0.4f, 0.6f);
        zuege.clear();
    }
    void TearDown() override {
        zuege.clear();
        pray.zobjekt = altobjekt;
        pray.gespart = altgespart;
        pray.mehr = altmehr;
        Szene::TearDown();
    }
    obj* altobjekt = nullptr;
    uint32_t altgespart = 0, altmehr = 0;
    void rechteck(int x1, int y1, int x2, int y2, int s) {
        w->x1 = x1;
        w->y1 = y1;
        w->x2 = x2;
        w->y2 = y2;
        w->pixskala = s;
    }
    // One render through the entry of the dispatcher; its standard output.
    std::string render(unsigned short p = 0) {
        zuege.clear();
        testing::internal::CaptureStdout();
        pray.rayzbuffer(static_cast<unsigned short>(w->x1), static_cast<unsigned short>(w->y1),
                        static_cast<unsigned short>(w->x2), static_cast<unsigned short>(w->y2),
                        static_cast<unsigned short>(w->pixskala), p);
        return testing::internal::GetCapturedStdout();
    }
    // The ray tracer's own colour of window pixel (x, row).
    cbyte getraced(int x, int row) {
        color c;
        pray.showpoint(static_cast<unsigned short>(x), static_cast<unsigned short>(row), w, &c);
        return cbyte(c);
    }
    // A red sphere A (0, 0, 5) radius 1 and a green sphere B (0, 0, 8) radius 2, in either order.
    void zweikugeln(bool rotzuerst) {
        Material rot, gruen;
        rot.farbe = color(1, 0, 0);
        gruen.farbe = color(0, 1, 0);
        obj* a = rotzuerst ? kugel(nullptr, vector(0, 0, 5), 1, rot) : kugel(nullptr, vector(0, 0, 8), 2, gruen);
        if (rotzuerst)
            kugel(a, vector(0, 0, 8), 2, gruen);
        else
            kugel(a, vector(0, 0, 5), 1, rot);
        baue(a);
    }
};

}  // namespace

// The primitives live in the program; here they only record what the renderer asks for.
void writexy(unsigned short, unsigned short, unsigned short) { ADD_FAILURE() << "writexy"; }
void writecxy(unsigned short x, unsigned short y, unsigned short s, cbyte c) {
    zuege.push_back({'c', x, y, 1, 1, s, c, pray.zmodus});
}
void writecboxxy(unsigned short x, unsigned short y, unsigned short w, unsigned short h, unsigned short s, cbyte c) {
    zuege.push_back({'b', x, y, w, h, s, c, pray.zmodus});
}

// Row 10 looks horizontally, along (u, 0, 1) with u = x/20 - 0.5. A is hit for |u| <= 0.2 (its
// centre line passes 5u/sqrt(1+u^2) from the ray), B for |u| <= 0.25. The preview points of A
// project to u in [-0.253, 0.202], of B to [-0.336, 0.251]: with the margin of 0.01 the columns
// 4..14 and 3..15 are scanned, and the same rows.
TEST_F(Zbuf, FlatPictureOfTwoSpheresWorkedOutByHand) {
    struct Fall {
        uint8_t methode;
        bool rotzuerst;
        const char* zeile10;  // '.' never drawn, H background, R red, G green, K black
    } faelle[] = {
        {0, true, "...HHGRRRRRRRRRG....."},
        {0, false, "...HHGRRRRRRRRRG....."},
        // "RD": the colour is the radiosity colour, black without a mesh; misses as in "ZB".
        {3, true, "...HHKKKKKKKKKKK....."},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.methode) + (f.rotzuerst ? " red first" : " green first"));
        delete ptree;
        ptree = nullptr;
        zweikugeln(f.rotzuerst);
        w->methode = f.methode;
        EXPECT_EQ(render(), "Fertig ray::rayzbuffer\n");
        EXPECT_FALSE(pray.zmodus);
        const std::map<Pos, cbyte> b = bild();
        for (const Zug& z : zuege) {
            ASSERT_EQ(z.art, 'c');
            EXPECT_EQ(z.s, 1);
            EXPECT_TRUE(z.zmodus);
            // Inside the union of the two scanned squares.
            EXPECT_TRUE(z.x >= 3 && z.x <= 15 && z.y >= 5 && z.y <= 17) << z.x << "," << z.y;
        }
        std::string zeile;
        for (int x = 0; x <= 20; ++x) {
            auto it = b.find({x, 10});
            char k = '?';
            if (it == b.end())
                k = '.';
            else if (gleich(it->second, HORIZONT))
                k = 'H';
            else if (gleich(it->second, ROT))
                k = 'R';
            else if (gleich(it->second, GRUEN))
                k = 'G';
            else if (gleich(it->second, SCHWARZ))
                k = 'K';
            zeile += k;
        }
        EXPECT_EQ(zeile, f.zeile10);
        // Column 10 by grid row: the same spheres, window row 20 - y.
        for (int y = 0; y <= 20; ++y) {
            auto it = b.find({10, 20 - y});
            const bool gezeichnet = it != b.end();
            EXPECT_EQ(gezeichnet, y >= 3 && y <= 15) << y;
            if (f.methode != 0 || y < 5 || y > 15) continue;
            EXPECT_TRUE(gleich(it->second, y == 5 || y == 15 ? GRUEN : ROT)) << y;
        }
    }
}

TEST_F(Zbuf, EqualDepthKeepsTheObjectDrawnFirst) {
    Material rot, gruen;
    rot.farbe = color(1, 0, 0);
    gruen.farbe = color(0, 1, 0);
    w->ambient = color(1, 1, 1);  // "ZR" then shows the object colour as well
    for (uint8_t methode : {0, 1})
        for (bool rotzuerst : {true, false}) {
            delete ptree;
            ptree = nullptr;
            obj* a = kugel(nullptr, vector(0, 0, 5), 1, rotzuerst ? rot : gruen);
            kugel(a, vector(0, 0, 5), 1, rotzuerst ? gruen : rot);
            baue(a);
            w->methode = methode;
            render();
            const cbyte c = bild()[{10, 10}];
            EXPECT_TRUE(gleich(c, rotzuerst ? ROT : GRUEN)) << int(methode) << " " << rotzuerst << " " << text(c);
        }
}

TEST_F(Zbuf, HitCloserThanTheToleranceIsNoHit) {
    // A wall at z = 0.003: along (u, 0, 1) it is 0.003 sqrt(1 + u^2) away, a squared distance of
    // at most 1e-5 for |u| <= 1/3. Those pixels are neither drawn nor given the background. Its
    // corners project far outside the view: the whole grid is scanned.
    Material rot;
    rot.farbe = color(1, 0, 0);
    baue(ebenez(nullptr, 0.003f, false, 50, rot));
    render();
    const std::map<Pos, cbyte> b = bild();
    std::string zeile;
    for (int x = 0; x <= 20; ++x) zeile += b.count({x, 10}) ? (gleich(b.at({x, 10}), ROT) ? 'R' : '?') : '.';
    EXPECT_EQ(zeile, "RRRR.............RRRR");
    EXPECT_TRUE(b.count({0, 0}) && b.count({20, 20}));
    for (const Zug& z : zuege) EXPECT_TRUE(z.x >= 0 && z.x <= 20 && z.y >= 0 && z.y <= 20);
}

TEST_F(Zbuf, ObjectsOutsideTheViewScanOnlyTheEdgeTheirBoxStartsFrom) {
    // A grid of 200 x 20. A unit sphere 5 ahead projects to [0.247, 0.702] of the square: the
    // columns 47..142 and the rows 4..14 with the margin. One left of the view keeps max.x = 0
    // and scans the columns 0..trunc(200 * 0.01); one to the right keeps min.x = 1 and scans
    // 198..200; likewise rows. A sphere wholly behind the eye plane is left out. One beside the
    // eye reaches across that plane: its points behind the eye would be projected through it, so
    // it scans the whole grid, and every ray misses it. Every scanned pixel shows the background.
    rechteck(0, 0, 200, 20, 1);
    struct Fall {
        const char* name;
        vector mitte;
        int x1, x2, y1, y2;  // grid pixels expected, bounds included
    } faelle[] = {
        {"links", vector(-10, 0, 5), 0, 2, 4, 14},     {"rechts", vector(10, 0, 5), 198, 200, 4, 14},
        {"oben", vector(0, 10, 5), 47, 142, 19, 20},   {"unten", vector(0, -10, 5), 47, 142, 0, 0},
        {"hinten", vector(0, 0, -5), 0, -1, 0, -1},    {"quer", vector(3, 0, 0), 0, 200, 0, 20},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        delete ptree;
        ptree = nullptr;
        Material rot;
        rot.farbe = color(1, 0, 0);
        baue(kugel(nullptr, f.mitte, 1, rot));
        render();
        std::set<Pos> gezeichnet;
        for (const Zug& z : zuege) {
            EXPECT_TRUE(gezeichnet.insert({z.x, 20 - z.y}).second) << "twice";
            EXPECT_FALSE(gleich(z.c, ROT));
        }
        std::set<Pos> erwartet;
        for (int y = f.y1; y <= f.y2; ++y)
            for (int x = f.x1; x <= f.x2; ++x) erwartet.insert({x, y});
        EXPECT_EQ(gezeichnet, erwartet);
    }
    // The eye inside a sphere: its preview points lie in the eye's plane and around it.
    delete ptree;
    ptree = nullptr;
    baue(kugel(nullptr, vector(0, 0, 0), 10));
    render();
    EXPECT_FALSE(zuege.empty());
    for (const Zug& z : zuege) EXPECT_TRUE(z.x >= 0 && z.x <= 200 && z.y >= 0 && z.y <= 20);
}

// No ray of the view meets an object that lies wholly behind the eye's plane: it draws nothing,
// not even the background of a scan. A cylinder is the exception, its surface runs on without end:
// one whose axis points lie behind the eye still shows ahead of it, exactly where its rays meet it.
TEST_F(Zbuf, ObjectWhollyBehindTheEyeDrawsNothing) {
    Material rot;
    rot.farbe = color(1, 0, 0);
    for (int art : {0, 8, 10, 11}) {
        SCOPED_TRACE(art);
        delete ptree;
        ptree = nullptr;
        obj* o = neuesobj(nullptr, rot, static_cast<unsigned char>(art), 0);
        testing::internal::CaptureStdout();
        if (art == 0) {
            polygon* p = static_cast<polygon*>(o->geometrie);
            p->setvector(0, vector(-5, -5, -0.1f));
            p->setvector(1, vector(5, -5, -0.1f));
            p->setvector(2, vector(0, 5, -3));
        } else if (art == 8) {
            elipsoid* e = static_cast<elipsoid*>(o->geometrie);
            e->setelip(vector(1, 0, -3), vector(0.3f, 0, 0), vector(2, 1, 0.5f));
        } else if (art == 10) {
            static_cast<torus*>(o->geometrie)->settorus(vector(0, 0, -2), 1, 0.3f, vector(1.2f, 0, 0));
        } else {
            const vector ecken[8] = {{-3, -3, -4}, {3, -3, -4}, {3, -3, -0.5f}, {-3, -3, -0.5f},
                                     {-3, 3, -4},  {3, 3, -4},  {3, 3, -0.5f},  {-3, 3, -0.5f}};
            for (unsigned char i = 0; i < 8; i++)
                static_cast<block*>(o->geometrie)->setvector(i, ecken[i]);
        }
        testing::internal::GetCapturedStdout();
        baue(o);
        render();
        EXPECT_TRUE(zuege.empty()) << zuege.size() << " pixels drawn";
    }
    delete ptree;
    ptree = nullptr;
    obj* z = neuesobj(nullptr, rot, 9, 0);
    static_cast<cone*>(z->geometrie)->setcone(vector(0, -1, -2), vector(0, -0.8f, -1), 0.3f, 0, 0);
    baue(z);
    render();
    const std::map<Pos, cbyte> b = bild();
    int rote = 0;
    for (int y = 0; y <= 20; ++y)
        for (int x = 0; x <= 20; ++x) {
            const bool t = trifft(z, x, y);
            auto it = b.find({x, 20 - y});
            EXPECT_EQ(it != b.end() && gleich(it->second, ROT), t) << x << " " << y;
            rote += t;
        }
    EXPECT_GT(rote, 20);
}

// A negative radius of an ellipsoid or torus draws the same surface as a positive one: the
// preview must draw the object wherever the tracer meets it. Around the eye (an ellipsoid centred
// 1 behind it reaching 2 along the view axis, a torus whose tube holds the eye), every ray meets
// it before the sphere 5 ahead. Ahead of the eye, turned so that its largest size lies across the
// view, it covers more than the cube of its smaller sizes.
TEST_F(Zbuf, ObjectsWithNegativeSizesAreDrawnWhereTheirRaysMeetThem) {
    Material rot, gruen;
    rot.farbe = color(1, 0, 0);
    gruen.farbe = color(0, 1, 0);
    struct Fall {
        const char* name;
        int art;
        vector mitte, drehung, radien;  // a torus: radien.x ring, radien.y tube
        bool umsauge;
    } faelle[] = {
        {"ellipsoid around the eye", 8, {0, 0, -1}, {0, 0, 0}, {0.5f, 0.5f, -2}, true},
        {"ellipsoid around the eye, positive", 8, {0, 0, -1}, {0, 0, 0}, {0.5f, 0.5f, 2}, true},
        {"torus around the eye", 10, {0, 0, -0.6f}, {0, 0, 0}, {0.5f, -0.3f, 0}, true},
        {"torus around the eye, ring negative", 10, {0, 0, -0.6f}, {0, 0, 0}, {-0.5f, 0.3f, 0}, true},
        {"ellipsoid across the view", 8, {0, 0, 6}, {0, 1.5707964f, 0}, {0.5f, 0.5f, -2}, false},
        {"torus facing the eye", 10, {0, 0, 6}, {1.5707964f, 0, 0}, {1.5f, -0.3f, 0}, false},
    };
    for (int methode : {0, 1}) {
        for (const Fall& f : faelle) {
            SCOPED_TRACE(f.name);
            SCOPED_TRACE(methode == 0 ? "ZB" : "ZR");
            delete ptree;
            ptree = nullptr;
            obj* o = neuesobj(nullptr, rot, static_cast<unsigned char>(f.art), 0);
            testing::internal::CaptureStdout();
            if (f.art == 8)
                static_cast<elipsoid*>(o->geometrie)->setelip(f.mitte, f.drehung, f.radien);
            else
                static_cast<torus*>(o->geometrie)->settorus(f.mitte, f.radien.x, f.radien.y, f.drehung);
            testing::internal::GetCapturedStdout();
            if (f.umsauge) kugel(o, vector(0, 0, 5), 1, gruen);
            baue(o);
            w->methode = methode;
            render();
            const std::map<Pos, cbyte> b = bild();
            int rote = 0;
            for (int y = 0; y <= 20; ++y)
                for (int x = 0; x <= 20; ++x) {
                    const bool t = trifft(o, x, y);
                    if (f.umsauge) {
                        EXPECT_TRUE(t) << x << " " << y;
                    }
                    auto it = b.find({x, 20 - y});
                    if (methode == 0) {
                        EXPECT_EQ(it != b.end() && gleich(it->second, ROT), t) << x << " " << y;
                    } else if (it != b.end()) {
                        // The background pass leaves column 20 and row 20 to the objects.
                        EXPECT_TRUE(gleich(it->second, getraced(x, 20 - y))) << x << " " << y;
                    } else {
                        EXPECT_FALSE(t) << x << " " << y;
                    }
                    rote += t;
                }
            EXPECT_GT(rote, f.umsauge ? 440 : 20);
        }
    }
}

TEST_F(Zbuf, RectangleGivesOnlyTheGridSizeAndTheWorldsRectangleIsUsed) {
    zweikugeln(true);
    render();
    const std::vector<Zug> vorher = zuege;
    ASSERT_FALSE(vorher.empty());
    // Another place, pixel scale 3; the arguments of the entry are not what counts.
    rechteck(7, 3, 27, 23, 3);
    zuege.clear();
    testing::internal::CaptureStdout();
    pray.rayzbuffer(0, 0, 5, 5, 1, 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(zuege.size(), vorher.size());
    for (size_t k = 0; k < zuege.size(); ++k) {
        EXPECT_EQ(zuege[k].x, vorher[k].x);
        EXPECT_EQ(zuege[k].y, vorher[k].y);
        EXPECT_EQ(zuege[k].s, 3);
        EXPECT_TRUE(gleich(zuege[k].c, vorher[k].c));
    }
}

TEST_F(Zbuf, EmptyOrInvertedRectangleDrawsNothing) {
    zweikugeln(true);
    const int faelle[][4] = {{20, 0, 0, 20}, {0, 20, 20, 0}, {5, 0, 5, 20}, {0, 5, 20, 5}};
    for (uint8_t methode : {0, 1})
        for (const auto& r : faelle) {
            w->methode = methode;
            rechteck(r[0], r[1], r[2], r[3], 1);
            EXPECT_EQ(render(4), "Fertig ray::rayzbuffer\n");
            EXPECT_TRUE(zuege.empty());
            EXPECT_FALSE(pray.zmodus);
        }
}

// "ZR" is the ray tracer's picture: the background pass gives every window pixel of columns
// 0..19 and rows 1..20 its background, and the object pass the traced colour of the visible
// object. Grid column 20 and window row 0 get object pixels only.
TEST_F(Zbuf, ShadedPictureEqualsTheRayTracedOne) {
    Material rot, gruen, blau;
    rot.farbe = color(1, 0.2f, 0.2f);
    rot.glanz = 0.5f;
    rot.glanzexp = 10;
    rot.reflexion = 0.3f;
    gruen.farbe = color(0.2f, 1, 0.2f);
    blau.farbe = color(0.3f, 0.3f, 1);
    obj* a = kugel(nullptr, vector(0, 0, 5), 1, rot);
    obj* o = kugel(a, vector(0, 0, 8), 2, gruen);
    o = kugel(o, vector(0, 4, 8), 1, blau);  // reaches the top row
    kugel(o, vector(4, 0, 8), 1, blau);      // reaches column 20
    baue(a);
    neuelampe(vector(-3, 5, -2), color(1, 1, 1), 20);
    w->ambient = color(0.1f, 0.1f, 0.1f);
    w->methode = 1;
    struct Kamera {
        vector ort, blick;
        int toleranz;  // a turned camera normalises before turning, the tracer after
    } kameras[] = {{vector(0, 0, 0), vector(0, 0, 1), 0}, {vector(1.5f, 1, -1), unit(vector(-0.3f, -0.2f, 1)), 1}};
    for (const Kamera& k : kameras) {
        SCOPED_TRACE("tolerance " + std::to_string(k.toleranz));
        w->kamera = k.ort;
        w->blick = k.blick;
        EXPECT_EQ(render(0), "Fertig ray::rayzbuffer\n");
        const std::map<Pos, cbyte> b = bild();
        int kante = 0;
        for (int row = 0; row <= 20; ++row)
            for (int x = 0; x <= 20; ++x) {
                auto it = b.find({x, row});
                const bool rand = row == 0 || x == 20;
                if (it == b.end()) {
                    EXPECT_TRUE(rand) << x << "," << row << " not drawn";
                    continue;
                }
                if (rand) ++kante;
                const cbyte t = getraced(x, row);
                if (k.toleranz == 0)
                    EXPECT_TRUE(gleich(it->second, t)) << x << "," << row << " " << text(it->second) << " " << text(t);
                else
                    EXPECT_TRUE(nah(it->second, t)) << x << "," << row << " " << text(it->second) << " " << text(t);
            }
        EXPECT_GT(kante, 0);
        EXPECT_LT(kante, 41);
        // The pixel-by-pixel background pass draws its 400 pixels first; the object pass after it
        // does not depend on how the background was made.
        ASSERT_GT(zuege.size(), 400u);
        const std::vector<Zug> objektpass(zuege.begin() + 400, zuege.end());
        render(4);
        ASSERT_GE(zuege.size(), objektpass.size());
        const size_t anfang = zuege.size() - objektpass.size();
        for (size_t n = 0; n < objektpass.size(); ++n) {
            const Zug& z = zuege[anfang + n];
            ASSERT_TRUE(z.art == 'c' && z.x == objektpass[n].x && z.y == objektpass[n].y && gleich(z.c, objektpass[n].c))
                << n;
        }
        for (size_t n = 0; n < anfang; ++n) EXPECT_TRUE(zuege[n].x < 20 && zuege[n].y > 0);
    }
}

// Without objects only the background pass draws. With p = 0 it is the tracer's background
// pixel by pixel; with p != 0 corner samples, each traced once, and blocks filled from equal ones.
TEST_F(Zbuf, BackgroundPassOfShadedMode) {
    w->methode = 1;
    w->kamera = vector(0, 0, 0);
    w->blick = unit(vector(0.2f, -0.4f, 1));
    for (uint8_t methode : {0, 3}) {
        w->methode = methode;
        render(4);
        EXPECT_TRUE(zuege.empty()) << "no background pass";
    }
    w->methode = 1;
    for (unsigned short p : {0, 1, 4, 1000}) {
        SCOPED_TRACE("p=" + std::to_string(p));
        render(p);
        std::set<Pos> proben, bedeckt;
        for (const Zug& z : zuege)
            if (z.art == 'c') {
                EXPECT_TRUE(proben.insert({z.x, z.y}).second) << "sampled twice " << z.x << "," << z.y;
                EXPECT_TRUE(nah(z.c, getraced(z.x, z.y))) << z.x << "," << z.y;
                bedeckt.insert({z.x, z.y});
            }
        for (const Zug& z : zuege) {
            if (z.art != 'b') continue;
            EXPECT_NE(p, 0);
            // A block spans its corner samples and takes their common colour.
            const int xe = z.x + z.w - 1, ye = z.y + z.h - 1;
            for (Pos q : {Pos{z.x, z.y}, Pos{xe, z.y}, Pos{z.x, ye}, Pos{xe, ye}}) {
                EXPECT_TRUE(proben.count(q)) << q.first << "," << q.second;
                for (const Zug& s : zuege)
                    if (s.art == 'c' && s.x == q.first && s.y == q.second) {
                        EXPECT_TRUE(gleich(s.c, z.c));
                    }
            }
            EXPECT_FALSE(z.w - 1 > p && z.h - 1 > p) << "block over the limit filled";
            for (int y = z.y; y <= ye; ++y)
                for (int x = z.x; x <= xe; ++x) bedeckt.insert({x, y});
        }
        std::set<Pos> erwartet;
        for (int row = 1; row <= 20; ++row)
            for (int x = 0; x < 20; ++x) erwartet.insert({x, row});
        EXPECT_EQ(bedeckt, erwartet);
        if (p == 0) {
            EXPECT_EQ(proben.size(), 400u);
        }
    }
    // A uniform background (fog) with a limit above the grid: the four corners and one fill.
    w->nebel = 1;
    render(1000);
    ASSERT_EQ(zuege.size(), 5u);
    const int ecken[4][2] = {{0, 20}, {19, 20}, {0, 1}, {19, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(zuege[k].art, 'c');
        EXPECT_EQ(zuege[k].x, ecken[k][0]);
        EXPECT_EQ(zuege[k].y, ecken[k][1]);
    }
    EXPECT_EQ(zuege[4].art, 'b');
    EXPECT_EQ(zuege[4].x, 0);
    EXPECT_EQ(zuege[4].y, 1);
    EXPECT_EQ(zuege[4].w, 20);
    EXPECT_EQ(zuege[4].h, 20);
    EXPECT_TRUE(gleich(zuege[4].c, cbyte(229, 229, 229)));
}

TEST_F(Zbuf, StoreThatCannotBeAllocatedIsFatal) {
    MIT_ADRESSRAUMGRENZE();
    rechteck(0, 0, 30000, 30000, 1);
    // 3.6 GB of depth store cannot be had below this limit.
    auto knapp = [] {
        rlimit r;
        r.rlim_cur = r.rlim_max = 1UL << 31;
        setrlimit(RLIMIT_AS, &r);
        pray.rayzbuffer(0, 0, 30000, 30000, 1, 0);
    };
    EXPECT_EXIT(knapp(), ::testing::ExitedWithCode(1), "^Ray: Nicht genügend Speicher beim Anlegen eines Objekts!\n$");
}

// The demo scene of the source tree, read by the world as the program reads it. Two corners of
// its floor lie behind the camera. Wherever the ray tracer's primary ray sees the floor first,
// "ZB" shows the floor's own colour at that point and "ZR" the ray tracer's colour.
TEST(ZbufBeispiel, DemoSceneShowsItsFloorWhereTheRayTracerDoes) {
    world* altwelt = pwelt;
    tree* altbaum = ptree;
    obj* altobjekt = pray.zobjekt;
    const uint32_t altgespart = pray.gespart, altmehr = pray.mehr;
    {
        TempDir dir;
        for (const char* name : {"scene", "scene_kameras", "star_erg", "himmel.gif"}) {
            std::ifstream f(std::string(QUOLVE_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
            std::ostringstream inhalt;
            inhalt << f.rdbuf();
            dir.write(name, inhalt.str());
        }
        const int n = 40;
        dir.write("raytrace_1", "x1:0 y1:0 x2:40 y2:40\nx1:0 y1:0 x2:40 y2:40\nx:1 m:ZB p:0 a:1 t:0 d:0\n"
                                "Meth:N Pixel:1 Blende:0 Entf:10");
        ptree = nullptr;
        testing::internal::CaptureStdout();
        world* w = new world;
        pwelt = w;
        ASSERT_EQ(w->step(1), 1);
        testing::internal::GetCapturedStdout();
        obj* boden = w->objekte;  // the first entry of the scene
        ASSERT_EQ(boden->typ, 0);
        for (uint8_t methode : {0, 1}) {
            SCOPED_TRACE(methode == 0 ? "ZB" : "ZR");
            w->methode = methode;
            zuege.clear();
            testing::internal::CaptureStdout();
            pray.rayzbuffer(0, 0, n, n, 1, 0);
            testing::internal::GetCapturedStdout();
            const std::map<Pos, cbyte> b = bild();
            int gesehen = 0, falsch = 0;
            for (int y = 0; y <= n; ++y)
                for (int x = 0; x <= n; ++x) {
                    vector D = unit(vector(x / float(n) - 0.5f, y / float(n) - 0.5f, 1)), P, N;
                    rotationVN(&D, w->blick);
                    float d;
                    if (pray.show_trace(ptree, w->kamera, D, &P, &N, &d) != boden) continue;
                    ++gesehen;
                    const int row = n - y;
                    color c(1, 1, 1);
                    if (methode == 0)
                        boden->surfaceCol(&c, P);
                    else if (x < n && row < n)
                        pray.showpoint(static_cast<unsigned short>(x), static_cast<unsigned short>(row), w, &c);
                    else
                        continue;  // beyond the traced picture
                    auto it = b.find({x, row});
                    falsch += it == b.end() || !nah(it->second, cbyte(c));
                }
            EXPECT_GT(gesehen, n * n / 4);
            EXPECT_EQ(falsch, 0) << "of " << gesehen;
        }
        delete w;
    }
    pwelt = altwelt;
    ptree = altbaum;
    pray.zobjekt = altobjekt;
    pray.gespart = altgespart;
    pray.mehr = altmehr;
    zuege.clear();
    srand(1);
}
