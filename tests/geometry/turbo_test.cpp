#include "geometry/turbo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

// Lattice hashes along x, y, z for the coordinates 0 to 3 (trunc(f * frac(0.6180339 * n))).
static const int HX[4] = {0, 106, 40, 147};
static const int HY[4] = {0, 162, 62, 224};
static const int HZ[4] = {0, 208, 79, 287};

class Turbo : public ::testing::Test {
protected:
    // The value at a lattice point is the table entry of its hash sum.
    float at(int i, int j, int k) const { return t.tabelle[(HX[i] + HY[j] + HZ[k]) & 511]; }
    turbo t;
};

TEST_F(Turbo, TableIsSeed888WithFiveHundredTwelveDraws) {
    srand(888);
    for (int j = 0; j < 512; j++) {
        float e = static_cast<float>(rand() / 2147483648.0 - 0.5);
        ASSERT_EQ(t.tabelle[j], e) << j;
        ASSERT_GE(t.tabelle[j], -0.5f);
        ASSERT_LT(t.tabelle[j], 0.5f);
    }
    int next = rand();
    // A later construction leaves the generator at the same place and builds the same table.
    turbo u;
    EXPECT_EQ(rand(), next);
    for (int j = 0; j < 512; j++) ASSERT_EQ(u.tabelle[j], t.tabelle[j]);
}

TEST_F(Turbo, LatticePointsAnswerTableEntries) {
    EXPECT_EQ(t.noise_1(vector(0, 0, 0)), t.tabelle[0]);
    EXPECT_EQ(t.noise_1(vector(1, 0, 0)), t.tabelle[106]);
    EXPECT_EQ(t.noise_1(vector(1, 1, 1)), t.tabelle[476]);
    EXPECT_EQ(t.noise_1(vector(3, 3, 3)), t.tabelle[(147 + 224 + 287) & 511]);
    EXPECT_EQ(t.noise_1(vector(2, 3, 1)), at(2, 3, 1));
}

TEST_F(Turbo, MirrorSymmetry) {
    vector p(1.3f, 2.7f, 0.4f);
    float n = t.noise_1(p);
    EXPECT_EQ(t.noise_1(vector(-p.x, p.y, p.z)), n);
    EXPECT_EQ(t.noise_1(vector(p.x, -p.y, p.z)), n);
    EXPECT_EQ(t.noise_1(vector(p.x, p.y, -p.z)), n);
}

TEST_F(Turbo, EaseCurveBetweenLatticePoints) {
    // Fraction 0.25: weight 2*0.25^2 = 0.125; 0.5 on the first branch: 0.5; 0.75: 1-2*0.25^2.
    float a = at(0, 0, 0), b = at(1, 0, 0);
    EXPECT_NEAR(t.noise_1(vector(0.25f, 0, 0)), a * 0.875f + b * 0.125f, 1e-7);
    EXPECT_NEAR(t.noise_1(vector(0.5f, 0, 0)), a * 0.5f + b * 0.5f, 1e-7);
    EXPECT_NEAR(t.noise_1(vector(0.75f, 0, 0)), a * 0.125f + b * 0.875f, 1e-7);
    // Trilinear: the centre of the cell weighs its eight corners alike.
    float s = 0;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            for (int k = 0; k < 2; k++) s += at(i, j, k);
    EXPECT_NEAR(t.noise_1(vector(0.5f, 0.5f, 0.5f)), s / 8, 1e-6);
}

TEST_F(Turbo, NoOctavesGiveNothing) {
    t.oktaven = 0;
    EXPECT_EQ(t.getgturbo(vector(1.5f, 2, 3)), 0);
    vector v = t.getturbo(vector(1.5f, 2, 3));
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.z, 0);
}

TEST_F(Turbo, OctaveSums) {
    t.oktaven = 2;
    // At (1,0,0) the octaves read the lattice points (1,0,0) and (2,0,0).
    EXPECT_FLOAT_EQ(t.getgturbo(vector(1, 0, 0)), std::fabs(at(1, 0, 0) + at(2, 0, 0) / 2));
    // Three shifted noise values: (1,0,0), (174,263,337), (437,600,510), and their doubles.
    vector v = t.getturbo(vector(1, 0, 0));
    auto lat = [&](vector p) {  // lattice point value straight from the hash formula
        auto h = [](double n, int f) {
            double x = 0.6180339 * n;
            return static_cast<int>(f * (x - std::trunc(x)));
        };
        return t.tabelle[(h(p.x, 173) + h(p.y, 263) + h(p.z, 337)) & 511];
    };
    EXPECT_FLOAT_EQ(v.x, at(1, 0, 0) + at(2, 0, 0) / 2);
    EXPECT_FLOAT_EQ(v.y, lat(vector(174, 263, 337)) + lat(vector(175, 263, 337)) / 2);
    EXPECT_FLOAT_EQ(v.z, lat(vector(437, 600, 510)) + lat(vector(438, 600, 510)) / 2);
    // Everything stays below 1.
    t.oktaven = 12;
    for (float x = 0; x < 5; x += 0.37f) EXPECT_LT(t.getgturbo(vector(x, 2 * x, 0.5f)), 1.0f);
}

TEST_F(Turbo, GradientByFiniteDifference) {
    // At the origin a step of 0.1 has ease weight 2*0.01 = 0.02: (b - a) * 0.02 * 10.
    vector d;
    t.dnoise_3(vector(0, 0, 0), &d);
    EXPECT_NEAR(d.x, (at(1, 0, 0) - at(0, 0, 0)) * 0.2f, 1e-6);
    EXPECT_NEAR(d.y, (at(0, 1, 0) - at(0, 0, 0)) * 0.2f, 1e-6);
    EXPECT_NEAR(d.z, (at(0, 0, 1) - at(0, 0, 0)) * 0.2f, 1e-6);
    t.oktaven = 1;
    t.gradient = true;
    vector v = t.getturbo(vector(0, 0, 0));
    EXPECT_EQ(v.x, d.x);
    EXPECT_EQ(v.z, d.z);
}

TEST_F(Turbo, HugeAndNonFiniteCoordinatesStayBounded) {
    t.oktaven = 200;
    float g = t.getgturbo(vector(3e9f, 1e30f, 7));
    EXPECT_LT(g, 1.0f);
    vector v = t.getturbo(vector(3e9f, 1e30f, 7));
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}
