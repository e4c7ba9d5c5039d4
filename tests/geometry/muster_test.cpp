#include "geometry/muster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const color ROT(0.6f, 0.9f, 0.3f);
const color BLAU(0.1f, 0.2f, 1.0f);

// Tests here draw from the process-wide generator; they seed it themselves and leave it
// in its start state.
class Muster : public testing::Test {
protected:
    void TearDown() override { srand(1); }
};

// Colour that the pattern alone gives at (u, v): blended with weight 1 into black.
color at(const muster& m, float u, float v, vector offset = vector()) {
    color c(0, 0, 0);
    m.getmust(&c, offset, vector(u, v, 0));
    return c;
}

void expectColor(color got, color want) {
    EXPECT_FLOAT_EQ(got.r, want.r);
    EXPECT_FLOAT_EQ(got.g, want.g);
    EXPECT_FLOAT_EQ(got.b, want.b);
}

std::vector<bool> draws(int n) {
    std::vector<bool> v;
    for (int i = 0; i < n; i++) v.push_back(rand() * (1.0 / 2147483648.0) > 0.5);
    return v;
}

}  // namespace

TEST_F(Muster, ConstructorClampsColoursFillsTableAndLinks) {
    muster a(nullptr, 3, 4, false, 1, 1, 1, color(), color());
    color first;
    first.r = 2;
    first.g = -1;
    first.b = NAN;
    muster* b = new muster(&a, 44, 4, false, 0.5f, 2, 3, first, ROT);
    EXPECT_EQ(a.naechst, b);
    EXPECT_EQ(b->naechst, nullptr);
    EXPECT_EQ(b->nummer, 44);
    EXPECT_EQ(b->maxiter, 200);
    EXPECT_EQ(b->farbe1.r, 1.0f);
    EXPECT_EQ(b->farbe1.g, -1.0f);
    EXPECT_EQ(b->farbe1.b, 1.0f);
    // Entry l + 7k + 49j = (l/6 r, k/6 g, j/6 b).
    expectColor(b->tabelle[0], color(0, 0, 0));
    expectColor(b->tabelle[342], color(1, -1, 1));
    expectColor(b->tabelle[2 + 7 * 3 + 49 * 5], color(2 / 6.0f, -3 / 6.0f, 5 / 6.0f));
    a.naechst = nullptr;
    delete b;
}

TEST_F(Muster, PlainKindAndBlend) {
    muster m(nullptr, 1, 0, false, 0.25f, 1, 1, color(0, 0, 0), ROT);
    color c(1, 1, 1);
    m.getmust(&c, vector(), vector(3, 4, 0));
    expectColor(c, color(0.75f, 0.75f, 0.75f));

    // Weights above 1 drive channels below 0; only the top is clamped.
    m.mischung = 2;
    c = color(1, 1, 1);
    m.getmust(&c, vector(), vector());
    expectColor(c, color(-1, -1, -1));
    muster w(nullptr, 1, 0, false, 2, 1, 1, color(1, 1, 1), ROT);
    c = color(0.25f, 0.25f, 0.25f);
    w.getmust(&c, vector(), vector());
    expectColor(c, color(1, 1, 1));
}

TEST_F(Muster, KindAboveSixReplacesTheColour) {
    color first;
    first.r = 3;
    first.g = 0.5f;
    first.b = 0.25f;
    muster m(nullptr, 1, 7, false, 0.0f, 1, 1, first, ROT);
    color c(0.1f, 0.1f, 0.1f);
    m.getmust(&c, vector(), vector(0.5f, 0.5f, 0));
    expectColor(c, color(1, 0.5f, 0.25f));
}

TEST_F(Muster, KaroAndLineCells) {
    muster karo(nullptr, 1, 1, false, 1, 1, 1, ROT, BLAU);
    struct Case { float u, v; bool zweite; } karos[] = {
        {0.5f, 0.5f, true}, {-0.5f, 0.9f, true}, {1.5f, 0.5f, false}, {0.5f, -1.5f, false},
        {1.5f, 2.5f, true}, {-3.5f, 1.5f, true}, {65536.5f, 0.5f, true},  // low 16 bits all zero
    };
    for (const Case& c : karos) expectColor(at(karo, c.u, c.v), c.zweite ? BLAU : ROT);
    // The offset shifts the pattern; cells scale with sx and sy.
    expectColor(at(karo, 0.5f, 0.5f, vector(1, 0, 0)), ROT);
    muster gross(nullptr, 1, 1, false, 1, 4, 2, ROT, BLAU);
    expectColor(at(gross, 3.9f, 1.9f), BLAU);
    expectColor(at(gross, 4.1f, 1.9f), ROT);

    muster line(nullptr, 1, 2, false, 1, 1, 1, ROT, BLAU);
    struct { float v; bool zweite; } lines[] = {
        {0.5f, false}, {1.5f, true}, {2.5f, false}, {-0.5f, false}, {-1.5f, true}, {-2.5f, false},
    };
    for (auto& c : lines) expectColor(at(line, 7.3f, c.v), c.zweite ? BLAU : ROT);
}

TEST_F(Muster, ElipsDiscsAndTheirStrictEdge) {
    muster m(nullptr, 1, 3, false, 1, 1, 1, ROT, BLAU);
    expectColor(at(m, 0.5f, 0.5f), BLAU);
    expectColor(at(m, 0.0f, 0.0f), ROT);
    expectColor(at(m, 2.05f, -3.5f), ROT);   // 0.45 from the centre
    expectColor(at(m, -2.8f, 7.5f), BLAU);   // 0.3 from the centre
    // 0.1 rounds to a distance of exactly 0.4 in single precision: still inside.
    expectColor(at(m, 0.1f, 0.5f), BLAU);
    expectColor(at(m, 0.09f, 0.5f), ROT);
    muster breit(nullptr, 1, 3, false, 1, 2, 1, ROT, BLAU);
    expectColor(at(breit, 0.2f, 0.5f), BLAU);  // u = 0.1
    expectColor(at(breit, 0.1f, 0.5f), ROT);   // u = 0.05
}

TEST_F(Muster, FractalTiles) {
    muster apfel(nullptr, 1, 4, false, 1, 1, 1, ROT, BLAU);
    // c = -0.5 - 0.05i lies in the set: entry 1.
    expectColor(at(apfel, 0.5f, 0.5f), apfel.tabelle[1]);
    expectColor(at(apfel, -0.5f, -1.5f), apfel.tabelle[1]);
    expectColor(apfel.tabelle[1], color(0.1f, 0, 0));
    // c = 0.65 - 1.2i reaches |z|^2 >= 10 after 3 steps: entry 198 = 2 + 49 * 4.
    expectColor(at(apfel, 0, 0), apfel.tabelle[198]);
    expectColor(apfel.tabelle[198], color(2 / 6.0f * 0.6f, 0, 4 / 6.0f * 0.3f));
    EXPECT_EQ(apfel.apfeli(0.65f, -1.2f, 200), 198);
    EXPECT_EQ(apfel.apfeli(0.0f, 0.0f, 0), 1);
    EXPECT_EQ(apfel.apfeli(0.0f, 0.0f, 200), 1);
    EXPECT_EQ(apfel.apfeli(5.0f, 0.0f, 200), 200);  // escapes after the first step

    muster julia(nullptr, 1, 5, false, 1, 1, 1, ROT, BLAU);
    // z0 = 0.66 + 0.2i: z3 is the first with |z|^2 >= 4, giving 197 = 1 + 49 * 4.
    expectColor(at(julia, 0, 0), julia.tabelle[197]);
    EXPECT_EQ(julia.juliai(0.66f, 0.2f, 200), 197);
    EXPECT_EQ(julia.juliai(0.38f, 0.48f, 200), 187);
    expectColor(at(julia, 0.5f, 0.5f), julia.tabelle[187]);
    EXPECT_EQ(julia.juliai(3.0f, 0.0f, 200), 200);  // the start point is already out
    EXPECT_EQ(julia.juliai(0.0f, 0.0f, 0), 1);
}

TEST_F(Muster, CloudsDrawOneNumberPerEvaluation) {
    muster m(nullptr, 1, 6, false, 1, 1, 1, ROT, BLAU);
    srand(7);
    std::vector<int> r;
    for (int i = 0; i < 40; i++) r.push_back(rand());
    srand(7);
    int hell = 0, dunkel = 0;
    for (int i = 0; i < 40; i++) {
        // a = 0, b = -0.2: inside the disc, bright where the draw exceeds 0.2.
        color c = at(m, 0.5f, 0.3f);
        float w = static_cast<float>(r[i] * (1.0 / 2147483648.0) - 0.5);
        float b = std::fabs(0.3f) - 0.5f;
        if (w + b > 0) {
            expectColor(c, BLAU);
            hell++;
        } else {
            expectColor(c, 0.7f * BLAU);
            dunkel++;
        }
    }
    EXPECT_GT(hell, 0);
    EXPECT_GT(dunkel, 0);
    // Outside the disc the colour is farbe1, and the draw is still made.
    srand(7);
    expectColor(at(m, 0.0f, 0.0f), ROT);
    EXPECT_EQ(rand(), r[1]);
}

TEST_F(Muster, DropOutBitsComeFromTheGeneratorInOrder) {
    srand(888);
    auto erwartet = draws(300);
    srand(888);
    muster a(nullptr, 1, 1, true, 1, 1, 1, ROT, BLAU);
    muster ohne(nullptr, 2, 1, false, 1, 1, 1, ROT, BLAU);  // draws nothing
    muster b(nullptr, 3, 1, true, 1, 1, 1, ROT, BLAU);
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(a.ausfall[i], erwartet[i]) << i;
        EXPECT_EQ(b.ausfall[i], erwartet[100 + i]) << i;
    }
    srand(888);
    for (int i = 0; i < 200; i++) rand();
    int next = rand();
    srand(888);
    muster c(nullptr, 1, 1, true, 1, 1, 1, ROT, BLAU);
    muster d(nullptr, 1, 1, true, 1, 1, 1, ROT, BLAU);
    EXPECT_EQ(rand(), next);
}

TEST_F(Muster, DropOutIndices) {
    struct Case { float a, b; int bit; } cases[] = {
        {0.5f, 0.5f, 51},        // 1 * 1 + 50
        {1.0f, 1.0f, 54},
        {1.0f, 65535.0f, 50},    // 2 * 65536 + 50 keeps its low 16 bits
        {-60.5f, 0.5f, 9},       // |-59 + 50|
        {300.5f, 300.5f, 25},    // 90651 -> 25115 -> 2511 -> 251 -> 25
        {4.5f, 9.5f, 99},        // 100: the reduction stops at 100, answered by the last bit
        {24.5f, 37.5f, 99},      // 1000 -> 100
    };
    muster m(nullptr, 1, 1, false, 1, 1, 1, ROT, BLAU);
    for (const Case& c : cases) {
        for (int i = 0; i < 100; i++) m.ausfall[i] = i == c.bit;
        EXPECT_TRUE(m.ausfrand(c.a, c.b)) << c.a << "," << c.b;
        m.ausfall[c.bit] = false;
        EXPECT_FALSE(m.ausfrand(c.a, c.b));
    }
    // Coordinates beyond the integer range still pick a bit.
    for (float big : {3e9f, -3e9f, INFINITY, NAN}) m.ausfrand(big, big);
}

TEST_F(Muster, DroppedCellsShowTheFirstColour) {
    // Each kind's hand-worked cell: its drop-out pair and the bit that pair selects.
    struct Case { unsigned short art; float u, v; int bit; } cases[] = {
        {1, 0.5f, 0.5f, 51},     // karo (I, J) = (0, 0)
        {2, 0.5f, 1.5f, 54},     // line (1, K) with K = 1
        {2, 0.5f, -1.5f, 50},    // K = 65535
        {3, 0.5f, 0.5f, 51},     // elips (u, v)
        {4, -0.5f, -0.5f, 51},   // apfel (|u|, |v|)
        {5, 1.5f, 0.5f, 52},     // julia
        {6, 0.5f, 0.5f, 51},     // wolk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.art);
        muster m(nullptr, 1, c.art, false, 1, 1, 1, ROT, BLAU);
        m.zufall = true;
        for (bool& b : m.ausfall) b = true;
        m.ausfall[c.bit] = false;
        color kept = at(m, c.u, c.v);
        EXPECT_FALSE(kept.r == ROT.r && kept.g == ROT.g && kept.b == ROT.b);
        m.ausfall[c.bit] = true;
        srand(3);
        int first = rand();
        srand(3);
        expectColor(at(m, c.u, c.v), ROT);
        EXPECT_EQ(rand(), first);  // a dropped cloud cell draws nothing
    }
    muster plain(nullptr, 1, 0, false, 1, 1, 1, ROT, BLAU);
    plain.zufall = true;
    for (bool& b : plain.ausfall) b = true;
    expectColor(at(plain, 0.5f, 0.5f), ROT);
}
