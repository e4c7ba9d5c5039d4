// The gloss that radiosity elements send to a shaded point.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "frontend/quolve.h"
#include "radiosity/twopass.h"
#include "support/netzszene.h"
#include "support/spiegelkiste.h"

namespace {

std::array<uint32_t, 3> bits(color c) {
    std::array<uint32_t, 3> b;
    std::memcpy(&b[0], &c.r, 4);
    std::memcpy(&b[1], &c.g, 4);
    std::memcpy(&b[2], &c.b, 4);
    return b;
}

// Sets the gloss switch for one scope and puts the default back.
struct Sparen {
    explicit Sparen(bool an) { glanzsparen = an; }
    ~Sparen() { glanzsparen = true; }
};

// The picture the plain driver draws, as the colours that writexy computes.
std::vector<std::array<uint32_t, 3>> bild;
int bildbreite = 0;

using Glanz = Netzszene;

// The floor o (z = 0, its own gloss 0.1 with exponent 7) is shaded at P = (1, 0, 0), N = +z, seen
// straight down. Above it the triangle q with centroid C = (0, 0, 2), gloss 0.5 and exponent 2;
// its upper leaf has received (1, 0.5, 0.2) and holds energy 2 per unit area, its lower one
// nothing. L = unit(P - C) = (1, 0, -2)/sqrt5, H = unit(-L - D), N.H = 0.973249, so
// g = 0.5 * N.H^2 = 0.473607; |P - C| = sqrt5 halves every 2 units: factor 0.460721.
// The floor's own leaves lie in its plane and cannot see P.
TEST_F(Glanz, LeafShinesOnAVisiblePoint) {
    Material boden, dreieck;
    boden.glanz = 0.1f;
    boden.glanzexp = 7;
    dreieck.glanz = 0.5f;
    dreieck.glanzexp = 2;
    obj* o = ebenez(nullptr, 0, true, 3, boden);
    obj* q = neuesobj(o, dreieck, 0, 0);
    polygon* p = static_cast<polygon*>(q->geometrie);
    p->setvector(0, vector(-0.5f, -0.5f, 2));
    p->setvector(1, vector(1, -0.5f, 2));
    p->setvector(2, vector(-0.5f, 1, 2));
    baue(o);
    const vector P(1, 0, 0), D(0, 0, -1), N(0, 0, 1);

    // Before any radiosity pass there is no mesh, and no gloss.
    expectFarbe(pray.diffglanz(P, D, N, o), 0, 0, 0);

    o->createpatches();
    q->createpatches();
    for (patchtreelist* l = o->geometrie->getpatchlist(); l != nullptr; l = l->naechst) {
        l->baum->farbe = color(1, 1, 1);
        l->baum->energie = 1;
    }
    patchtreelist* l = q->geometrie->getpatchlist();
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->naechst, nullptr);
    patchtree* oben = l->baum;
    ASSERT_TRUE(oben->blatt());
    expectNah(*oben->mitte, 0, 0, 2);
    oben->farbe = color(1, 0.5f, 0.2f);
    oben->energie = 2 * oben->flaeche;
    const float f = 0.473607f * 0.460721f;
    expectFarbe(pray.diffglanz(P, D, N, o), f, 0.5f * f, 0.2f * f);
    expectFarbe(pray.scan_glanz(oben, q, P, D, N, o), f, 0.5f * f, 0.2f * f);

    // A leaf whose light would exceed 1 is clamped before the falloff; the sum is not.
    oben->farbe = roh(4, 4, 4);
    l->naechst->baum->farbe = roh(4, 4, 4);
    l->naechst->baum->energie = 2 * oben->flaeche;
    expectFarbe(pray.diffglanz(P, D, N, o), 2 * 0.460721f, 2 * 0.460721f, 2 * 0.460721f);

    // Another object between the leaf and the point: nothing (and a mesh-less object is safe).
    baue(viereck(nullptr, vector(0.3f, -0.2f, 1), vector(0.7f, -0.2f, 1), vector(0.7f, 0.2f, 1),
                 vector(0.3f, 0.2f, 1)));
    expectFarbe(pray.diffglanz(P, D, N, o), 0, 0, 0);
}


// The leaves of a large flat ellipsoid (a disc of radius 1000, 0.04 thick) lie on chords inside
// its surface, and the rays from their centroids leave the disc: like its reflected rays, they
// keep the wider margin against it, 1e-4 of the radius. The underside of a square 5 above the
// disc is shaded at P = (0, 5, 0), seen from below: every leaf whose ray toward P leaves the disc
// within that margin shines on it.
TEST_F(Glanz, LeavesOfALargeFlatBodyShineOnWhatLiesAboveIt) {
    Material glaenzend;
    glaenzend.glanz = 1;
    obj* scheibe = grossescheibe(nullptr, glaenzend);
    obj* o = viereck(scheibe, vector(-20, 5, -20), vector(20, 5, -20), vector(20, 5, 20), vector(-20, 5, 20));
    baue(scheibe);
    scheibe->createpatches();
    const vector P(0, 5, 0), D(0, 1, 0), N(0, -1, 0);
    int nah = 0, hell = 0;
    jedesblatt(scheibe, [&](patchtree* t) {
        if (t->mitte == nullptr || t->mitte->y <= 0) return;
        if (scheibenaustritt(*t->mitte, unit(P - *t->mitte)) > 0.09) return;
        nah++;
        t->farbe = color(1, 1, 1);
        t->energie = 1e6f * t->flaeche;
        hell += pray.scan_glanz(t, scheibe, P, D, N, o).r > 0;
    });
    EXPECT_GT(nah, 10);
    EXPECT_EQ(hell, nah);
}

// Every leaf's gloss is added to one running sum in the walk's order, also across octree nodes:
// in float 1 + 2^-24 + 2^-24 stays 1, while 1 + (2^-24 + 2^-24) would not. The wide triangle qa
// stays at the root with the floor; the three small ones share an octant and go to a child. Gloss
// 1 with exponent 0 makes g = 1, and a huge radiosity leaves no falloff.
TEST_F(Glanz, LeavesAddUpInWalkOrderAcrossNodes) {
    Material boden, dreieck;
    dreieck.glanz = 1;
    dreieck.glanzexp = 0;
    obj* o = ebenez(nullptr, 0, true, 3, boden);
    auto tri = [&](obj* prev, vector a, vector b, vector c) {
        obj* q = neuesobj(prev, dreieck, 0, 0);
        polygon* p = static_cast<polygon*>(q->geometrie);
        p->setvector(0, a);
        p->setvector(1, b);
        p->setvector(2, c);
        return q;
    };
    obj* qa = tri(o, vector(-0.5f, -0.5f, 2), vector(1, -0.5f, 2), vector(-0.5f, 1, 2));
    obj* q1 = tri(qa, vector(-2.6f, -2.6f, 0.5f), vector(-2.4f, -2.6f, 0.5f),
                  vector(-2.6f, -2.4f, 0.5f));
    obj* q2 = tri(q1, vector(-1.6f, -2.6f, 0.5f), vector(-1.4f, -2.6f, 0.5f),
                  vector(-1.6f, -2.4f, 0.5f));
    obj* q3 = tri(q2, vector(-2.6f, -1.6f, 0.5f), vector(-2.4f, -1.6f, 0.5f),
                  vector(-2.6f, -1.4f, 0.5f));
    baue(o);
    bool imkind = false;
    for (tree* k : ptree->kinder)
        if (k != nullptr) imkind = true;
    ASSERT_TRUE(imkind);
    for (obj* q : {o, qa, q1, q2, q3}) q->createpatches();
    const float klein = std::ldexp(1.0f, -24);
    auto setze = [](obj* q, float f) {
        patchtree* b = q->geometrie->getpatchlist()->baum;
        b->farbe = roh(f, f, f);
        b->energie = 1e30f * b->flaeche;
    };
    setze(qa, 1);
    setze(q1, klein);
    setze(q2, klein);
    const vector P(1, 0, 0), D(0, 0, -1), N(0, 0, 1);
    color c = pray.diffglanz(P, D, N, o);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 1.0f);
}

// Random scenes of triangles, quadrilaterals and spheres over a floor, their leaves in every
// state the gloss meets: shot (energy 0), nearly shot, well lit, unlit, lit in one channel, with
// negative light; under negative gloss and fractional exponents. At points that rays from above see, the gloss with
// the zero-light searches left out equals the full walk in every bit, and so do the counters.
TEST_F(Glanz, SkippingZeroLightKeepsEverySumAndCounter) {
    uint32_t gespartsumme = 0;
    for (unsigned saat = 1; saat <= 6; ++saat) {
        SCOPED_TRACE(saat);
        std::mt19937 zufall(saat);
        auto gleich = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(zufall); };
        auto wahl = [&](int n) { return static_cast<int>(zufall() % static_cast<unsigned>(n)); };
        const float glanzwerte[] = {0.3f, 1, -0.4f, 0};
        const float exponenten[] = {1, 2.5f, 7, 20, 0};
        auto material = [&] {
            Material m;
            m.glanz = glanzwerte[wahl(4)];
            m.glanzexp = exponenten[wahl(5)];
            return m;
        };
        obj* boden = ebenez(nullptr, 0, true, 3, material());
        std::vector<obj*> alle{boden};
        for (int k = 0; k < 10; ++k) {
            const vector c(gleich(-2.5f, 2.5f), gleich(-2.5f, 2.5f), gleich(0.3f, 2.5f));
            const float r = gleich(0.2f, 0.6f);
            obj* q;
            switch (wahl(3)) {
            case 0:
                q = kugel(alle.back(), c, r, material());
                break;
            case 1:
                q = viereck(alle.back(), c + vector(-r, -r, 0), c + vector(r, -r, 0.3f), c + vector(r, r, 0),
                            c + vector(-r, r, -0.3f), material());
                break;
            default: {
                q = neuesobj(alle.back(), material(), 0, 0);
                polygon* p = static_cast<polygon*>(q->geometrie);
                p->setvector(0, c + vector(-r, -r, gleich(-r, r)));
                p->setvector(1, c + vector(r, -r, gleich(-r, r)));
                p->setvector(2, c + vector(0, r, gleich(-r, r)));
            }
            }
            alle.push_back(q);
        }
        baue(boden);
        w->minflaeche = 0.3f;
        int blaetter = 0;
        for (obj* q : alle) {
            q->createpatches();
            jedesblatt(q, [&](patchtree* t) {
                ++blaetter;
                t->farbe = roh(gleich(0, 1.5f), gleich(0, 1.5f), gleich(0, 1.5f));
                t->energie = gleich(0.05f, 3) * t->flaeche;
                switch (wahl(6)) {
                case 0: t->energie = 0; break;
                case 1: t->energie = 1e-4f * t->flaeche; break;
                case 2: t->farbe = color(0, 0, 0); break;
                case 3: t->farbe.r = t->farbe.g = 0; break;  // blue light alone
                case 4: t->farbe.g = -gleich(0, 1); break;
                }
            });
        }
        ASSERT_GT(blaetter, 40);

        int getroffen = 0;
        for (int k = 0; k < 60; ++k) {
            const vector S(gleich(-1, 1), gleich(-1, 1), 5);
            const vector D = unit(vector(gleich(-0.5f, 0.5f), gleich(-0.5f, 0.5f), -1));
            vector P, N;
            float d;
            obj* o = pray.show_trace(ptree, S, D, &P, &N, &d);
            if (o == nullptr) continue;
            ++getroffen;
            const uint32_t g0 = pray.gespart, m0 = pray.mehr;
            color voll, kurz;
            {
                Sparen aus(false);
                voll = pray.diffglanz(P, D, N, o);
            }
            const uint32_t g1 = pray.gespart, m1 = pray.mehr;
            pray.gespart = g0;
            pray.mehr = m0;
            kurz = pray.diffglanz(P, D, N, o);
            EXPECT_EQ(bits(kurz), bits(voll)) << k;
            EXPECT_EQ(pray.gespart, g1) << k;
            EXPECT_EQ(pray.mehr, m1) << k;
            gespartsumme += g1 - g0;
        }
        EXPECT_GT(getroffen, 30);
        w->minflaeche = 1e5f;
        delete ptree;
        ptree = nullptr;
    }
    // The rays from the leaves missed node spheres: that count was kept too.
    EXPECT_GT(gespartsumme, 0u);
}

// The mirror box traced with "RDY" after one radiosity solve: every pixel's colour and the
// search counters are the same with and without the skip, and the picture is not dark.
class Spiegelkiste : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("raytrace_1", spiegelkiste_einstellung(B, H));
        dir.write("scene", spiegelkiste(2.5f));
        dir.write("scene_kameras", SPIEGELKISTE_KAMERA);
        dir.write("star_erg", SPIEGELKISTE_STERNE);
        ptree = nullptr;
        testing::internal::CaptureStdout();
        w = new world;
        pwelt = w;
        w->step(1);
    }
    void TearDown() override {
        testing::internal::GetCapturedStdout();
        delete w;
    }
    static constexpr int B = 20, H = 15;
    TempDir dir;
    world* w = nullptr;
    Radiosityzustand zustand;
};

TEST_F(Spiegelkiste, TwoPassPictureIsTheSameWithTheSkip) {
    ASSERT_EQ(w->methode, 4);
    ASSERT_NE(w->direktlicht, 0);
    twopass t(0, 0, B, H, 1, 0);
    t.calcradio();
    std::vector<std::array<uint32_t, 3>> bilder[2];
    uint32_t gespart[2], mehr[2];
    for (int k = 0; k < 2; ++k) {
        Sparen s(k == 1);
        bildbreite = B;
        bild.assign(B * H, {0, 0, 0});
        pray.gespart = pray.mehr = 0;
        t.calcray();
        bilder[k] = bild;
        gespart[k] = pray.gespart;
        mehr[k] = pray.mehr;
    }
    EXPECT_EQ(bilder[1], bilder[0]);
    EXPECT_EQ(gespart[1], gespart[0]);
    EXPECT_EQ(mehr[1], mehr[0]);
    EXPECT_GT(mehr[0], 0u);
    int hell = 0;
    for (const auto& p : bilder[0])
        for (uint32_t c : p) {
            float f;
            std::memcpy(&f, &c, 4);
            if (f > 0.1f) ++hell;
        }
    EXPECT_GT(hell, B * H);
}

}  // namespace

void writexy(unsigned short x, unsigned short y, unsigned short) {
    color c;
    pray.showpoint(x, y, pwelt, &c);
    bild.at(static_cast<size_t>(y * bildbreite + x)) = bits(c);
}
void writecxy(unsigned short, unsigned short, unsigned short, cbyte) { ADD_FAILURE() << "writecxy"; }
void writecboxxy(unsigned short, unsigned short, unsigned short, unsigned short, unsigned short, cbyte) {
    ADD_FAILURE() << "writecboxxy";
}
