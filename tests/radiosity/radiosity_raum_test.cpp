// Whole solves of lamp-lit rooms read from scene files: the light a leaf receives from a lamp
// does not follow the mesh size, and gatherings taken from the solver's cache give the same
// results to the bit as gatherings traced again.
#include "radiosity/radiosity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "render/ray.h"
#include "support/kastenszenen.h"
#include "support/netzszene.h"

namespace {

// Everything a solve leaves behind: the messages, the search counts, and the bits of every
// element's area, energy and colour and of its vertices' positions, colour sums and counts, in
// traversal order.
struct Loesung {
    std::string out, err;
    uint32_t gespart = 0, mehr = 0;
    std::vector<uint32_t> bits;
    float boden = 0;
};

void bitsvon(std::vector<uint32_t>* v, std::initializer_list<float> fs) {
    for (float f : fs) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        v->push_back(b);
    }
}

void elemente(std::vector<uint32_t>* v, patchtree* t) {
    if (t == nullptr) return;
    bitsvon(v, {t->flaeche, t->energie, t->farbe.r, t->farbe.g, t->farbe.b});
    v->push_back(t->blatt());
    for (pointlist* p : {t->p1, t->p2, t->p3}) {
        if (p == nullptr) continue;
        bitsvon(v, {p->punkt.x, p->punkt.y, p->punkt.z, p->summe.r, p->summe.g, p->summe.b});
        v->push_back(p->anzahl);
    }
    elemente(v, t->teil1);
    elemente(v, t->teil2);
}

void netze(std::vector<uint32_t>* v, tree* node) {
    if (node == nullptr) return;
    for (obj* o = node->objekte; o != nullptr; o = o->naechst) {
        for (patchtreelist* l = o->geometrie->getpatchlist(); l != nullptr; l = l->naechst)
            elemente(v, l->baum);
    }
    for (tree* k : node->kinder) netze(v, k);
}

class Raum : public ::testing::Test {
protected:
    // Reads the room, solves it and keeps what the solve left; the world is gone afterwards.
    Loesung loese(const std::string& szene, const std::string& a, int t, bool cache,
                  size_t grenze = SICHTSPEICHER, size_t* spitze = nullptr, bool sparen = true) {
        TempDir dir;
        dir.write("raytrace_1", kasten::einstellungen(a, t));
        dir.write("scene", szene);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        pwelt = new world;
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        Loesung l;
        pray.gespart = pray.mehr = 0;
        {
            radios r(0, 0, 32, 24, 1, 0, pwelt->teilen != 0, pwelt->direktlicht != 0);
            r.zwischenspeicher = cache;
            r.sichtgrenze = grenze;
            r.sichtsparen = sparen;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            r.verteile();
            // The lights' list address differs from world to world.
            l.err = std::regex_replace(testing::internal::GetCapturedStderr(),
                                       std::regex("0x[0-9a-f]+"), "0x");
            l.out = testing::internal::GetCapturedStdout();
            if (spitze != nullptr) *spitze = r.sichtspitze();
        }
        l.gespart = pray.gespart;
        l.mehr = pray.mehr;
        netze(&l.bits, ptree);
        l.boden = kasten::bodenlicht(pwelt->objekte);
        delete pwelt;
        return l;
    }

    Radiosityzustand zustand;
};

// The same messages, search counts and bits to the last one.
void erwartegleich(const Loesung& mit, const Loesung& ohne) {
    EXPECT_EQ(mit.out, ohne.out);
    EXPECT_EQ(mit.err, ohne.err);
    EXPECT_EQ(mit.gespart, ohne.gespart);
    EXPECT_EQ(mit.mehr, ohne.mehr);
    ASSERT_EQ(mit.bits.size(), ohne.bits.size());
    size_t k = 0;
    while (k < mit.bits.size() && mit.bits[k] == ohne.bits[k]) k++;
    EXPECT_EQ(k, mit.bits.size()) << "first difference at word " << k;
}

struct Fall {
    const char* name;
    std::string (*szene)();
    const char* a;
    int teilen;
    size_t grenze;
};

// With splitting on, the halves made while gathering must drop what was kept; the room is made
// small so that the splits end soon. A bound of some ten gatherings makes the cache forget the
// least recently used ones all the time.
const Fall FAELLE[] = {
    {"closed box", kasten::kasten, "0.5", 0, SICHTSPEICHER},
    {"box with block and sphere", kasten::mitklotzundkugel, "1", 0, SICHTSPEICHER},
    {"box with mirror", [] { return kasten::mitspiegel(); }, "1", 0, SICHTSPEICHER},
    {"curved objects", kasten::rundekoerper, "1", 0, SICHTSPEICHER},
    {"small box with mirror, splitting", [] { return kasten::mitspiegel(0.1f); }, "0.05", 1,
     SICHTSPEICHER},
    {"box with mirror, cache of 100 kB", [] { return kasten::mitspiegel(); }, "1", 0, 100000},
};

TEST_F(Raum, CachedGatheringsGiveTheSameSolveToTheBit) {
    for (const Fall& f : FAELLE) {
        SCOPED_TRACE(f.name);
        size_t spitze = 0;
        Loesung ohne = loese(f.szene(), f.a, f.teilen, false);
        Loesung mit = loese(f.szene(), f.a, f.teilen, true, f.grenze, &spitze);
        EXPECT_GT(spitze, 0u);  // something was kept
        EXPECT_LE(spitze, f.grenze);
        EXPECT_NE(ohne.out.find("Iteration beendet!\n"), std::string::npos);
        erwartegleich(mit, ohne);
    }
}

// Partners of every role beside the room's objects: a cylinder and a sphere cut by tilted
// planes, a sphere with a hole, a sphere intersected with another.
std::string mitpartnern() {
    auto partner = [](const std::string& m, char rolle) { return m.substr(0, m.size() - 2) + rolle + "\n"; };
    const std::string grau = kasten::material("0.7 0.7 0.7"), gelb = kasten::material("0.9 0.8 0.3");
    return kasten::allerlei(1) + "cone\n" + grau + "0.6 0 0.2 0.6 1.2 0.2 0.2 0.2 0\n0\n" +
           "polygon\n" + partner(grau, 'S') + "3\n0 0.7 0\n1 0.9 0\n0 0.7 1\n0\n" +
           "sphere\n" + gelb + "-0.3 0.3 -0.5 0.3 0 0\n0\n" +
           "sphere\n" + partner(gelb, 'S') + "-0.1 0.4 -0.4 0.2 0 0\n0\n" +
           "sphere\n" + gelb + "0.5 1.6 -0.5 0.3 0 0\n0\n" +
           "sphere\n" + partner(gelb, 'U') + "0.7 1.6 -0.5 0.3 0 0\n0\n" +
           "sphere\n" + gelb + "-0.5 0.5 0.5 0.25 0 0\n0\n" +
           "polygon\n" + partner(grau, 'S') + "3\n-0.5 0.5 0.5\n0.5 0.6 0.5\n-0.5 0.5 1.5\n0\n";
}

// Puts the search's statistics on or off while it lives.
struct Statistik {
    bool alt = suchstatistik;
    explicit Statistik(bool an) { suchstatistik = an; }
    ~Statistik() { suchstatistik = alt; }
};

// The sparing gathering (self-occlusion left out where the line misses an element's or a flat
// mesh's layer, visibility asked of the index about the receiver, vertex rays shared by the leaves
// around a vertex, the leaves streamed from rows) gives the straightforward solve to the bit: the
// same leaves, splits, shots, messages and search counts. Every kind of mesh and light, with and
// without splitting, small enough to split to the end.
TEST_F(Raum, SparingSelfOcclusionGivesTheSameSolveToTheBit) {
    const struct {
        const char* name;
        std::string szene;
        const char* a;
        int teilen;
        bool statistik;
    } faelle[] = {
        {"every kind", kasten::allerlei(1), "1", 0, true},
        {"every kind, splitting", kasten::allerlei(0.2f), "0.04", 1, true},
        {"small box with mirror, splitting", kasten::mitspiegel(0.1f), "0.05", 1, true},
        {"every kind and partners", mitpartnern(), "1", 0, true},
        {"every kind and partners, batch mode", mitpartnern(), "1", 0, false},
        {"every kind, splitting, batch mode", kasten::allerlei(0.2f), "0.04", 1, false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Statistik statistik(f.statistik);
        Loesung ohne = loese(f.szene, f.a, f.teilen, true, SICHTSPEICHER, nullptr, false);
        Loesung mit = loese(f.szene, f.a, f.teilen, true, SICHTSPEICHER, nullptr, true);
        EXPECT_NE(ohne.out.find("Iteration beendet!\n"), std::string::npos);
        EXPECT_EQ(ohne.err.find("Fehler"), std::string::npos);
        if (f.teilen != 0) {
            EXPECT_NE(ohne.err.find("teile err= "), std::string::npos);
        }
        erwartegleich(mit, ohne);
    }
}

// A lamp's light on a leaf is I * ff / A, and ff grows with A: the floor of the closed box is
// equally bright whatever the minimum element area, and the solve ends with the energy spent.
TEST_F(Raum, FloorBrightnessDoesNotFollowTheMinimumArea) {
    float boden[3];
    const char* flaechen[3] = {"2", "0.5", "0.125"};
    for (int k = 0; k < 3; k++) {
        Loesung l = loese(kasten::kasten(), flaechen[k], 0, true);
        EXPECT_NE(l.out.find(" Energie zu klein, Iteration beendet!\n"), std::string::npos)
            << l.out;
        boden[k] = l.boden;
    }
    EXPECT_GT(boden[0], 0.5f);
    for (int k = 1; k < 3; k++) EXPECT_NEAR(boden[k] / boden[0], 1.0f, 0.15f) << flaechen[k];
}

// A sphere's leaves are far smaller than a wall's, yet a leaf facing the lamp at distance 3 gets
// I * cos / (pi * (3/4)^2) either way.
class Lampe : public Netzszene {};

TEST_F(Lampe, SmallSphereLeafAndWallLeafAreEquallyBright) {
    w->minflaeche = 0.5f;
    Material m;
    obj* wand = ebenez(nullptr, 3, false, 1, m);  // facing the lamp at the origin
    obj* ball = kugel(wand, vector(0, 0, -3.5f), 0.5f, m);
    baue(wand);
    radios r(0, 0, 4, 4, 1, 0, false, true);
    r.scan_tree(ptree, vector(0, 0, 0), vector(0, 0, 0), 0, nullptr);
    r.verteileffminA(1, color(1, 1, 1));
    // The lit leaf whose centroid lies nearest the line through lamp and object.
    auto naechstes = [](obj* o, float* flaeche) {
        float best = 1e30f, licht = 0;
        jedesblatt(o, [&](patchtree* t) {
            float q = t->mitte->x * t->mitte->x + t->mitte->y * t->mitte->y;
            if (t->farbe.r > 0 && q < best) {
                best = q;
                licht = t->farbe.r;
                *flaeche = t->flaeche;
            }
        });
        return licht;
    };
    float Awand = 0, Aball = 0;
    float lw = naechstes(wand, &Awand), lb = naechstes(ball, &Aball);
    EXPECT_LT(Aball * 4, Awand);
    const float erwartet = 1 / (3.14159265f * 0.5625f);
    EXPECT_NEAR(lw / erwartet, 1.0f, 0.15f);
    EXPECT_NEAR(lb / lw, 1.0f, 0.15f);
}

}  // namespace
