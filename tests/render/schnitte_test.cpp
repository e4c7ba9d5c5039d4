// Constructive intersection: clip planes, subtracted and intersected solids, worked by hand
// along the z axis (a ray from (0, 0, -10) along +z meets z = c at distance 10 + c).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
