// The nearest-hit search through the index beside the octree against the octree walk: random
// scenes with every primitive, partner roles, clip planes, mirrors, glass, lamps with shadows and
// coincident surfaces give the same pictures, hits and statistics with both.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/sphere.h"
#include "geometry/tree.h"
#include "render/ray.h"
#include "render/suche.h"
#include "render/suche_knoten.h"
#include "render/suche_masken.h"
#include "render/suche_hilfe.h"
#include "scene/world.h"
#include "support/geomtest.h"
#include "support/testdir.h"

namespace {

// A sphere whose hit test reports a point at an undefined place, as a broken primitive might.
class Nankugel : public sphere {
public:
    bool hit_object(vector O, vector D, bool transp, vector* H1, vector* N1, vector* H2, vector* N2) override {
        if (!sphere::hit_object(O, D, transp, H1, N1, H2, N2)) return false;
        *H1 = *H2 = vector(NAN, NAN, NAN);
        return true;
    }
};

class Rueckgabe : public suchhilfe::Eigenbaum {};

}  // namespace

// A hit at an undefined distance has no place in the walk's order: the index leaves the ray to
// the walk, and the ray's object tests are those of the walk alone. Three spheres on the line,
// the nearest broken: the walk tests each once, whatever the octree.
TEST_F(Rueckgabe, ARayLeftToTheWalkCountsItsObjectTestsOnce) {
    obj *kopf = nullptr, *ende = nullptr;
    obj* kaputt = suchhilfe::kugel(&kopf, &ende, vector(0, 0, 5), 1);
    suchhilfe::kugel(&kopf, &ende, vector(0, 0, 10), 1);
    suchhilfe::kugel(&kopf, &ende, vector(0, 0, 15), 1);
    delete kaputt->geometrie;
    Nankugel* k = new Nankugel;
    k->setsphere(vector(0, 0, 5), 1, 0, 0);
    kaputt->geometrie = k;
    bauen(kopf);
    for (bool statistik : {true, false}) {
        suchstatistik = statistik;
        vector P, N, Q, M;
        float d = 0, e = 0;
        const unsigned long long vorher = objekttests;
        obj* lauf = pray.baumlauf(ptree, vector(0, 0, 0), vector(0, 0, 1), &P, &N, &d);
        const unsigned long long mitte = objekttests;
        obj* such = pray.show_trace(ptree, vector(0, 0, 0), vector(0, 0, 1), &Q, &M, &e);
        EXPECT_EQ(mitte - vorher, 3u);
        EXPECT_EQ(objekttests - mitte, 3u) << (statistik ? "with the statistics" : "without");
        EXPECT_EQ(such, lauf);
    }
}

namespace {

using suchhilfe::Zufall;

// Scene text of one random scene: everything lies in the camera's view along +z.
class Szenentext {
public:
    explicit Szenentext(unsigned seed) : r(seed) {}

    std::string bauen() {
        t = "";
        lichter();
        int n = 10 + static_cast<int>(r.zahl() % 14);
        for (int i = 0; i < n; i++) {
            std::string eintrag = objekt();
            t += eintrag;
            // Coincident surfaces: the same object again, earlier or later in the octree's lists.
            if (r.ja(0.25f)) t += eintrag;
        }
        // A cluster of small spheres makes the octree split.
        float cx = r.gleich(-2, 2), cy = r.gleich(-2, 2), cz = r.gleich(6, 10);
        for (int i = 0; i < 12; i++)
            t += kugel('N', cx + r.gleich(-1, 1), cy + r.gleich(-1, 1), cz + r.gleich(-1, 1),
                       r.gleich(0.05f, 0.4f));
        return t;
    }

private:
    std::string zahl(float v) {
        char b[32];
        snprintf(b, sizeof b, "%.4f", static_cast<double>(v));
        return b;
    }
    std::string punkt(float x, float y, float z) {
        return zahl(x) + " " + zahl(y) + " " + zahl(z) + "\n";
    }
    std::string irgendwo() {
        float z = r.gleich(3, 14);
        return punkt(r.gleich(-0.4f, 0.4f) * z, r.gleich(-0.4f, 0.4f) * z, z);
    }
    // The object line: colour and a plain, mirror or glass material.
    std::string material(char rolle) {
        std::string f = zahl(r.gleich(0.2f, 1)) + " " + zahl(r.gleich(0.2f, 1)) + " " +
                        zahl(r.gleich(0.2f, 1));
        const char* art[] = {" 0 1 0 0 0.8 0.3 10 1 ", " 0 0.3 0.7 0 0.5 0.5 20 1 ",
                             " 0 0.2 0.2 0.6 0.5 0.5 30 1.5 ", " 0 0.5 0 0.5 0.7 0.2 5 1.2 "};
        return f + art[r.zahl() % 4] + rolle + "\n";
    }
    std::string kugel(char rolle, float x, float y, float z, float rad) {
        return "sphere\n" + material(rolle) + zahl(x) + " " + zahl(y) + " " + zahl(z) + " " +
               zahl(rad) + " 0 0\n0\n";
    }
    std::string dreieck(char rolle) {
        float z = r.gleich(3, 14), x = r.gleich(-0.4f, 0.4f) * z, y = r.gleich(-0.4f, 0.4f) * z;
        float s = r.gleich(0.3f, 2);
        return "polygon\n" + material(rolle) + "3\n" + punkt(x - s, y - s, z) +
               punkt(x + s, y, z + r.gleich(-s, s)) + punkt(x, y + s, z + r.gleich(-s, s)) + "0\n";
    }
    std::string viereck(char rolle) {
        float z = r.gleich(3, 14), x = r.gleich(-0.4f, 0.4f) * z, y = r.gleich(-0.4f, 0.4f) * z;
        float s = r.gleich(0.3f, 3), h = r.gleich(-1, 1);
        return "polygon\n" + material(rolle) + "4\n" + punkt(x - s, y - s, z) +
               punkt(x + s, y - s, z + h) + punkt(x + s, y + s, z + h) + punkt(x - s, y + s, z) +
               "0\n";
    }
    std::string block(char rolle) {
        float z = r.gleich(3, 14), x = r.gleich(-0.4f, 0.4f) * z, y = r.gleich(-0.4f, 0.4f) * z;
        float a = r.gleich(0.2f, 1.5f), b = r.gleich(0.2f, 1.5f), c = r.gleich(0.2f, 1.5f);
        return "block\n" + material(rolle) + punkt(x, y, z) + punkt(x + a, y, z) +
               punkt(x + a, y + b, z) + punkt(x, y + b, z) + punkt(x, y, z + c) +
               punkt(x + a, y, z + c) + punkt(x + a, y + b, z + c) + punkt(x, y + b, z + c) + "0\n";
    }
    std::string ellipsoid(char rolle) {
        return "elipsoid\n" + material(rolle) + zahl(r.gleich(-3, 3)) + " " + zahl(r.gleich(-3, 3)) +
               " " + zahl(r.gleich(5, 12)) + " " + zahl(r.gleich(0.3f, 1.5f)) + " " +
               zahl(r.gleich(0.3f, 1.5f)) + " " + zahl(r.gleich(0.3f, 1.5f)) + " " +
               zahl(r.gleich(0, 3)) + " " + zahl(r.gleich(0, 3)) + " " + zahl(r.gleich(0, 3)) +
               "\n0\n";
    }
    std::string kegel(char rolle) {
        float x = r.gleich(-3, 3), y = r.gleich(-3, 3), z = r.gleich(5, 12);
        float rad = r.gleich(0.2f, 0.8f) * (r.ja(0.4f) ? -1 : 1);
        return "cone\n" + material(rolle) + zahl(x) + " " + zahl(y) + " " + zahl(z) + " " +
               zahl(x + r.gleich(-2, 2)) + " " + zahl(y + r.gleich(-2, 2)) + " " +
               zahl(z + r.gleich(-2, 2)) + " " + zahl(rad) + " 1 0\n0\n";
    }
    std::string torus(char rolle) {
        return "torus\n" + material(rolle) + zahl(r.gleich(-3, 3)) + " " + zahl(r.gleich(-3, 3)) +
               " " + zahl(r.gleich(6, 12)) + " " + zahl(r.gleich(0.8f, 1.5f)) + " " +
               zahl(r.gleich(0.1f, 0.5f)) + " " + zahl(r.gleich(0, 3)) + " " + zahl(r.gleich(0, 3)) +
               " " + zahl(r.gleich(0, 3)) + "\n0\n";
    }
    std::string hoehenfeld(char rolle) {
        float y = r.gleich(-3, -1), x0 = r.gleich(-4, -1), z0 = r.gleich(4, 8);
        float w = r.gleich(2, 6);
        int nx = 3 + static_cast<int>(r.zahl() % 4), ny = 3 + static_cast<int>(r.zahl() % 4);
        std::string s = "ybuffer\n" + material(rolle) + punkt(x0, y, z0) + punkt(x0 + w, y, z0) +
                        punkt(x0 + w, y, z0 + w) + punkt(x0, y, z0 + w) + std::to_string(nx) +
                        " " + std::to_string(ny) + "\n";
        for (int j = 0; j < ny; j++) {
            for (int i = 0; i < nx; i++) s += zahl(r.ja(0.3f) ? 0 : r.gleich(-0.5f, 1)) + " ";
            s += "\n";
        }
        return s + "0\n";
    }
    std::string flaeche(char rolle) {
        float x = r.gleich(-3, 1), y = r.gleich(-3, 1), z = r.gleich(5, 10);
        std::string s = "bezier\n" + material(rolle) + "2 3\n";
        for (int j = 0; j < 4; j++) {
            for (int i = 0; i < 4; i++)
                s += zahl(x + i) + " " + zahl(y + j) + " " + zahl(z + r.gleich(-1, 1)) + " ";
            s += "\n";
        }
        return s + "0\n";
    }
    std::string stern() {
        return "star\n" + material('N') + std::to_string(1 + r.zahl() % 2 * 4) + " " +
               zahl(r.gleich(6, 12)) + " " + zahl(r.gleich(0.3f, 1)) + " 1\n0\n";
    }
    std::string einzeln(char rolle, int art) {
        switch (art) {
        case 0: return kugel(rolle, r.gleich(-3, 3), r.gleich(-3, 3), r.gleich(4, 12), r.gleich(0.2f, 1.5f));
        case 1: return dreieck(rolle);
        case 2: return viereck(rolle);
        case 3: return block(rolle);
        case 4: return ellipsoid(rolle);
        case 5: return kegel(rolle);
        case 6: return torus(rolle);
        case 7: return hoehenfeld(rolle);
        case 8: return flaeche(rolle);
        default: return stern();
        }
    }
    // A main object, sometimes with a chain of partners of every role: clip planes, subtracted
    // and intersected solids, intersecting planes and partner triangle sets.
    std::string objekt() {
        std::string s = einzeln('N', static_cast<int>(r.zahl() % 10));
        if (r.ja(0.4f)) {
            int n = 1 + static_cast<int>(r.zahl() % 3);
            for (int i = 0; i < n; i++) {
                char rolle = r.ja(0.6f) ? 'S' : 'I';
                static const int arten[] = {0, 0, 1, 2, 3, 4, 5, 6, 7};
                s += einzeln(rolle, arten[r.zahl() % 9]);
            }
        }
        return s;
    }
    void lichter() {
        t += "ambient\n0.1 0.1 0.1\n";
        t += "backgrnd\n0.2 0.3 0.5\n0 0 0 0 0 1 1 1\n0 0 0 0 0 0 1 1\n1 " +
             std::string(r.ja(0.5f) ? "1" : "0") + "\n";
        int n = 1 + static_cast<int>(r.zahl() % 2);
        for (int i = 0; i < n; i++)
            t += "lampe\n" + punkt(r.gleich(-6, 6), r.gleich(2, 8), r.gleich(-2, 8)) + "1 1 1\n" +
                 zahl(r.gleich(5, 20)) + "\n";
        if (r.ja(0.4f))
            t += "spotlight\n" + punkt(r.gleich(-3, 3), 5, 2) + "0 -1 1\n1 0.9 0.8\n10 0.6\n";
        if (r.ja(0.3f))
            t += "lightpoly\n" + punkt(-1, 6, 4) + punkt(1, 6, 4) + punkt(1, 6, 6) + punkt(-1, 6, 6) +
                 "1 1 1\n8 2 2 1\n";
    }

    Zufall r;
    std::string t;
};

using suchhilfe::Treffer;

struct Lauf {
    std::vector<unsigned char> bild;
    std::vector<Treffer> treffer;
    uint32_t gespart = 0, mehr = 0;
};

const int BREITE = 20, HOEHE = 15;

struct Kugelform {
    vector c;
    float r;
};

// The node spheres and the spheres of the scene: rays that graze them decide in the last bits.
void kugelformen(tree* t, std::vector<Kugelform>* k) {
    k->push_back({t->mitte, t->radius});
    for (obj* o = t->objekte; o != nullptr; o = o->naechst)
        if (o->typ == 1) {
            sphere* s = static_cast<sphere*>(o->geometrie);
            k->push_back({s->mitte, s->radius});
        }
    for (tree* c : t->kinder)
        if (c != nullptr) kugelformen(c, k);
}

// One render of the world and a set of single rays, with the index (mit) or the walk; the
// index with or without the statistics, and either with a group's boxes tested in one register
// where the processor can and the lists of the direction masks (breit), or with the boxes in
// halves and the hierarchy behind the masks.
Lauf laufen(bool mit, unsigned seed, bool statistik = true, bool breit = true) {
    Weltwache wache;
    if (!mit) wache.ohneindex();
    suchstatistik = statistik;
    const bool breitvorher = breitsuche;
    breitsuche = breitsuche && breit;
    maskenlisten = breit;
    Lauf l;
    pray.gespart = 0;
    pray.mehr = 0;
    srand(seed);
    for (int y = 0; y < HOEHE; y++)
        for (int x = 0; x < BREITE; x++) {
            color c;
            pray.showpoint(static_cast<unsigned short>(x), static_cast<unsigned short>(y), pwelt, &c);
            cbyte b(c);
            l.bild.insert(l.bild.end(), {b.r, b.g, b.b});
        }
    // Rays from anywhere, also from inside objects, along axes, with tiny parts and with
    // unnormalised directions.
    Zufall r(seed + 1);
    for (int i = 0; i < 300; i++) {
        vector S(r.gleich(-5, 5), r.gleich(-5, 5), r.gleich(0, 15));
        vector D(r.gleich(-1, 1), r.gleich(-1, 1), r.gleich(-1, 1));
        if (i % 7 == 0) D = vector(0, 0, i % 2 ? 1.0f : -1.0f);
        if (i % 11 == 0) D.y = 0;
        // A part too small for its reciprocal to stay finite.
        if (i % 13 == 0) D.x = i % 2 ? 1e-40f : -1e-41f;
        if (i % 5 == 0) D = D * 3.5f;
        vector P(9, 9, 9), N(9, 9, 9);
        float d = 99;
        obj* o = pray.show_trace(ptree, S, D, &P, &N, &d);
        l.treffer.push_back({o, {P.x, P.y, P.z}, {N.x, N.y, N.z}, d});
    }
    // Rays from the eye and from a lamp's place in every direction, also along the cube's
    // edges and diagonals, where the index keeps a mask of the directions with boxes.
    const vector ursprung[2] = {vector(0, 0, 0), vector(r.gleich(-3, 3), r.gleich(-3, 3), r.gleich(0, 6))};
    for (int i = 0; i < 600; i++) {
        vector D(r.gleich(-1, 1), r.gleich(-1, 1), r.gleich(-1, 1));
        if (i % 9 == 0) D.x = D.z;
        if (i % 9 == 1) D = vector(D.y, D.y, -D.y);
        if (i % 9 == 2) D.z = 0;
        // (Directions too short for the index go to the walk, which would count in batch mode.)
        if (dot(D, D) < 0.01f) D = vector(0.3f, -0.2f, 1);
        vector P(9, 9, 9), N(9, 9, 9);
        float d = 99;
        obj* o = pray.show_trace(ptree, ursprung[i % 2], D, &P, &N, &d);
        l.treffer.push_back({o, {P.x, P.y, P.z}, {N.x, N.y, N.z}, d});
    }
    // Rays from near and far that pass a sphere at its radius, give or take a few ulps, where it
    // touches its box.
    std::vector<Kugelform> formen;
    kugelformen(ptree, &formen);
    const vector achsen[3] = {vector(1, 0, 0), vector(0, 1, 0), vector(0, 0, 1)};
    for (size_t i = 0; i < formen.size() && i < 200; i++) {
        const Kugelform& f = formen[i];
        vector u = achsen[r.zahl() % 3] * (r.ja(0.5f) ? 1.0f : -1.0f);
        vector w = unit(cross(u, vector(r.gleich(-1, 1), r.gleich(-1, 1), r.gleich(-1, 1))));
        float weite = r.ja(0.5f) ? r.gleich(0.5f, 5) : r.gleich(50, 400);
        for (int j = -3; j <= 3; j++) {
            vector Q = f.c + u * (f.r * (1 + 2e-7f * static_cast<float>(j * j * j)));
            vector P(9, 9, 9), N(9, 9, 9);
            float d = 99;
            obj* o = pray.show_trace(ptree, Q - w * weite, w, &P, &N, &d);
            l.treffer.push_back({o, {P.x, P.y, P.z}, {N.x, N.y, N.z}, d});
        }
    }
    l.gespart = pray.gespart;
    l.mehr = pray.mehr;
    breitsuche = breitvorher;
    maskenlisten = true;
    return l;
}

// A working directory with the settings, the camera and the planets for a 20 x 15 picture; the
// world of a scene text read from it, and the one before put back at the end.
class Suchwelt {
public:
    void anlegen() {
        dir.write("raytrace_1", "x1:0 y1:0 x2:20 y2:15\nx1:0 y1:0 x2:20 y2:15\n"
                                "x:1 m:RY p:0 a:0.5 t:0 d:0\nMeth:N Pixel:1 Blende:0 Entf:10");
        dir.write("scene_kameras", "1\n0 0 0 0 0 1\n");
        std::string e;
        for (int i = 0; i < 11; i++) e += "0 0 0 0 0 0\n";
        dir.write("star_erg", e);
    }
    void abbauen() {
        delete pwelt;
        pwelt = nullptr;
    }
    void welt(const std::string& szene) {
        dir.write("scene", szene);
        fflush(stdout);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        pwelt = new world;
        pwelt->step(1);
        ::testing::internal::GetCapturedStderr();
        ::testing::internal::GetCapturedStdout();
    }
    Weltwache wache;
    TempDir dir;
};

class Suchvergleich : public ::testing::TestWithParam<unsigned>, protected Suchwelt {
protected:
    void SetUp() override { anlegen(); }
    void TearDown() override { abbauen(); }
};
// The same with an object that reaches far, on fewer scenes.
class Weitvergleich : public Suchvergleich {};

// The index with and without its statistics against the walk on one scene.
void vergleiche(unsigned seed, const std::string& szene, Suchwelt* w) {
    w->welt(szene);
    ASSERT_NE(psuche, nullptr);
    ASSERT_TRUE(psuche->von(ptree));
    // The eye's rays go through a mask from the first, whenever the index would build one.
    psuche->maskefuer(vector(0, 0, 0));

    Lauf neu = laufen(true, seed);
    Lauf alt = laufen(false, seed);
    EXPECT_EQ(neu.bild, alt.bild) << "seed " << seed;
    EXPECT_EQ(neu.gespart, alt.gespart) << "seed " << seed;
    EXPECT_EQ(neu.mehr, alt.mehr) << "seed " << seed;
    ASSERT_EQ(neu.treffer.size(), alt.treffer.size());
    for (size_t i = 0; i < neu.treffer.size(); i++)
        EXPECT_TRUE(neu.treffer[i] == alt.treffer[i]) << "seed " << seed << " ray " << i;

    // As batch mode searches: no counts, the same hits; here with the group test in halves and
    // without the masks' lists.
    Lauf ohne = laufen(true, seed, false, false);
    EXPECT_EQ(ohne.bild, alt.bild) << "seed " << seed;
    // The index counts nothing then; only the few rays it leaves to the walk (a hit at an
    // undefined distance) are counted, by the walk.
    EXPECT_LE(ohne.gespart, alt.gespart) << "seed " << seed;
    if (alt.mehr > 0) {
        EXPECT_LT(ohne.mehr, alt.mehr) << "seed " << seed;
    }
    ASSERT_EQ(ohne.treffer.size(), alt.treffer.size());
    for (size_t i = 0; i < ohne.treffer.size(); i++)
        EXPECT_TRUE(ohne.treffer[i] == alt.treffer[i]) << "seed " << seed << " ray " << i;
}

TEST_P(Suchvergleich, SamePicturesHitsAndStatisticsAsTheWalk) {
    const unsigned seed = GetParam();
    vergleiche(seed, Szenentext(seed).bauen(), this);
}

// One object that reaches far (a floor to the horizon, a shell around the scene, cylinders open
// at one or both ends, a sphere far away) must not change an answer, though the margins of the
// boxes no longer grow with the farthest object of the scene.
TEST_P(Weitvergleich, SameWithAnObjectThatReachesFar) {
    const unsigned seed = GetParam();
    const char* material = "0.6 0.5 0.4 0 0.7 0.3 0 0.8 0.3 10 1";
    char b[400];
    switch (seed % 5) {
    case 0:
        snprintf(b, sizeof b, "polygon\n%s N\n4\n-1e5 -4 -1e5\n1e5 -4 -1e5\n1e5 -4 1e5\n-1e5 -4 1e5\n0\n",
                 material);
        break;
    case 1: snprintf(b, sizeof b, "sphere\n%s N\n0 0 0 100000 0 0\n0\n", material); break;
    case 2: snprintf(b, sizeof b, "cone\n%s N\n-1 -2 9 1 -2.5 9 0.3 1 0\n0\n", material); break;
    case 3:
        snprintf(b, sizeof b, "cone\n%s N\n-1 2 8 1 2 8.5 0.4 1 0\n0\npolygon\n%s S\n3\n0 -10 0\n0 10 0\n0 0 40\n0\n",
                 material, material);
        break;
    default: snprintf(b, sizeof b, "sphere\n%s N\n3e4 2e4 9e4 5000 0 0\n0\n", material); break;
    }
    vergleiche(seed, Szenentext(seed).bauen() + b, this);
}

INSTANTIATE_TEST_SUITE_P(Zufallsszenen, Suchvergleich, ::testing::Range(1u, 221u));
INSTANTIATE_TEST_SUITE_P(Zufallsszenen, Weitvergleich, ::testing::Range(1u, 81u));

}  // namespace

namespace {

class Blickvergleich : public ::testing::Test, protected Suchwelt {
protected:
    void SetUp() override { anlegen(); }
    void TearDown() override { abbauen(); }
};

// Clusters of small spheres before the eye, one lamp among them and one outside: the eye and the
// lamps search from one place again and again.
std::string haufenszene(unsigned seed) {
    Zufall r(seed);
    char b[160];
    std::string t = "ambient\n0.1 0.1 0.1\nlampe\n0.6 0.4 9\n1 1 1\n10\nlampe\n-5 7 -1\n1 1 1\n20\n";
    for (int h = 0; h < 8; h++) {
        float cx = h == 0 ? 0.6f : r.gleich(-4, 4), cy = h == 0 ? 0.4f : r.gleich(-3, 3);
        float cz = h == 0 ? 9 : r.gleich(5, 16), w = r.gleich(0.5f, 2.5f);
        for (int i = 0; i < 40; i++) {
            const char* art = i % 9 == 0 ? "0 0.3 0.7 0 0.5 0.5 20 1" : "0 1 0 0 0.8 0.3 10 1";
            snprintf(b, sizeof b, "sphere\n%.3f %.3f %.3f %s N\n%.4f %.4f %.4f %.4f 0 0\n0\n",
                     r.gleich(0.2f, 1), r.gleich(0.2f, 1), r.gleich(0.2f, 1), art,
                     cx + r.gleich(-w, w), cy + r.gleich(-w, w), cz + r.gleich(-w, w),
                     r.gleich(0.02f, 0.25f) * w);
            t += b;
        }
    }
    return t;
}

}  // namespace

// The views of the eye and of the lamps against the walk: lines from those origins that pass
// every node sphere within a hair, on either side and behind the origin, meet the same objects
// and count the same.
TEST_F(Blickvergleich, LinesFromTheEyeAndTheLampsCountAsTheWalk) {
    for (unsigned seed = 1; seed <= 6; seed++) {
        welt(haufenszene(seed));
        ASSERT_NE(psuche, nullptr);
        Lauf bild = laufen(true, seed);
        EXPECT_EQ(bild.bild, laufen(false, seed).bild) << "seed " << seed;
        // The eye and the lamps, with views built on purpose.
        const std::vector<vector> orte = {vector(0, 0, 0), vector(0.6f, 0.4f, 9), vector(-5, 7, -1)};
        for (vector S : orte) ASSERT_TRUE(psuche->blickfuer(S)) << "seed " << seed;
        std::vector<Kugelform> formen;
        kugelformen(ptree, &formen);
        auto strahlen = [&](bool mit) {
            Lauf l;
            pray.gespart = 0;
            pray.mehr = 0;
            Zufall r(seed);
            for (vector S : orte)
                for (const Kugelform& f : formen)
                    for (int j = -4; j <= 4; j++) {
                        float q = f.r * (1 + (j % 2 ? 2e-7f * static_cast<float>(j * j * j) : 0.02f * j));
                        vector D = vorbei(S, f.c, q, r.gleich(0, 6.3f));
                        if (j % 3 == 0) D = -D;
                        vector P(9, 9, 9), N(9, 9, 9);
                        float d = 99;
                        obj* o = mit ? pray.show_trace(ptree, S, D, &P, &N, &d)
                                     : pray.baumlauf(ptree, S, D, &P, &N, &d);
                        l.treffer.push_back({o, {P.x, P.y, P.z}, {N.x, N.y, N.z}, d});
                    }
            l.gespart = pray.gespart;
            l.mehr = pray.mehr;
            return l;
        };
        Lauf neu = strahlen(true), alt = strahlen(false);
        EXPECT_EQ(neu.gespart, alt.gespart) << "seed " << seed;
        EXPECT_EQ(neu.mehr, alt.mehr) << "seed " << seed;
        ASSERT_EQ(neu.treffer.size(), alt.treffer.size());
        for (size_t i = 0; i < neu.treffer.size(); i++)
            ASSERT_TRUE(neu.treffer[i] == alt.treffer[i]) << "seed " << seed << " ray " << i;
        delete pwelt;
        pwelt = nullptr;
    }
}
