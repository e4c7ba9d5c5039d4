// The shooting solver on tiny scenes worked out by hand. Polygons mesh into two elements per
// triangle, the front copy (normal unit((b - a) x (c - a))) before the back copy; with a large
// minimum area each right triangle of legs 1 stays one leaf of area 0.5 per side. Its centroid
// lies sqrt(5)/3 from the far corners: that is its extent.
#include "radiosity/radiosity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/netzszene.h"
#include "support/weltbau.h"

namespace {

const float PI = 3.14159265f;

struct Schuss {
    std::string out, err;
};

class Loeser : public Netzszene {
protected:
    void SetUp() override {
        Netzszene::SetUp();
        w->pid = 7;
    }

    // Right triangle of legs l at (x, y, z), in the plane z, front normal +z.
    obj* dreieck(obj* prev, float x, float y, float z, float l, const Material& m, float e) {
        obj* o = neuesobj(prev, m, 0, 0);
        polygon* p = static_cast<polygon*>(o->geometrie);
        p->setvector(0, vector(x, y, z));
        p->setvector(1, vector(x + l, y, z));
        p->setvector(2, vector(x, y + l, z));
        o->eigenstrahlung = e;
        return o;
    }
    // Drops the objects and lights for the next case.
    void neueszene() {
        delete w->lampen;
        delete w->strahler;
        delete ptree;
        w->lampen = nullptr;
        w->strahler = nullptr;
        ptree = nullptr;
    }
    // The leaves of o in traversal order.
    static std::vector<patchtree*> blaetter(obj* o) { return blaettervon(o); }
    static std::vector<radios::fflist*> eintraege(radios::fflist* l) {
        std::vector<radios::fflist*> v;
        for (; l != nullptr && l->empfaenger != nullptr; l = l->naechst) v.push_back(l);
        return v;
    }
    template <class F>
    static Schuss mitschreiben(F f) {
        Schuss s;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        f();
        s.err = testing::internal::GetCapturedStderr();
        s.out = testing::internal::GetCapturedStdout();
        return s;
    }
    // The number after the text vor in s.
    static double zahl(const std::string& s, const std::string& vor) {
        size_t k = s.find(vor);
        if (k == std::string::npos) return NAN;
        return std::stod(s.substr(k + vor.size()));
    }

    // The emitter E (emission 1, area 0.5, colour (1, 0.5, 0.25)) in z = 0 and the receiver R
    // one unit above it, both of diffuse coefficient 0.8.
    void zweiflaechen() {
        Material m;
        m.diffus = 0.8f;
        Material rot = m;
        rot.farbe = color(1, 0.5f, 0.25f);
        E = dreieck(nullptr, 0, 0, 0, 1, rot, 1);
        R = dreieck(E, 0, 0, 1, 1, m, 0);
        baue(E);
    }

    obj* E = nullptr;
    obj* R = nullptr;
};

// From E+'s centroid (1/3, 1/3, 0) straight up to R's: r = 1, r' = r/(r+1) = 1/2, so
// ff = A/(pi r'^2) = 2/pi for R- (facing E) and 0 for R+. Both centroids on one normal:
// den = r = 1, q = (5/9 + 5/9)/1, err = q/(q+1) = 10/19, ff/(1+err) = 38/(29 pi). With B = 1 and
// two entries, k = 19/(29 pi): R- takes 0.5 * 0.8 * k and colour (E's colour)^2 * k/0.5.
TEST_F(Loeser, TwoPatchesFormFactorAndReceivedEnergy) {
    zweiflaechen();
    radios r(0, 0, 4, 4, 1, 0, false, false);
    std::vector<patchtree*> e = blaetter(E), b = blaetter(R);
    ASSERT_EQ(e.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_FLOAT_EQ(e[0]->energie, 0.5f);
    r.scan_objs(ptree, nullptr, nullptr, nullptr, 2);
    expectFarbe(e[0]->farbe, 1, 0.5f, 0.25f);

    float max, sum;
    obj* o = nullptr;
    ASSERT_EQ(r.maxenergie(ptree, &max, &sum, &o), e[0]);  // equal energies: the first one met
    EXPECT_EQ(o, E);
    EXPECT_FLOAT_EQ(max, 0.5f);
    EXPECT_FLOAT_EQ(sum, 1.0f);

    r.verteile_groesstes(e[0], 0.5f, E);
    std::vector<radios::fflist*> l = eintraege(r.ffliste);
    ASSERT_EQ(r.ffanzahl, 2u);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0]->empfaenger, b[0]);
    EXPECT_EQ(l[0]->ff, 0.0f);
    EXPECT_EQ(l[1]->empfaenger, b[1]);
    EXPECT_EQ(l[1]->objekt, R);
    const float ff = 38 / (29 * PI), k = ff / 2;
    EXPECT_NEAR(l[1]->ff, ff, 1e-6);
    expectNah(l[1]->punkt, 1.0f / 3, 1.0f / 3, 1);
    expectNah(l[1]->normale, 0, 0, -1);

    EXPECT_EQ(e[0]->energie, 0.0f);
    EXPECT_FLOAT_EQ(e[1]->energie, 0.5f);
    EXPECT_EQ(b[0]->energie, 0.0f);
    EXPECT_NEAR(b[1]->energie, 0.5f * 0.8f * k, 1e-7);
    expectFarbe(b[1]->farbe, k / 0.5f, 0.25f * k / 0.5f, 0.0625f * k / 0.5f, 1e-6f);
    expectFarbe(b[0]->farbe, 0, 0, 0);
    EXPECT_NEAR(r.fehler(b[1], e[0]), 10.0f / 19, 1e-6);
}

// The whole solve of the two patches: E+ and E- (0.5 each; E- faces away and gives nothing),
// then R- and E+ bounce 0.8 * ff/2 of their energy to each other: 0.0834191, 0.0139175,
// 0.00232197, 0.000387394. The sixth shot holds less than 0.001 and ends the loop.
TEST_F(Loeser, TwoPatchesSolveUntilTheEnergyIsSmall) {
    zweiflaechen();
    radios r(0, 0, 4, 4, 1, 0, false, false);
    Schuss s = mitschreiben([&] { r.verteile(); });
    EXPECT_EQ(s.err, "Durchsuche Patches\n");
    std::regex muster("PID: 7 I: 1 sum= 1 de =1\n env<eps3 = ([0-9.e-]+) Energie zu klein, Iteration beendet!\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(s.out, m, muster)) << s.out;
    EXPECT_NEAR(std::stod(m[1]), 0.000387394, 2e-9);

    // Every leaf has shot; what E+ holds came from R-'s last shot.
    std::vector<patchtree*> e = blaetter(E), b = blaetter(R);
    EXPECT_EQ(e[0]->energie, 0.0f);
    EXPECT_EQ(e[1]->energie, 0.0f);
    EXPECT_EQ(b[0]->energie, 0.0f);
    EXPECT_NEAR(b[1]->energie, 0.8 * 0.000387394 * 19 / (29 * PI), 1e-9);
    // Each vertex of R is used by R+ and R-: twice 0.8 times the leaf's light.
    for (pointlist* v : {b[1]->p1, b[1]->p2, b[1]->p3}) {
        EXPECT_EQ(v->anzahl, 2u);
        EXPECT_NEAR(v->summe.r, 0.8f * b[1]->farbe.r, 1e-6);
        EXPECT_NEAR(v->summe.b, 0.8f * b[1]->farbe.b, 1e-6);
    }
}

// A lamp at (1/3, 1/3, 3) above a white triangle: r = 3, r' = 3/4, ff = 0.5/(pi 9/16) =
// 0.282942 for the face towards it. Intensity 2 * RAYFAK = 50 brings energy 50 * ff and colour
// c * 50 * ff / 0.5 (the area). A spotlight's axis enters unnormalised: (0, 0, -2) doubles the
// factor.
TEST_F(Loeser, LightSourcesAreShotWhenTheSwitchIsOn) {
    const float ff = 0.5f / (PI * 0.5625f);
    for (bool alsspot : {false, true}) {
        SCOPED_TRACE(alsspot ? "spot" : "lamp");
        Material weiss;
        E = dreieck(nullptr, 0, 0, 0, 1, weiss, 0);
        baue(E);
        const vector ort(1.0f / 3, 1.0f / 3, 3);
        if (alsspot) {
            spot* s = new spot;
            s->ort = ort;
            s->farbe = color(1, 0.5f, 0);
            s->staerke = 2;
            s->achse = vector(0, 0, -2);
            s->winkel = 0.5f;
            w->strahler = s;
        } else {
            neuelampe(ort, color(1, 0.5f, 0), 2);
        }
        const float f = alsspot ? 2 * ff : ff;
        radios r(0, 0, 4, 4, 1, 0, false, true);
        std::vector<patchtree*> e = blaetter(E);
        Schuss s = mitschreiben([&] { r.verteile(); });
        EXPECT_EQ(s.err.substr(0, s.err.find(':')), "Durchsuche Lichtquellen");
        EXPECT_NE(s.err.find(alsspot ? "\nDurchsuche Lichtpolygon: 0\nDurchsuche Patches\n"
                                     : "\nDurchsuche Strahlerquellen: 0\nDurchsuche Lichtpolygon: 0\n"
                                       "Durchsuche Patches\n"),
                  std::string::npos)
            << s.err;
        // The lit face then shoots into nothing (a flat object cannot see itself): no energy is
        // left and the solve ends. Nothing reflects, so no bounce prints.
        std::ostringstream x;
        x << 50 * f;
        EXPECT_EQ(s.out, "PID: 7 I: 1 sum= " + x.str() + " de =" + x.str() +
                             "\n env<eps3 = 0 Energie zu klein, Iteration beendet!\n");
        expectFarbe(e[0]->farbe, 100 * f, 50 * f, 0, 1e-4f);
        expectFarbe(e[1]->farbe, 0, 0, 0);
        EXPECT_EQ(e[0]->energie, 0.0f);
        // The vertices hold both sides' light times the diffuse coefficient 1.
        EXPECT_EQ(e[0]->p1->anzahl, 2u);
        EXPECT_NEAR(e[0]->p1->summe.r, 100 * f, 1e-4);

        // Outside the cone nothing is gathered; on its edge the leaf is.
        if (alsspot) {
            r.ffpop();
            r.scan_tree(ptree, ort, vector(1, 0, 0), 0.5f, nullptr);
            EXPECT_EQ(r.ffanzahl, 0u);
            r.scan_tree(ptree, ort, vector(1, 0, 0), 3.1415927f / 2, nullptr);
            EXPECT_EQ(r.ffanzahl, 2u);
        }
        neueszene();
    }
}

TEST_F(Loeser, AreaLightShootsFromEveryGridPoint) {
    Material weiss;
    E = dreieck(nullptr, -2, -2, 0, 6, weiss, 0);
    baue(E);
    lichtpoly* l = new lichtpoly;
    l->p1 = vector(0, 0, 2);
    l->p2 = vector(1, 0, 2);
    l->p3 = vector(1, 1, 2);
    l->p4 = vector(0, 1, 2);
    l->normale = vector(0, 0, -1);
    l->farbe = color(1, 1, 1);
    l->staerke = 1;
    l->nx = 1;
    l->ny = 2;
    l->initmatrix();
    w->lichtflaechen = l;
    radios r(0, 0, 4, 4, 1, 0, false, true);
    r.abbanz = 1;
    Schuss s = mitschreiben([&] { r.verteile(); });
    EXPECT_NE(s.err.find("\n0 1 2 3 4 5 6 7 8 9 10 11 \nDurchsuche Patches\n"), std::string::npos) << s.err;
    EXPECT_NE(s.out.find(" anz>abbanz = 1 Max Anzahl erreicht, Iteration beendet!\n"), std::string::npos);
}

TEST_F(Loeser, NothingToShootEndsTheProgram) {
    Material weiss;
    baue(dreieck(nullptr, 0, 0, 0, 1, weiss, 0));
    neuelampe(vector(0, 0, 3), color(1, 1, 1), 1);  // not shot: the switch is off
    radios r(0, 0, 4, 4, 1, 0, false, false);
    EXPECT_EXIT(MIT_STDOUT(r.verteile()), testing::ExitedWithCode(1),
                "^Durchsuche Patches\nkeine Energie gefunden!\n$");
}

// The three stop rules, each named in the end report.
TEST_F(Loeser, StopRules) {
    // Emission 0.001: each face holds 0.0005, below the threshold from the start.
    {
        Material m;
        E = dreieck(nullptr, 0, 0, 0, 1, m, 0.001f);
        baue(E);
        radios r(0, 0, 4, 4, 1, 0, false, false);
        Schuss s = mitschreiben([&] { r.verteile(); });
        EXPECT_EQ(s.out, "PID: 7 I: 1 sum= 0.001 de =0.001\n env<eps3 = 0.0005 Energie zu klein, "
                         "Iteration beendet!\n");
        std::vector<patchtree*> e = blaetter(E);
        EXPECT_EQ(e[0]->energie, 0.0f);  // exactly one shot
        EXPECT_FLOAT_EQ(e[1]->energie, 0.0005f);
        neueszene();
    }
    // A small emitter (legs 0.1, emission 100: 0.5 per face) under a receiver of area 50 whose
    // centroid lies straight above: ff = min(1, 50/(pi/4)) = 1, err = q/(q+1) with
    // q = 500/9 + 5/900, and R- takes 50 * 0.5 * 100 * (1/(1+err))/2 = 630.574. The total grows
    // from 1 to 631.074: the second iteration still shoots, then the loop ends.
    {
        Material m;
        m.diffus = 0.5f;
        const float c = 10.0f / 3 - 1.0f / 30;
        E = dreieck(nullptr, c, c, 0, 0.1f, m, 100);
        R = dreieck(E, 0, 0, 1, 10, m, 0);
        baue(E);
        radios r(0, 0, 4, 4, 1, 0, false, false);
        Schuss s = mitschreiben([&] { r.verteile(); });
        // The emitter's float area is a little off 0.005.
        EXPECT_NEAR(zahl(s.out, "PID: 7 I: 1 sum= "), 1, 1e-5) << s.out;
        EXPECT_EQ(std::count(s.out.begin(), s.out.end(), '\n'), 2);
        EXPECT_NEAR(zahl(s.out, " env>alte = "), 630.074, 0.01) << s.out;
        EXPECT_EQ(s.out.substr(s.out.find(" Energie")), " Energie wird mehr, Iteration beendet!\n");
        EXPECT_EQ(blaetter(R)[1]->energie, 0.0f);  // the second shot
        neueszene();
    }
    // Finer meshes (16 leaves per face) hold energy for many shots; the limit ends the loop.
    // Progress lines come in iterations 1, 11, 21.
    {
        zweiflaechen();
        w->minflaeche = 0.05f;
        radios r(0, 0, 4, 4, 1, 0, false, false);
        ASSERT_EQ(blaetter(E).size(), 32u);
        r.abbanz = 25;
        Schuss s = mitschreiben([&] { r.verteile(); });
        std::regex zeile("PID: 7 I: ([0-9]+) sum= [-0-9.e]+ de =[-0-9.e]+\n");
        std::vector<std::string> n;
        for (std::sregex_iterator i(s.out.begin(), s.out.end(), zeile), ende; i != ende; ++i)
            n.push_back((*i)[1]);
        EXPECT_EQ(n, (std::vector<std::string>{"1", "11", "21"}));
        EXPECT_NE(s.out.find("\n anz>abbanz = 25 Max Anzahl erreicht, Iteration beendet!\n"),
                  std::string::npos)
            << s.out;
    }
}

// With splitting on, R- (area 0.5 > 0.01) seen from a small sender (legs 0.1, extent
// sqrt(5)/30) at height 1.2 has err = q/(q+1), q = (5/9 + 5/900)/1.44: 0.2804 > 0.2, so it is
// halved at its longest edge. The halves (extent 0.527, centroids (1/2, 1/6) and (1/6, 1/2))
// have err 0.18779 and ff 0.253162 / (1 + err) = 0.213136 each, and are recorded instead.
TEST_F(Loeser, CoarseReceiverIsSplitWhileGathered) {
    Material m;
    const float c = 1.0f / 3 - 1.0f / 30;
    E = dreieck(nullptr, c, c, 0, 0.1f, m, 100);
    R = dreieck(E, 0, 0, 1.2f, 1, m, 0);
    baue(E);
    w->minflaeche = 1;
    radios r(0, 0, 4, 4, 1, 0, true, false);
    patchtree* sender = blaetter(E)[0];
    patchtree* ziel = blaetter(R)[1];
    Schuss s = mitschreiben([&] { r.scan_tree(ptree, *sender->mitte, sender->normale, 0, sender); });
    EXPECT_NEAR(zahl(s.err, "teile err= "), 0.2804, 1e-4);
    EXPECT_EQ(s.err.substr(s.err.find(" A1")), " A1 = 0.5\n");
    ASSERT_FALSE(ziel->blatt());
    std::vector<radios::fflist*> l = eintraege(r.ffliste);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0]->empfaenger, blaetter(R)[0]);
    EXPECT_EQ(l[1]->empfaenger, ziel->teil1);
    EXPECT_EQ(l[2]->empfaenger, ziel->teil2);
    expectNah(*ziel->teil1->mitte, 0.5f, 1.0f / 6, 1.2f);
    for (radios::fflist* h : {l[1], l[2]}) {
        EXPECT_FLOAT_EQ(h->empfaenger->flaeche, 0.25f);
        EXPECT_NEAR(h->ff, 0.213136f, 1e-5);
        EXPECT_NEAR(r.fehler(h->empfaenger, sender), 0.187794f, 1e-5);
    }

    // Without splitting the same leaf stays whole; at a minimum area of 0.01 no leaf is larger.
    for (bool teilen : {false, true}) {
        w->minflaeche = teilen ? 0.01f : 1;
        radios r2(0, 0, 4, 4, 1, 0, teilen, false);
        sender = blaetter(E)[0];
        size_t n = blaetter(R).size();
        s = mitschreiben([&] { r2.scan_tree(ptree, *sender->mitte, sender->normale, 0, sender); });
        EXPECT_EQ(s.err, "");
        EXPECT_EQ(blaetter(R).size(), n);
    }
}

// Coplanar elements side by side (normals across the line through their centroids, 1 apart,
// extents 0.1): den = 1 - 0.1 - 0.1, q = 0.02/0.64, err = 1/33. Head-on: den = 1, err = 0.02/1.02.
TEST_F(Loeser, ErrorEstimateAndFormFactor) {
    Material m;
    // Equilateral triangles of circumradius 0.1 about their centroids.
    auto tri = [&](obj* prev, vector mitte, vector u, vector v) {
        obj* o = neuesobj(prev, m, 0, 0);
        polygon* p = static_cast<polygon*>(o->geometrie);
        p->setvector(0, mitte + 0.1f * u);
        p->setvector(1, mitte + (-0.05f * u + 0.0866025f * v));
        p->setvector(2, mitte + (-0.05f * u - 0.0866025f * v));
        return o;
    };
    obj* a = tri(nullptr, vector(0, 0, 0), vector(0, 1, 0), vector(1, 0, 0));
    obj* b = tri(a, vector(1, 0, 0), vector(0, 1, 0), vector(1, 0, 0));
    obj* c = tri(b, vector(0, 0, 1), vector(0, 1, 0), vector(1, 0, 0));
    baue(a);
    radios r(0, 0, 4, 4, 1, 0, false, false);
    patchtree* ta = blaetter(a)[0];
    EXPECT_NEAR(r.ausdehnung(ta), 0.1f, 1e-6);
    EXPECT_NEAR(r.fehler(blaetter(b)[0], ta), 1.0f / 33, 1e-6);
    EXPECT_NEAR(r.fehler(blaetter(c)[1], ta), 0.02f / 1.02f, 1e-6);
    EXPECT_EQ(r.fehler(ta, nullptr), 0.0f);

    // Point to element: min(1, cr A cs / (pi r'^2)), r' = r/(r+1); nothing edge-on, from behind
    // or at the sending point.
    vector z(0, 0, 1);
    EXPECT_NEAR(r.calcff(vector(0, 0, 3), -z, vector(), z, z, 0.5f), 0.5f / (PI * 0.5625f), 1e-7);
    EXPECT_EQ(r.calcff(vector(0, 0, 3), -z, vector(), z, z, 100), 1.0f);
    EXPECT_EQ(r.calcff(vector(0, 0, 3), z, vector(), z, z, 0.5f), 0.0f);
    EXPECT_EQ(r.calcff(vector(0, 0, 3), -z, vector(), -z, z, 0.5f), 0.0f);
    EXPECT_EQ(r.calcff(vector(), -z, vector(), z, z, 0.5f), 0.0f);
}

// Seen from a lamp, the far side of a sphere is found first along every ray (the sphere is the
// first object met), but the near side's elements lie in front of it: only the near side is
// recorded, and the far elements just beyond the outline, where a ray can pass between the
// inscribed elements and the true surface.
TEST_F(Loeser, SphereHidesItsFarSideFromALamp) {
    obj* k = kugel(nullptr, vector(0, 0, 0), 1);
    baue(k);
    radios r(0, 0, 4, 4, 1, 0, false, true);
    std::vector<patchtree*> alle = blaetter(k);
    r.scan_tree(ptree, vector(0.13f, 0.07f, -5), vector(), 0, nullptr);
    std::vector<radios::fflist*> l = eintraege(r.ffliste);
    ASSERT_FALSE(l.empty());
    EXPECT_LT(l.size(), alle.size());
    for (radios::fflist* e : l) EXPECT_LT(e->empfaenger->mitte->z, 0.5f);
    size_t nah = 0;
    for (patchtree* t : alle) nah += t->mitte->z < -0.2f;
    EXPECT_GE(l.size(), nah);
}

// A dart floor under a lamp beside a wall: the floor reflects onto the wall only what lands on the
// dart itself. Its notch, the triangle (-3,0,-3) (3,0,-3) (0,0,1) between its arms, is no part of
// it, whichever corner its vertex list starts from: every order lights the wall as the dart given
// as its two triangles does, and the floor's mesh covers its area 6 once per side.
TEST_F(Loeser, DartLightsTheWallTheSameInEveryVertexOrder) {
    const vector dart[4] = {{-3, 0, -3}, {0, 0, 3}, {3, 0, -3}, {0, 0, 1}};
    Material weiss;
    weiss.diffus = 0.8f;
    w->minflaeche = 0.5f;
    // The mean light on the wall's side facing the floor, weighted by area; the floor is the list
    // from boden to letztes.
    auto wandlicht = [&](obj* boden, obj* letztes) {
        std::vector<obj*> teile;
        for (obj* o = boden; o != nullptr; o = o->naechst) teile.push_back(o);
        obj* wand = viereck(letztes, vector(-4, 0, -3.5f), vector(-4, 4, -3.5f), vector(4, 4, -3.5f),
                            vector(4, 0, -3.5f), weiss);
        baue(boden);
        neuelampe(vector(0.3f, 2, -1), color(1, 1, 1), 4);
        radios r(0, 0, 4, 4, 1, 0, false, true);
        mitschreiben([&] { r.verteile(); });
        double licht = 0, flaeche = 0, bodenflaeche = 0;
        jedesblatt(wand, [&](patchtree* t) {
            if (t->normale.z <= 0) return;
            licht += t->flaeche * (t->farbe.r + t->farbe.g + t->farbe.b) / 3;
            flaeche += t->flaeche;
        });
        for (obj* o : teile) jedesblatt(o, [&](patchtree* t) { bodenflaeche += t->flaeche; });
        EXPECT_NEAR(bodenflaeche, 12, 1e-4);
        neueszene();
        return licht / flaeche;
    };
    obj* a = neuesobj(nullptr, weiss, 0, 0);
    vector e[4] = {dart[3], dart[0], dart[1], dart[2]};
    static_cast<polygon*>(a->geometrie)->set(&e[0], &e[1], &e[2], nullptr);
    obj* b = neuesobj(a, weiss, 0, 0);
    static_cast<polygon*>(b->geometrie)->set(&e[0], &e[2], &e[3], nullptr);
    const double soll = wandlicht(a, b);
    EXPECT_GT(soll, 0);
    for (int start = 0; start < 4; start++)
        for (int richtung : {1, 3}) {
            SCOPED_TRACE(std::to_string(start) + (richtung == 1 ? " forwards" : " backwards"));
            obj* boden = viereck(nullptr, dart[start], dart[(start + richtung) % 4],
                                 dart[(start + 2 * richtung) % 4], dart[(start + 3 * richtung) % 4], weiss);
            EXPECT_NEAR(wandlicht(boden, boden), soll, 1e-3 * soll);
        }
}

// A shooter spreads over every recorded receiver, form factor 0 or not; receivers without area
// take up nothing rather than NaN.
TEST_F(Loeser, DistributionAndTransferLists) {
    zweiflaechen();
    radios r(0, 0, 4, 4, 1, 0, false, false);
    std::vector<patchtree*> b = blaetter(R);
    for (int k = 0; k < 3; ++k) r.ffpush(0, b[0], R, vector(), vector());
    r.ffpush(0.5f, b[1], R, vector(), vector());
    EXPECT_EQ(r.ffanzahl, 4u);
    r.verteileff(2, 0.5f, color(1, 1, 1));
    // k = 2 * 0.5 / 4; energy A * 0.5 * k, colour k/A.
    EXPECT_FLOAT_EQ(b[1]->energie, 0.0625f);
    expectFarbe(b[1]->farbe, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(b[0]->energie, 0.0f);

    // Emptied lists keep their entries: the next gathering reuses them.
    radios::fflist* vierter = r.ffliste->naechst->naechst->naechst;
    r.ffpop();
    EXPECT_EQ(r.ffanzahl, 0u);
    EXPECT_EQ(r.ffakt, r.ffliste);
    EXPECT_EQ(r.ffliste->empfaenger, nullptr);
    for (int k = 0; k < 4; ++k) r.ffpush(0, b[0], R, vector(), vector());
    EXPECT_EQ(r.ffliste->naechst->naechst->naechst, vierter);

    // A cursor standing on an occupied entry records nothing.
    r.sppush(1, b[0], R, vector(), vector());
    r.spakt = r.spliste;
    Schuss s = mitschreiben([&] { r.sppush(1, b[1], R, vector(), vector()); });
    EXPECT_EQ(s.err, "Fehler: Zeiger steht am Ende!\n");
    EXPECT_EQ(r.spanzahl, 1u);
    EXPECT_EQ(r.spliste->empfaenger, b[0]);

    // An element of area 0 in the list.
    patchtree* leer = b[0];
    float A = leer->flaeche;
    leer->flaeche = 0;
    leer->energie = 0.25f;
    r.ffpop();
    r.ffpush(1, leer, R, vector(), vector());
    r.verteileff(1, 1, color(1, 1, 1));
    r.verteileffminA(1, color(1, 1, 1));
    EXPECT_EQ(leer->energie, 0.25f);
    expectFarbe(leer->farbe, 0, 0, 0);
    leer->flaeche = A;

    s = mitschreiben([&] { r.scan_objs(ptree, nullptr, nullptr, nullptr, 3); });
    EXPECT_EQ(s.err, "Fehler: Switch Wert falsch!\nFehler: Switch Wert falsch!\n"
                     "Fehler: Switch Wert falsch!\nFehler: Switch Wert falsch!\n");
}

// A mirror receives light and passes its mirrored share on: E shines up onto a mirror M tilted
// by 45 degrees about the x axis, which throws it towards +y onto the wall W. The wall lies below
// E's plane, so E itself gives it nothing.
TEST_F(Loeser, SpecularBounceFromAMirror) {
    Material licht, spiegel, wand;
    spiegel.reflexion = 0.5f;
    spiegel.diffus = 0.5f;
    E = dreieck(nullptr, -0.5f, -0.5f, 0, 1, licht, 1);
    obj* M = viereck(E, vector(-1, -1, 1), vector(1, -1, 1), vector(1, 1, 3), vector(-1, 1, 3), spiegel);
    obj* W = viereck(M, vector(-3, 5, -5), vector(3, 5, -5), vector(3, 5, -1), vector(-3, 5, -1), wand);
    baue(E);
    for (bool schalter : {true, false}) {
        SCOPED_TRACE(schalter);
        radios r(0, 0, 4, 4, 1, 0, false, schalter);
        r.scan_objs(ptree, nullptr, nullptr, nullptr, 2);
        patchtree* sender = blaetter(E)[0];
        Schuss s = mitschreiben([&] { r.verteile_groesstes(sender, sender->energie, E); });
        float wandenergie = 0;
        for (patchtree* t : blaetter(W)) wandenergie += t->energie;
        if (schalter) {
            EXPECT_EQ(s.out, ".\n");  // four mirror leaves: a dot for the first
            EXPECT_GT(wandenergie, 0.0f);
        } else {
            EXPECT_EQ(s.out, "");
            EXPECT_EQ(wandenergie, 0.0f);
        }
    }
}

// The elements of a large flat ellipsoid (a disc of radius 1000, 0.04 thick) lie on chords inside
// its surface, and their rays leave the disc: like the disc's reflected rays, they keep the wider
// margin against it, 1e-4 of the radius. A square 5 above the disc faces it; every top element
// whose ray toward the square's centre leaves the disc within that margin sees the square.
TEST_F(Loeser, ElementsOfALargeFlatBodySeeWhatLiesAboveIt) {
    obj* scheibe = grossescheibe(nullptr, Material{});
    scheibe->eigenstrahlung = 1;
    obj* dach = viereck(scheibe, vector(-20, 5, -20), vector(-20, 5, 20), vector(20, 5, 20), vector(20, 5, -20));
    baue(scheibe);
    radios r(0, 0, 4, 4, 1, 0, false, false);
    r.scan_objs(ptree, nullptr, nullptr, nullptr, 2);
    int nah = 0, gesehen = 0;
    for (patchtree* t : blaetter(scheibe)) {
        if (t->mitte == nullptr || t->mitte->y <= 0) continue;
        // The ray from the centroid toward the square's centre.
        if (scheibenaustritt(*t->mitte, unit(vector(0, 5, 0) - *t->mitte)) > 0.09) continue;
        nah++;
        mitschreiben([&] { r.verteile_groesstes(t, t->energie, scheibe); });
        bool sieht = false;
        for (radios::fflist* l : eintraege(r.ffliste)) sieht |= l->objekt == dach;
        gesehen += sieht;
    }
    EXPECT_GT(nah, 10);
    EXPECT_EQ(gesehen, nah);
}

}  // namespace
