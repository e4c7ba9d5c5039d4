#include "geometry/text3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/muster.h"

namespace {

const color EINS(0.9f, 0.6f, 0.1f);
const color ZWEI(0.2f, 0.3f, 0.4f);
const vector Z(0, 0, 1);
const vector EINHEIT(1, 1, 1);

class Text3d : public testing::Test {
protected:
    void TearDown() override { srand(1); }  // tests seed the generator; leave its start state
};

texture3d make(unsigned short art, unsigned short ringe, float kern, vector zelle = EINHEIT,
               vector achse = Z) {
    return texture3d(nullptr, 1, art, ringe, false, 1, kern, zelle, achse, EINS, ZWEI);
}

// The colour the texture alone gives at p: blended with weight 1 into black.
color at(const texture3d& t, vector p, vector offset = vector()) {
    color c(0, 0, 0);
    t.gettext(&c, offset, p);
    return c;
}

bool same(color a, color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

// Points are given as a cell centre plus an offset; with unit cells the centre is (0.5, 0.5, 0.5).
TEST_F(Text3d, ShellsAlternateOutwardThenTheCoreDecides) {
    struct Case { unsigned short ringe; float kern; vector p; bool eins; } cases[] = {
        // Two rings, no core: inside 0.25 the second colour, up to 0.5 the first, beyond the second.
        {2, 0.0f, {0.5f, 0.5f, 0.5f}, false},
        {2, 0.0f, {0.6f, 0.5f, 0.5f}, false},
        {2, 0.0f, {0.75f, 0.5f, 0.5f}, true},   // exactly on 0.25: the outer ring
        {2, 0.0f, {0.5f, 0.5f, 0.05f}, true},   // 0.45
        {2, 0.0f, {0.9f, 0.9f, 0.5f}, false},   // 0.566, toward the corner
        {2, 0.0f, {-0.5f, 1.5f, 2.8f}, true},   // another cell: 0.3 from its centre
        // One ring: no loop, the core of radius 0.5 - kern = 0.3.
        {1, 0.2f, {0.7f, 0.5f, 0.5f}, true},
        {1, 0.2f, {0.85f, 0.5f, 0.5f}, false},
        // Three rings, step 1/6, core 0.4.
        {3, 0.1f, {0.6f, 0.5f, 0.5f}, true},
        {3, 0.1f, {0.7f, 0.5f, 0.5f}, false},
        {3, 0.1f, {0.85f, 0.5f, 0.5f}, true},
        {3, 0.1f, {0.95f, 0.5f, 0.5f}, false},
        // 200 rings: the count's low byte read as signed is negative, so only the core test runs.
        {200, 0.0f, {0.501f, 0.5f, 0.5f}, true},
        // 258 rings: low byte 2, one loop step of 0.5 / 258.
        {258, 0.0f, {0.501f, 0.5f, 0.5f}, false},
        {258, 0.0f, {0.6f, 0.5f, 0.5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ringe << " rings at " << c.p.x << "," << c.p.y << "," << c.p.z);
        EXPECT_TRUE(same(at(make(0, c.ringe, c.kern), c.p), c.eins ? EINS : ZWEI));
    }
}

TEST_F(Text3d, CylindersIgnoreTheTurnedZ) {
    texture3d t = make(1, 2, 0);
    EXPECT_TRUE(same(at(t, {0.8f, 0.5f, 0.0f}), EINS));     // shells would count z: 0.58
    EXPECT_TRUE(same(at(make(0, 2, 0), {0.8f, 0.5f, 0.0f}), ZWEI));
    EXPECT_TRUE(same(at(t, {0.5f, 0.5f, 123.45f}), ZWEI));
    // Turned by the orientation: with (1, 0, 0) the turned z is -x, so the cylinders run along x.
    texture3d x = make(1, 2, 0, EINHEIT, vector(1, 0, 0));
    EXPECT_TRUE(same(at(x, {5.3f, 0.5f, 0.5f}), ZWEI));
    EXPECT_TRUE(same(at(x, {5.3f, 0.5f, 0.8f}), EINS));
}

TEST_F(Text3d, CellSizeOffsetAndBlend) {
    texture3d t = make(0, 2, 0, vector(2, 4, 1));
    EXPECT_TRUE(same(at(t, {1.6f, 2.0f, 0.5f}), EINS));   // cell units (0.8, 0.5, 0.5)
    EXPECT_TRUE(same(at(t, {0.6f, 2.0f, 0.5f}, {1, 0, 0}), EINS));
    EXPECT_TRUE(same(at(t, {1.0f, 2.0f, 0.5f}), ZWEI));   // the centre

    texture3d m(nullptr, 1, 0, 2, false, 0.25f, 0, EINHEIT, Z, color(0, 0, 0), color(0, 0, 0));
    color c(1, 1, 1);
    m.gettext(&c, vector(), vector(0.8f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(c.r, 0.75f);
    EXPECT_FLOAT_EQ(c.b, 0.75f);
}

TEST_F(Text3d, OtherKindsReplaceTheColour) {
    color first;
    first.r = 4;
    first.g = 0.5f;
    first.b = -0.5f;
    texture3d t(nullptr, 1, 2, 2, false, 0.0f, 0, EINHEIT, Z, first, ZWEI);
    color c(0.3f, 0.3f, 0.3f);
    t.gettext(&c, vector(), vector(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(same(c, color(1, 0.5f, -0.5f)));
}

TEST_F(Text3d, ConstructorStoresAndLinks) {
    texture3d a(nullptr, 7, 0, 3, false, 0.5f, 0.1f, vector(1, 2, 3), vector(0, 2, 0), EINS, ZWEI);
    texture3d* b = new texture3d(&a, 9, 1, 4, false, 0.5f, 0.1f, vector(1, 2, 3), vector(0, 2, 0), EINS, ZWEI);
    EXPECT_EQ(a.naechst, b);
    EXPECT_EQ(b->naechst, nullptr);
    EXPECT_EQ(b->nummer, 9);
    EXPECT_EQ(b->achse.y, 2.0f);  // not normalised
    EXPECT_EQ(b->zelle.z, 3.0f);
    a.naechst = nullptr;
    delete b;
}

TEST_F(Text3d, DroppedCellsShowTheSecondColour) {
    struct Case { vector p; int bit; } cases[] = {
        {{0.8f, 0.5f, 0.5f}, 11},      // 1 * 1 * 1 + 10
        {{1.8f, 2.5f, 3.5f}, 34},      // 2 * 3 * 4 + 10
        {{-2.2f, 0.5f, 0.5f}, 9},      // |-1 + 10|
        {{8.8f, 9.5f, 0.5f}, 99},      // 100: answered by the last bit
    };
    texture3d t = make(0, 2, 0);
    t.zufall = true;
    for (const Case& c : cases) {
        for (bool& b : t.ausfall) b = false;
        EXPECT_TRUE(same(at(t, c.p), EINS));  // 0.3 from the centre: the first colour
        t.ausfall[c.bit] = true;
        EXPECT_TRUE(same(at(t, c.p), ZWEI)) << c.bit;
    }
    // Cylinders drop out by the full turned cell, z included.
    texture3d z = make(1, 2, 0);
    z.zufall = true;
    for (bool& b : z.ausfall) b = false;
    z.ausfall[12] = true;  // 1 * 1 * 2 + 10
    EXPECT_TRUE(same(at(z, {0.8f, 0.5f, 0.5f}), EINS));
    EXPECT_TRUE(same(at(z, {0.8f, 0.5f, 1.5f}), ZWEI));
    // Huge coordinates and zero cells still pick a bit.
    texture3d n = make(0, 2, 0, vector(0, 1, 1));
    n.zufall = true;
    at(n, {1e30f, -1e30f, 3e9f});
    at(n, {0, 0, 0});
}

TEST_F(Text3d, DropOutBitsFollowTheSceneOrder) {
    srand(888);
    std::vector<bool> erwartet;
    for (int i = 0; i < 200; i++) erwartet.push_back(rand() * (1.0 / 2147483648.0) > 0.5);
    int danach = rand();
    srand(888);
    muster m(nullptr, 1, 1, true, 1, 1, 1, EINS, ZWEI);
    texture3d ohne(nullptr, 1, 0, 2, false, 1, 0, EINHEIT, Z, EINS, ZWEI);  // draws nothing
    texture3d t(nullptr, 2, 0, 2, true, 1, 0, EINHEIT, Z, EINS, ZWEI);
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(m.ausfall[i], erwartet[i]) << i;
        EXPECT_EQ(t.ausfall[i], erwartet[100 + i]) << i;
    }
    EXPECT_EQ(rand(), danach);
    // The same seed gives the same bits.
    srand(888);
    for (int i = 0; i < 100; i++) rand();
    texture3d u(nullptr, 2, 0, 2, true, 1, 0, EINHEIT, Z, EINS, ZWEI);
    for (int i = 0; i < 100; i++) EXPECT_EQ(u.ausfall[i], t.ausfall[i]);
}
