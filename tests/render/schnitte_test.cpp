// Constructive intersection: clip planes, subtracted and intersected solids, worked by hand
// along the z axis (a ray from (0, 0, -10) along +z meets z = c at distance 10 + c).
#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "geometry/block.h"
#include "geometry/cone.h"
#include "support/szene.h"

namespace {

const vector VON(0, 0, -10);
const vector PLUSZ(0, 0, 1);

struct Ergebnis {
    bool ok;
    vector p, n;
};

Ergebnis schiesse(obj* o, vector S = VON, vector D = PLUSZ) {
    Ergebnis e{false, vector(7, 7, 7), vector(7, 7, 7)};
    e.ok = pray.hit(o, S, D, &e.p, &e.n);
    return e;
}

// Main sphere at the origin, radius 2: entry z = -2, exit z = 2 along the axis.
std::unique_ptr<obj> hauptkugel(float r = 2, bool durchsichtig = false) {
    Material m;
    if (durchsichtig) m.transmission = 0.5f;
    return std::unique_ptr<obj>(kugel(nullptr, vector(0, 0, 0), r, m));
}

void loch(obj* o, vector c, float r, unsigned char rolle = 1) {
    o->sobj(kugel(nullptr, c, r, Material{}, rolle));
}

TEST(Schnitte, WithoutPartnersThePrimitiveEntryStands) {
    auto o = hauptkugel();
    Ergebnis e = schiesse(o.get());
    ASSERT_TRUE(e.ok);
    expectNah(e.p, 0, 0, -2);
    expectNah(e.n, 0, 0, -1);
    // A miss leaves the caller's point alone.
    e = schiesse(o.get(), vector(5, 0, -10));
    EXPECT_FALSE(e.ok);
    expectNah(e.p, 7, 7, 7);
}

TEST(Schnitte, ClipPlaneTheRayMissesIsIgnored) {
    auto o = hauptkugel();
    // A small plane away from the axis, whose half-space would remove the whole sphere.
    o->sobj(viereck(nullptr, vector(5, 5, -3), vector(6, 5, -3), vector(6, 6, -3),
                    vector(5, 6, -3), Material{}, 1));
    Ergebnis e = schiesse(o.get());
    ASSERT_TRUE(e.ok);
    expectNah(e.p, 0, 0, -2);
}

TEST(Schnitte, LastPlaneInChainOrderGivesTheEntry) {
    auto o = hauptkugel();
    o->sobj(ebenez(nullptr, -1, false, 50, Material{}, 1));
    o->sobj(ebenez(nullptr, -1.5f, false, 50, Material{}, 1));
    Ergebnis e = schiesse(o.get());
    ASSERT_TRUE(e.ok);
    // Judged on the object's own points, not on the entry the first plane moved.
    expectNah(e.p, 0, 0, -1.5f);
}

// Unbounded planes (as the scene file makes every clip polygon): the entry moves onto the plane
// that cuts it away and keeps the exit, and the point and normal are that plane's.
TEST(Schnitte, UnboundedClipPlanes) {
    struct Fall {
        float z;        // the plane z = z, removing the side toward +z (nachplus) or -z
        bool nachplus;
        bool ok;
        float pz, nz;   // the hit and its normal's z
    } faelle[] = {
        {-1, false, true, -1, -1},   // entry cut away, exit kept: the plane's point
        {1, false, true, 1, -1},     // likewise, beyond the centre
        {-3, true, false, 0, 0},     // both cut away
        {1, true, true, -2, -1},     // only the exit cut away: the sphere's own entry
        {3, true, true, -2, -1},     // neither
    };
    for (const Fall& f : faelle) {
        auto o = hauptkugel();
        obj* e = ebenez(nullptr, f.z, f.nachplus, 1, Material{}, 1);
        static_cast<polygon*>(e->geometrie)->ebene = 1;
        o->sobj(e);
        Ergebnis t = schiesse(o.get());
        EXPECT_EQ(t.ok, f.ok) << f.z;
        if (t.ok && f.ok) {
            expectNah(t.p, 0, 0, f.pz);
            EXPECT_NEAR(t.n.z, f.nz, 1e-5f) << f.z;
        }
    }
}

TEST(Schnitte, SubtractedSolids) {
    struct Loch {
        vector c;
        float r;
    };
    struct Fall {
        const char* name;
        Loch a, b;  // b with radius 0 is absent
        vector von;
        bool ok;
        vector p;
    };
    const Fall faelle[] = {
        // Hole z -3..-1 contains the entry -2: the entry moves to its far side.
        {"hole", {{0, 0, -2}, 1}, {{}, 0}, VON, true, {0, 0, -1}},
        // A ray past the hole meets the sphere itself: z = -sqrt(4 - 2.25).
        {"beside the hole", {{0, 0, -2}, 1}, {{}, 0}, {1.5f, 0, -10}, true,
         {1.5f, 0, -1.3228756f}},
        // Hole -3..3 reaches beyond the exit 2: gone.
        {"hole through", {{0, 0, 0}, 3}, {{}, 0}, VON, false, {}},
        // Overlapping holes -3..-1 and -1.5..0.5, in either order.
        {"two holes", {{0, 0, -2}, 1}, {{0, 0, -0.5f}, 1}, VON, true, {0, 0, 0.5f}},
        {"two holes reversed", {{0, 0, -0.5f}, 1}, {{0, 0, -2}, 1}, VON, true, {0, 0, 0.5f}},
        // -3..-1, then -1.5..2.5 carries the entry to 2.5, beyond the exit 2: gone.
        {"holes through together", {{0, 0, -2}, 1}, {{0, 0, 0.5f}, 2}, VON, false, {}},
        // A hole behind the entry changes nothing.
        {"hole inside only", {{0, 0, 0}, 1}, {{}, 0}, VON, true, {0, 0, -2}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        auto o = hauptkugel();
        loch(o.get(), f.a.c, f.a.r);
        if (f.b.r > 0) loch(o.get(), f.b.c, f.b.r);
        Ergebnis e = schiesse(o.get(), f.von);
        ASSERT_EQ(e.ok, f.ok);
        if (f.ok) {
            expectNah(e.p, f.p.x, f.p.y, f.p.z);
            // The entry normal faces the ray: the hole's exit normal reversed.
            EXPECT_LT(dot(e.n, PLUSZ), 0);
        }
    }
}

TEST(Schnitte, RayStartingInsideTheHole) {
    // The opaque sphere seen from (0, 0, -1.5) inside it: its entry is the mirror of the point
    // behind, z = -1 at distance 0.5, its exit z = 2. The hole -1.75..-0.25 holds the origin;
    // seen from inside it reports -1.25 and -0.25, and the entry moves to -0.25.
    auto o = hauptkugel();
    loch(o.get(), vector(0, 0, -1), 0.75f);
    Ergebnis e = schiesse(o.get(), vector(0, 0, -1.5f));
    ASSERT_TRUE(e.ok);
    expectNah(e.p, 0, 0, -0.25f);
    expectNah(e.n, 0, 0, -1);
}

TEST(Schnitte, RayStartingInsideATransparentObjectMissesIt) {
    auto o = hauptkugel(2, true);
    EXPECT_FALSE(schiesse(o.get(), vector(0, 0, -1.5f)).ok);
    EXPECT_TRUE(schiesse(o.get()).ok);
}

// One partner: a plane z = c (clip, role 1) or a sphere (intersect, role 2).
TEST(Schnitte, SinglePartner) {
    struct Fall {
        const char* name;
        bool ebene;
        vector c;       // plane: c.z is its height; sphere: its centre
        float r;        // plane: > 0 for the normal +z (clipped side above); sphere: radius
        vector von;
        bool ok;
        float pz, nz;
    };
    const Fall faelle[] = {
        // Entry clipped, exit kept: the entry moves onto the plane.
        {"entry clipped", true, {0, 0, -1}, -1, VON, true, -1, -1},
        // Only the exit clipped: nothing changes.
        {"exit clipped", true, {0, 0, -1}, 1, VON, true, -2, -1},
        // Both clipped: gone.
        {"both clipped", true, {0, 0, -3}, 1, VON, false, 0, 0},
        {"both clipped below", true, {0, 0, 3}, -1, VON, false, 0, 0},
        // Lens of the sphere -2..2 and the sphere -1..3 (centre 1): entry at -1 on the partner.
        {"lens", false, {0, 0, 1}, 2, VON, true, -1, -1},
        // Partner -3..1 holds the entry -2: it stays.
        {"entry inside", false, {0, 0, -1}, 2, VON, true, -2, -1},
        // Partner 2..6 starts at the exit: the entry stays where it is.
        {"partner beyond the exit", false, {0, 0, 4}, 2, VON, true, -2, -1},
        // Partner -9..-7 wholly in front of the entry: the entry stays.
        {"partner in front", false, {0, 0, -8}, 1, VON, true, -2, -1},
        // A ray beside the small partner (radius 1, x = 1.5) meets no intersection solid.
        {"partner missed", false, {0, 0, 1}, 1, {1.5f, 0, -10}, false, 0, 0},
        // Intersection partners that are all polygons are never hit.
        {"polygon intersection", true, {0, 0, -1}, 0, VON, false, 0, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        auto o = hauptkugel();
        if (!f.ebene)
            loch(o.get(), f.c, f.r, 2);
        else
            o->sobj(ebenez(nullptr, f.c.z, f.r > 0, 50, Material{}, f.r == 0 ? 2 : 1));
        Ergebnis e = schiesse(o.get(), f.von);
        ASSERT_EQ(e.ok, f.ok);
        if (f.ok) {
            expectNah(e.p, 0, 0, f.pz);
            expectNah(e.n, 0, 0, f.nz);
        }
    }
}

TEST(Schnitte, FirstIntersectedSolidInChainOrderMovesTheEntry) {
    // Partners -1..3 and -0.5..3.5 both begin between entry -2 and exit 2; the first moves
    // the entry to -1, after which the second holds it.
    auto o = hauptkugel();
    loch(o.get(), vector(0, 0, 1), 2, 2);
    loch(o.get(), vector(0, 0, 1.5f), 2, 2);
    Ergebnis e = schiesse(o.get());
    ASSERT_TRUE(e.ok);
    expectNah(e.p, 0, 0, -1);
}

TEST(Schnitte, EntryMovedByAPlaneStaysInsideAnIntersectedSolid) {
    // The plane moves the entry to -1; the partner -1.5..1.5 contains it. The object's own entry
    // -2 would lie in the part both the plane and the partner remove.
    auto o = hauptkugel();
    o->sobj(ebenez(nullptr, -1, false, 50, Material{}, 1));
    loch(o.get(), vector(0, 0, 0), 1.5f, 2);
    Ergebnis e = schiesse(o.get());
    ASSERT_TRUE(e.ok);
    expectNah(e.p, 0, 0, -1);
    expectNah(e.n, 0, 0, -1);
}

TEST(Schnitte, HoleAndIntersectionTogether) {
    // The hole -3..-1 moves the entry to -1; the intersection partner -2.5..-0.5 is then only
    // checked for presence, so the entry stays at -1.
    auto o = hauptkugel();
    loch(o.get(), vector(0, 0, -2), 1);
    loch(o.get(), vector(0, 0, -1.5f), 1, 2);
    Ergebnis e = schiesse(o.get());
    ASSERT_TRUE(e.ok);
    expectNah(e.p, 0, 0, -1);
    // An intersection partner the ray misses removes the object even then.
    auto q = hauptkugel();
    loch(q.get(), vector(0, 0, -2), 1);
    loch(q.get(), vector(5, 0, 0), 1, 2);
    EXPECT_FALSE(schiesse(q.get()).ok);
}

// The walk through the holes as first written: it recurses once per hole and, after each
// answer, goes on from its own point, so nested holes cost 2^n calls. Kept as the reference.
long woertlicheAufrufe;
bool durchgangWoertlich(obj* kette, obj* ausser, vector S, vector D, float grenze, vector* P,
                        vector* N) {
    woertlicheAufrufe++;
    float d = distanz(*P, S);
    bool ergebnis = false;
    vector Q1, M1, Q2, M2;
    for (obj* p = kette; p != nullptr && !ergebnis; p = p->partner) {
        if (p == ausser || p->typ == 0 || p->rolle != 1 ||
            !p->geometrie->hit_object(S, D, p->durchsichtig, &Q1, &M1, &Q2, &M2))
            continue;
        float ep = distanz(Q1, S), xp = distanz(Q2, S);
        if (ep < d && d < xp) {
            *P = Q2;
            *N = -M2;
            d = distanz(Q2, S);
            if (d < grenze)
                ergebnis = durchgangWoertlich(kette, p, S, D, grenze, P, N);
            else
                ergebnis = true;
        }
    }
    return ergebnis;
}

// Box lo..hi with its faces along the axes.
obj* quader(vector lo, vector hi, const Material& m = {}, unsigned char rolle = 0) {
    obj* o = neuesobj(nullptr, m, 11, rolle);
    block* b = static_cast<block*>(o->geometrie);
    const vector e[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                         {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                         {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    for (unsigned char i = 0; i < 8; i++) b->setvector(i, e[i]);
    return o;
}

bool gleich(vector a, vector b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Random chains of spheres, boxes and planes in both roles, on the axis with spans on a quarter
// grid (so ends meet exactly) or along a slanted ray, scattered or in a row that nests deeply. The walk is started
// as the constructive intersection starts it (at the far side of a hole, limited by an exit) and
// from arbitrary points, limits and skipped partners; answer, point and normal must agree bit
// for bit with the walk as first written.
TEST(Schnitte, WalkThroughHolesAgreesWithTheRecursiveWalk) {
    std::mt19937 zufall(20240611);
    auto gleichv = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(zufall); };
    auto viertel = [&](int a, int b) { return 0.25f * static_cast<float>(a + gleichv(b - a + 1)); };
    auto reell = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(zufall); };
    int weg = 0, bewegt = 0, verzweigt = 0;
    for (int kette = 0; kette < 10000; kette++) {
        bool achse = gleichv(3) != 0;
        vector S = achse ? VON : vector(reell(-0.5f, 0.5f), reell(-0.5f, 0.5f), -10);
        vector D = achse ? PLUSZ : unit(vector(reell(-0.05f, 0.05f), reell(-0.05f, 0.05f), 1));
        if (!achse && gleichv(4) == 0) S = vector(0, 0, reell(-3, 3));  // from inside the holes
        std::unique_ptr<obj> o(quader(vector(-2, -2, -4), vector(2, 2, 4)));
        std::vector<obj*> teile;
        bool rille = gleichv(3) == 0;  // a row of small overlapping holes, like a groove
        int n = 1 + gleichv(12);
        for (int i = 0; i < n; i++) {
            Material m;
            if (gleichv(5) == 0) m.transmission = 0.5f;
            unsigned char rolle = gleichv(6) == 0 ? 2 : 1;
            float z = rille ? 0.5f * static_cast<float>(i) - 3 + viertel(0, 2) : viertel(-16, 16);
            float r = rille ? viertel(2, 5) : viertel(1, 10);
            vector c(achse ? 0 : reell(-0.2f, 0.2f), achse ? 0 : reell(-0.2f, 0.2f), z);
            obj* p;
            int art = gleichv(7);
            if (art < 3)
                p = kugel(nullptr, c, r, m, rolle);
            else if (art < 6)
                p = quader(vector(c.x - 1, c.y - 1, z - r), vector(c.x + 1, c.y + 1, z + r), m,
                           rolle);
            else
                p = ebenez(nullptr, z, gleichv(2) == 0, 50, m, rolle);
            o->sobj(p);
            teile.push_back(p);
        }
        // Starting points: the far sides of the partners, and points and limits on the ray.
        std::vector<vector> starts;
        std::vector<float> grenzen{INFINITY};
        for (obj* p : teile) {
            vector Q1, M1, Q2, M2;
            if (p->geometrie->hit_object(S, D, p->durchsichtig, &Q1, &M1, &Q2, &M2)) {
                starts.push_back(Q2);
                grenzen.push_back(distanz(Q2, S));
            }
        }
        for (int i = 0; i < 2; i++) {
            starts.push_back(S + (10 + viertel(-16, 16)) * D);
            grenzen.push_back(10 + viertel(-8, 24));
        }
        for (const vector& start : starts) {
            float grenze = grenzen[gleichv(static_cast<int>(grenzen.size()))];
            obj* ausser = gleichv(4) == 0 ? teile[gleichv(n)] : nullptr;
            vector P1 = start, N1(7, 7, 7), P2 = start, N2(7, 7, 7);
            woertlicheAufrufe = 0;
            bool soll = durchgangWoertlich(o->partner, ausser, S, D, grenze, &P1, &N1);
            bool ist = pray.durchgang(o->partner, ausser, S, D, grenze, &P2, &N2);
            ASSERT_EQ(ist, soll) << "chain " << kette;
            ASSERT_TRUE(gleich(P2, P1)) << "chain " << kette;
            ASSERT_TRUE(gleich(N2, N1)) << "chain " << kette;
            weg += soll;
            bewegt += !soll && !gleich(P1, start);
            verzweigt += woertlicheAufrufe > 2 * n;
        }
    }
    // The chains reach every kind of outcome, deeply nested walks included.
    EXPECT_GT(weg, 1000);
    EXPECT_GT(bewegt, 1000);
    EXPECT_GT(verzweigt, 100);
}

// A groove seen along its axis: a box with a row of holes, hole k the sphere at (0, 0, k + 0.25)
// of radius 0.75, each holding the last one's exit. The entry at z = 0 goes through all of
// them to the last exit z = 100, or the box ends first.
TEST(Schnitte, GrooveOfAHundredHoles) {
    for (float ende : {101.0f, 99.5f}) {
        SCOPED_TRACE(ende);
        std::unique_ptr<obj> o(quader(vector(-1, -1, 0), vector(1, 1, ende)));
        for (int k = 0; k < 100; k++)
            loch(o.get(), vector(0, 0, static_cast<float>(k) + 0.25f), 0.75f);
        Ergebnis e = schiesse(o.get(), vector(0, 0, -5));
        ASSERT_EQ(e.ok, ende > 100);
        if (e.ok) {
            expectNah(e.p, 0, 0, 100);
            expectNah(e.n, 0, 0, -1);
        }
    }
}

// 100,000 holes chained one into the next, walked on a thread with a 256 KB stack: concentric
// spheres of radius 50 + 0.001 k, each holding the last one's exit. The box's entry z = -10
// lies in the first; the walk ends at the last exit, or the box ends first.
struct LangeKette {
    obj* o;
    bool ok;
    vector p, n;
};

void* schiesseLang(void* a) {
    LangeKette* k = static_cast<LangeKette*>(a);
    k->ok = pray.hit(k->o, vector(0, 0, -300), PLUSZ, &k->p, &k->n);
    return nullptr;
}

TEST(Schnitte, HundredThousandChainedHolesOnASmallStack) {
    const int ANZAHL = 100000;
    const float RMAX = 50.0f + static_cast<float>(ANZAHL - 1) * 0.001f;
    for (float ende : {200.0f, 100.0f}) {
        SCOPED_TRACE(ende);
        std::unique_ptr<obj> o(quader(vector(-1, -1, -10), vector(1, 1, ende)));
        obj* schwanz = o.get();  // linked directly: sobj walks the whole chain each time
        for (int k = 0; k < ANZAHL; k++) {
            obj* p = kugel(nullptr, vector(0, 0, 0), 50.0f + static_cast<float>(k) * 0.001f,
                           Material{}, 1);
            schwanz->partner = p;
            schwanz = p;
        }
        LangeKette k{o.get(), false, vector(7, 7, 7), vector(7, 7, 7)};
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
        pthread_t th;
        ASSERT_EQ(pthread_create(&th, &attr, schiesseLang, &k), 0);
        pthread_join(th, nullptr);
        pthread_attr_destroy(&attr);
        ASSERT_EQ(k.ok, ende > RMAX);
        if (k.ok) {
            expectNah(k.p, 0, 0, RMAX, 1e-3f);
            expectNah(k.n, 0, 0, -1);
        }
    }
}

TEST(Schnitte, TestebeneIsStrictlyOnTheNormalSide) {
    std::unique_ptr<obj> p(ebenez(nullptr, 1, true));
    EXPECT_TRUE(pray.testebene(p.get(), vector(0, 0, 1.5f)));
    EXPECT_FALSE(pray.testebene(p.get(), vector(0, 0, 1)));
    EXPECT_FALSE(pray.testebene(p.get(), vector(0, 0, 0.5f)));
}

TEST(Schnitte, DurchgangD) {
    auto o = hauptkugel();
    bool weg = false, erledigt = false;
    pray.durchgangD(o->partner, VON, PLUSZ, &weg, &erledigt);
    EXPECT_TRUE(erledigt);
    EXPECT_FALSE(weg);
    loch(o.get(), vector(0, 0, -2), 1);  // subtraction only: still no intersection partner
    erledigt = false;
    weg = true;
    pray.durchgangD(o->partner, VON, PLUSZ, &weg, &erledigt);
    EXPECT_TRUE(erledigt);
    EXPECT_TRUE(weg);  // keeps its value
    loch(o.get(), vector(9, 0, 0), 1, 2);  // missed
    erledigt = false;
    weg = false;
    pray.durchgangD(o->partner, VON, PLUSZ, &weg, &erledigt);
    EXPECT_FALSE(erledigt);
    EXPECT_TRUE(weg);
    loch(o.get(), vector(0, 0, 0), 1, 2);  // hit
    pray.durchgangD(o->partner, VON, PLUSZ, &weg, &erledigt);
    EXPECT_FALSE(erledigt);
    EXPECT_FALSE(weg);
}

// A cylinder about the y axis, radius 0.5, whose axis points lie only 0.25 either side of the
// origin, cut to y in [-1.5, 1.5] by two planes. The nearest-hit search through the octree
// finds it wherever the object with its partners is hit, the far ends included: the ray from
// (0, 0, -5) toward (0, 1.2, 0) meets its front at z = -0.5, y = 1.08.
class GeschnittenerZylinder : public Szene {};

TEST_F(GeschnittenerZylinder, SearchFindsItBeyondItsAxisPoints) {
    obj* z = neuesobj(nullptr, Material{}, 9, 0);
    static_cast<cone*>(z->geometrie)->setcone(vector(0, -0.25f, 0), vector(0, 0.25f, 0), 0.5f, 0, 0);
    z->sobj(viereck(nullptr, vector(-5, 1.5f, -5), vector(-5, 1.5f, 5), vector(5, 1.5f, 5),
                    vector(5, 1.5f, -5), Material{}, 1));  // normal +y
    z->sobj(viereck(nullptr, vector(-5, -1.5f, -5), vector(5, -1.5f, -5), vector(5, -1.5f, 5),
                    vector(-5, -1.5f, 5), Material{}, 1));  // normal -y
    static_cast<polygon*>(z->partner->geometrie)->ebene = 1;
    static_cast<polygon*>(z->partner->partner->geometrie)->ebene = 1;
    baue(z);
    const vector S(0, 0, -5);
    vector P, N;
    float d;
    ASSERT_EQ(pray.show_trace(ptree, S, unit(vector(0, 1.2f, 5)), &P, &N, &d), z);
    expectNah(P, 0, 1.08f, -0.5f);
    expectNah(N, 0, 0, -1);
    // Along S + u (a, b, 5) the front wall x^2 + z^2 = 0.25 is met at the smaller root u of
    // (a^2 + 25) u^2 - 50 u + 24.75 = 0, at height y = b u; kept when |y| <= 1.5. Rays within a
    // hair of the silhouette or of a plane are left out.
    int treffer = 0;
    for (int i = -12; i <= 12; i++)
        for (int j = -20; j <= 20; j++) {
            double a = 0.05 * i, b = 0.1 * j, A = a * a + 25, disk = 2500 - 4 * A * 24.75;
            if (std::fabs(disk) < 2) continue;
            double u = (50 - std::sqrt(std::fmax(disk, 0.0))) / (2 * A);
            if (disk > 0 && std::fabs(std::fabs(b * u) - 1.5) < 0.01) continue;
            bool sichtbar = disk > 0 && std::fabs(b * u) <= 1.5;
            vector D = unit(vector(float(a), float(b), 5));
            EXPECT_EQ(pray.show_trace(ptree, S, D, &P, &N, &d), sichtbar ? z : nullptr) << i << " " << j;
            treffer += sichtbar;
        }
    EXPECT_GT(treffer, 600);
}

}  // namespace
