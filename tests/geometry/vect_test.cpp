#include "geometry/vect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

bool sameBits(vector a, vector b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectVec(vector got, vector want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// |P(t)| relative to the size of its terms, coefficients highest power first, in double.
double residual(const std::vector<float>& c, double t) {
    double v = 0, scale = 0;
    for (float k : c) {
        v = v * t + k;
        scale = scale * std::fabs(t) + std::fabs(k);
    }
    return std::fabs(v) / (scale > 1 ? scale : 1);
}

void expectRoots(const std::vector<float>& coeffs, int n, const float* y, const std::vector<float>& want,
                 float tol = 1e-5f) {
    ASSERT_EQ(n, static_cast<int>(want.size()));
    for (int i = 0; i < n; i++) {
        EXPECT_FALSE(std::isnan(y[i])) << "root " << i;
        EXPECT_LT(residual(coeffs, y[i]), 1e-5) << "root " << i << " = " << y[i];
        EXPECT_NEAR(y[i], want[i], tol) << "root " << i;
    }
}

}  // namespace

// ---------------------------------------------------------------- value types

TEST(Vect, LengthAndUnit) {
    EXPECT_EQ(abs(vector(0, 0, 0)), 0.0f);
    EXPECT_EQ(abs(vector(3, 4, 12)), 13.0f);
    EXPECT_EQ(abs(color(0.0f, 0.6f, 0.8f)), 1.0f);

    vector u = unit(vector(0, 0, 2));
    EXPECT_TRUE(sameBits(u, vector(0, 0, 1)));
    // v times the float reciprocal of the length, not v divided by it.
    u = unit(vector(3, 0, 4));
    float inv = 1.0f / 5.0f;
    EXPECT_EQ(u.x, 3.0f * inv);
    EXPECT_EQ(u.z, 4.0f * inv);
    EXPECT_TRUE(sameBits(unit(vector(1e-9f, 0, 0)), vector(0, 0, 0)));
    EXPECT_TRUE(sameBits(unit(vector(0, 0, 0)), vector(0, 0, 0)));
}

TEST(Vect, ColorConstructorClampsFromAboveOnly) {
    struct Case { float in, want; } cases[] = {
        {1.5f, 1.0f}, {kNaN, 1.0f}, {kInf, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f},
        {-0.2f, -0.2f}, {-kInf, -kInf}, {0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        color col(c.in, c.in, c.in);
        EXPECT_EQ(col.r, c.want) << c.in;
        EXPECT_EQ(col.g, c.want) << c.in;
        EXPECT_EQ(col.b, c.want) << c.in;
    }
    color mixed(1.5f, 0.5f, kNaN);
    EXPECT_EQ(mixed.r, 1.0f);
    EXPECT_EQ(mixed.g, 0.5f);
    EXPECT_EQ(mixed.b, 1.0f);
    // Products and plain assignment are not clamped.
    color big;
    big.r = 3.0f;
    EXPECT_EQ((big * color(1.0f, 1.0f, 1.0f)).r, 3.0f);
}

TEST(Vect, CbyteTruncatesAndKeepsLowByte) {
    struct Case { float in; int want; } cases[] = {
        {1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {0.999f, 254},  // 254.745 truncated
        {-0.2f, 205},                                        // -51 -> 0xcd
        {-0.001f, 0},                                        // -0.255 truncates to 0
        {2.0f, 254},                                         // 510 -> 0x1fe
        {4.0f, 252},                                         // 1020 -> 0x3fc
        {kNaN, 0}, {kInf, 0},                                // outside the integer range
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colorbyte(c.in), c.want) << c.in;
        color col;
        col.r = c.in;
        col.g = 0.5f;
        cbyte b(col);
        EXPECT_EQ(b.r, c.want) << c.in;
        EXPECT_EQ(b.g, 127);
        EXPECT_EQ(b.b, 0);
    }
}

// ---------------------------------------------------------------- scalar helpers

TEST(Vect, ScalarHelpers) {
    struct F2w { float in; int want; } f2ws[] = {
        {2.5f, 3}, {-0.7f, 0}, {-1.6f, -1}, {0.4f, 0}, {1.49f, 1},
        {0.49999997f, 0},  // x + 0.5 is just below 1; a float sum would round to 1
        {3e9f, INT_MAX}, {-3e9f, INT_MIN},
    };
    for (const F2w& c : f2ws) EXPECT_EQ(f2w(c.in), c.want) << c.in;

    EXPECT_EQ(fsign(0.0f), 1.0f);
    EXPECT_EQ(fsign(-0.0f), 1.0f);
    EXPECT_EQ(fsign(-2.0f), -1.0f);
    EXPECT_EQ(fsign(3.0f), 1.0f);

    EXPECT_EQ(abs_int(-5), 5);
    EXPECT_EQ(abs_int(7), 7);
    EXPECT_EQ(abs_int(INT_MIN), INT_MIN);

    EXPECT_TRUE(feq(1, 1.5f, 0.5f));  // both bounds inclusive
    EXPECT_TRUE(feq(1, 0.5f, 0.5f));
    EXPECT_FALSE(feq(1, 1.6f, 0.5f));
    EXPECT_FALSE(feq(1, 0.4f, 0.5f));
}

TEST(Vect, Damping) {
    struct Case { float a, b, c, want; } cases[] = {
        {0, 2, 1, 1}, {0, 2, 0, 0}, {0, 2, 2, 0}, {0, 2, 3, 9},  // grows again beyond the interval
        {0, 2, 0.5f, 0.5625f}, {2, 0, 1, 1},                     // reversed interval
        {0, 0.001f, 5, 1}, {3, 3, -7, 1},                        // interval too short: weight 1
    };
    for (const Case& c : cases) EXPECT_EQ(damping(c.a, c.b, c.c), c.want) << c.a << " " << c.b << " " << c.c;
}

// ---------------------------------------------------------------- quadratic solver

TEST(Vect, SolveQuad) {
    struct Case { float a, b, c; int n; float x1, x2; } cases[] = {
        {0, 0, 5, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 2, 4, 1, -2, 0},
        {1e-9f, 1, 1, 1, -1, 0},    // a below 1e-8: linear
        {1e-9f, 1e-9f, 1, 0, 0, 0}, // b below 1e-8 as well
        {1, -2, 1, 1, 1, 0},
        {1, 0, 1, 0, 0, 0},
        {1, 0, -4, 2, 2, -2},       // x1 takes +sqrt: the larger root for a > 0
        {-1, 0, 4, 2, -2, 2},       // ... and the smaller one for a < 0
        {2, -10, 12, 2, 3, 2},
        {1, 0, 1.25e-9f, 1, 0, 0},  // discriminant -5e-9: still a double root
        {1, 0, -1.25e-9f, 1, 0, 0}, // +5e-9
        {1, 0, 3e-9f, 0, 0, 0},     // -1.2e-8: none
        {1e-4f, 0, -1e-5f, 1, 0, 0},// absolute tolerance, no scaling: roots +-0.316 count as one
    };
    for (const Case& c : cases) {
        float x1 = 77, x2 = 77;
        int n = solve_quad(c.a, c.b, c.c, &x1, &x2);
        ASSERT_EQ(n, c.n) << c.a << " " << c.b << " " << c.c;
        if (n >= 1) EXPECT_EQ(x1, c.x1) << c.a << " " << c.b << " " << c.c;
        else EXPECT_EQ(x1, 77);
        if (n == 2) {
            EXPECT_EQ(x2, c.x2);
            EXPECT_LT(residual({c.a, c.b, c.c}, x1), 1e-6);
            EXPECT_LT(residual({c.a, c.b, c.c}, x2), 1e-6);
        } else {
            EXPECT_EQ(x2, 77);
        }
    }
}

TEST(Vect, SolveQuadRootsSatisfyTheEquation) {
    float x1, x2;
    ASSERT_EQ(solve_quad(3, 7, -11, &x1, &x2), 2);
    EXPECT_GT(x1, x2);
    EXPECT_LT(residual({3, 7, -11}, x1), 1e-7);
    EXPECT_LT(residual({3, 7, -11}, x2), 1e-7);
    ASSERT_EQ(solve_quad(-3, -7, 11, &x1, &x2), 2);
    EXPECT_LT(x1, x2);

    // b = 1 + 1000 * 2^-23, 4ac = 1 + 2000 * 2^-23: the exact discriminant is 1e6 * 2^-46 =
    // 1.42e-8, two roots; in float b * b rounds onto 4ac and d would vanish.
    float b = 1.0f + std::ldexp(1000.0f, -23), c = 0.25f + std::ldexp(1000.0f, -24);
    ASSERT_EQ(solve_quad(1, b, c, &x1, &x2), 2);
    EXPECT_GT(x1, x2);
    EXPECT_NEAR(x1 - x2, std::ldexp(1000.0, -23), 1e-6);
    EXPECT_LT(residual({1, b, c}, x1), 1e-7);
    EXPECT_LT(residual({1, b, c}, x2), 1e-7);
}

// ---------------------------------------------------------------- point tests

TEST(Vect, TestGleich) {
    vector o(1, 2, 3);
    EXPECT_TRUE(test_gleich(o, o));
    EXPECT_FALSE(test_gleich(o, o + vector(4e-6f, 4e-6f, 4e-6f)));  // sum 1.2e-5
    EXPECT_TRUE(test_gleich(o, o + vector(3e-6f, -3e-6f, 3e-6f)));  // sum 9e-6
    EXPECT_FALSE(test_gleich(o, o + vector(0, 0, 2e-5f)));
}

TEST(Vect, Testebene) {
    vector A(0, 0, 0), B(1, 0, 0), C(0, 1, 0);
    struct Case { vector a, b, c, d; bool want; const char* what; } cases[] = {
        {A, B, C, vector(1, 1, 0), true, "square"},
        {A, B, C, vector(3, -2, 0), true, "any fourth point of the plane"},
        {A, B, C, vector(0, 0, 0.0009f), true, "volume 0.0009"},
        {A, B, C, vector(0, 0, 0.0011f), false, "volume 0.0011"},
        {A, B, C, vector(0, 0, 1), false, "tetrahedron"},
        {A, B, B, vector(1, 1, 0), false, "B = C, coplanar"},
        {A, B, C, A + vector(3e-6f, 0, 0), false, "D equal to A"},
        // Absolute volume: a big triangle fails for an offset a small one passes.
        {A, vector(100, 0, 0), vector(0, 100, 0), vector(0, 0, 1e-6f), false, "large"},
        {A, vector(0.01f, 0, 0), vector(0, 0.01f, 0), vector(0, 0, 1), true, "small"},
    };
    for (const Case& c : cases) EXPECT_EQ(testebene(c.a, c.b, c.c, c.d), c.want) << c.what;
}

TEST(Vect, PlaneAndLineDistances) {
    vector C(0, 0, 0), D(1, 0, 0), A(0, 1, 0);
    EXPECT_EQ(abs_punkt_ebene(A, vector(0, 0, 2), C, D), 2.0f);
    EXPECT_EQ(abs_punkt_ebene(A, vector(5, 7, -2), C, D), -2.0f);
    vector r = absgeradepunkt(vector(1, 1, 0), vector(1, 0, 0), vector(5, 4, 3));
    EXPECT_TRUE(sameBits(r, vector(0, 3, 3)));
}

// ---------------------------------------------------------------- rotations

TEST(Vect, RotationVNExactCases) {
    struct Case { vector n, v, want; const char* what; } cases[] = {
        {vector(0, 0, 5), vector(1, 2, 3), vector(1, 2, 3), "z axis: unchanged"},
        {vector(2, 0, 0), vector(1, 2, 3), vector(3, 2, -1), "+x"},
        {vector(-1, 0, 0), vector(1, 2, 3), vector(-3, 2, 1), "-x"},
        {vector(0, 0, 0), vector(1, 2, 3), vector(3, 2, -1), "zero: as +x"},
        {vector(0, 3, 0), vector(1, 2, 3), vector(1, 3, -2), "+y"},
        {vector(0, 0, -2), vector(1, 2, 3), vector(1, -2, -3), "-z"},
    };
    for (const Case& c : cases) {
        vector v = c.v;
        rotationVN(&v, c.n);
        EXPECT_EQ(v.x, c.want.x) << c.what;
        EXPECT_EQ(v.y, c.want.y) << c.what;
        EXPECT_EQ(v.z, c.want.z) << c.what;
        // rotationVZ is the inverse.
        rotationVZ(&v, c.n);
        EXPECT_EQ(v.x, c.v.x) << c.what;
        EXPECT_EQ(v.y, c.v.y) << c.what;
        EXPECT_EQ(v.z, c.v.z) << c.what;
    }
    vector v(1, 2, 3);
    rotationVZ(&v, vector(2, 0, 0));
    EXPECT_TRUE(sameBits(v, vector(-3, 2, 1)));
}

// A quarter turn about each axis is exact; the set of turns gives rotation's bits for any
// angles, zeros (skipped turns) and about any centre, and its undoing brings the point back.
// The turns about x, then y, then z by the angles w about c, each worked out in float from the
// double sine and cosine, as stated plainly: the reference the kept turns must give to the bit.
static void gedreht(vector* p, vector c, vector w) {
    const float a[3] = {w.x, w.y, w.z};
    for (int k = 0; k < 3; k++) {
        if (a[k] == 0) continue;
        const float s = static_cast<float>(std::sin(static_cast<double>(a[k])));
        const float co = static_cast<float>(std::cos(static_cast<double>(a[k])));
        const vector d = *p - c;
        if (k == 0) {
            p->y = c.y + co * d.y - s * d.z;
            p->z = c.z + s * d.y + co * d.z;
            p->x = c.x + d.x;
        } else if (k == 1) {
            p->x = c.x + co * d.x + s * d.z;
            p->z = c.z - s * d.x + co * d.z;
            p->y = c.y + d.y;
        } else {
            p->x = c.x + co * d.x - s * d.y;
            p->y = c.y + s * d.x + co * d.y;
            p->z = c.z + d.z;
        }
    }
}

TEST(Vect, RotationSetTurnsAsRotationAndUndoesIt) {
    struct Case { vector w, p, want; const char* what; } viertel[] = {
        {vector(float(M_PI / 2), 0, 0), vector(1, 2, 3), vector(1, -3, 2), "x: y onto z"},
        {vector(0, float(M_PI / 2), 0), vector(1, 2, 3), vector(3, 2, -1), "y: z onto x"},
        {vector(0, 0, float(M_PI / 2)), vector(1, 2, 3), vector(-2, 1, 3), "z: x onto y"},
    };
    for (const Case& c : viertel) {
        vector v = c.p;
        drehsatz(c.w).dreh(&v, vector(0, 0, 0));
        expectVec(v, c.want, 1e-6f, c.what);
    }
    const vector winkel[] = {vector(0, 0, 0), vector(0.3f, 0, 0), vector(0, -1.1f, 2.5f),
                             vector(0.7f, 1.9f, -0.4f), vector(3.0f, 0, -2.2f)};
    const vector punkte[] = {vector(1, 2, 3), vector(-4.5f, 0.25f, 1e3f)};
    for (vector w : winkel)
        for (vector c : {vector(0, 0, 0), vector(2, -1, 0.5f)})
            for (vector p : punkte) {
                vector a = p, b = p;
                gedreht(&a, c, w);
                drehsatz(w).dreh(&b, c);
                EXPECT_TRUE(sameBits(a, b));
                vector r = p;
                rotation(&r, c, w);
                EXPECT_TRUE(sameBits(a, r));
                drehsatz::zurueck(w).dreh(&b, c);
                expectVec(b, p, 1e-3f, "undone");
            }
}

TEST(Vect, RotationVNCarriesZOntoDirection) {
    const vector dirs[] = {vector(1, 2, 2), vector(-3, 0.5f, -1), vector(0.1f, -4, 0.2f), vector(1e-13f, 0, -1)};
    for (vector n : dirs) {
        vector z(0, 0, 1), x(1, 0, 0), y(0, 1, 0);
        rotationVN(&z, n);
        rotationVN(&x, n);
        rotationVN(&y, n);
        expectVec(z, unit(n), 1e-6f, "z onto n");
        // A proper rotation: images stay orthonormal and right-handed.
        EXPECT_NEAR(dot(x, y), 0, 1e-6);
        EXPECT_NEAR(abs(x), 1, 1e-6);
        expectVec(cross(x, y), z, 1e-6f, "right-handed");

        vector m = n;
        rotationVZ(&m, n);
        expectVec(m, vector(0, 0, abs(n)), 1e-5f, "n onto z");
        vector w(0.3f, -1.7f, 2.2f);
        rotationVN(&w, n);
        rotationVZ(&w, n);
        expectVec(w, vector(0.3f, -1.7f, 2.2f), 1e-6f, "round trip");
    }
}

TEST(Vect, RotationAboutCentre) {
    const vector pts[] = {vector(1.1f, -2.3f, 7.7f), vector(-0.0f, 0, kNaN), vector(1e30f, -1e-30f, 3)};
    for (vector q : pts) {
        vector r = q;
        rotation(&r, vector(5, 6, 7), vector(0, 0, 0));
        EXPECT_TRUE(sameBits(r, q)) << "zero angles leave the point bit for bit";
    }

    const float h = 1.5707963267948966f;
    struct Case { vector p, c, w, want; const char* what; } cases[] = {
        {vector(1, 0, 0), vector(0, 0, 0), vector(0, 0, h), vector(0, 1, 0), "z quarter turn"},
        {vector(0, 1, 0), vector(0, 0, 0), vector(h, 0, 0), vector(0, 0, 1), "x quarter turn"},
        {vector(0, 0, 1), vector(0, 0, 0), vector(0, h, 0), vector(1, 0, 0), "y quarter turn"},
        // x first, then y: the other order would give (0, 1, 0).
        {vector(1, 0, 0), vector(0, 0, 0), vector(h, h, 0), vector(0, 0, -1), "x then y"},
        {vector(0, 0, 1), vector(0, 0, 0), vector(0, h, h), vector(0, 1, 0), "y then z"},
        {vector(2, 1, 0), vector(1, 1, 0), vector(0, 0, h), vector(1, 2, 0), "about a centre"},
        {vector(3, 5, 9), vector(3, 5, 9), vector(0.4f, 1.1f, -2), vector(3, 5, 9), "centre itself"},
    };
    for (const Case& c : cases) {
        vector r = c.p;
        rotation(&r, c.c, c.w);
        expectVec(r, c.want, 1e-6f, c.what);
    }

    // Sine and cosine are taken in double and rounded to float.
    vector r(1, 0, 0);
    rotation(&r, vector(0, 0, 0), vector(0, 0, 0.5f));
    EXPECT_EQ(r.x, static_cast<float>(std::cos(0.5)));
    EXPECT_EQ(r.y, static_cast<float>(std::sin(0.5)));
    EXPECT_EQ(r.z, 0.0f);
}

// ---------------------------------------------------------------- closed-form solvers

TEST(Solver, Polyeval) {
    float c[] = {1, -3, 1};  // x^2 - 3x + 1
    EXPECT_EQ(polyeval(2, 2, c), -1.0L);
    EXPECT_EQ(polyeval(5, 0, c), 1.0L);
    // Extended precision: (1+e)^2 - 2(1+e) - 1 = -2 + e^2 with e = 2^-23 keeps the e^2.
    float d[] = {-1, -2, 1};
    float x = 1.0f + std::ldexp(1.0f, -23);
    EXPECT_EQ(polyeval(x, 2, d), -2.0L + std::ldexp(1.0L, -46));
}

TEST(Solver, SolveQuadratic) {
    struct Case { std::vector<float> x, want; } cases[] = {
        {{0, 0, 5}, {}},
        {{0, 0, 0}, {}},
        {{0, 2, -4}, {2}},
        {{1, -2, 1}, {1}},
        {{1, 0, -4}, {2, -2}},
        {{-1, 0, 4}, {-2, 2}},
        {{1, 0, 1}, {}},
        {{2, -2, -24}, {4, -3}},
        {{1, 0, -1e-10f}, {1e-5f, -1e-5f}},  // d = 4e-10: far above the 1e-20 of this solver
    };
    for (const Case& c : cases) {
        float x[3] = {c.x[0], c.x[1], c.x[2]}, y[2] = {77, 77};
        int n = solve_quadratic(x, y);
        SCOPED_TRACE(testing::Message() << c.x[0] << " " << c.x[1] << " " << c.x[2]);
        expectRoots(c.x, n, y, c.want, 1e-6f);
        for (int i = n; i < 2; i++) EXPECT_EQ(y[i], 77);
    }
    // Only an exact 0 makes it linear: with a = 1e-9, d rounds to 1 and the float formula
    // cancels to the roots 0 and -1e9.
    float x[3] = {1e-9f, 1, 1}, y[2];
    ASSERT_EQ(solve_quadratic(x, y), 2);
    EXPECT_EQ(y[0], 0.0f);
    EXPECT_EQ(y[1], -1.0f / 1e-9f);
}

TEST(Solver, SolveCubic) {
    struct Case { std::vector<float> x, want; const char* what; } cases[] = {
        {{1, -6, 11, -6}, {1, 3, 2}, "three roots in the order of the formula"},
        {{2, -12, 22, -12}, {1, 3, 2}, "normalised first"},
        {{1, 0, 0, -8}, {2}, "one real root, R < 0"},
        {{1, 0, 0, 8}, {-2}, "one real root, R >= 0"},
        {{1, 1, 1, 1}, {-1}, "(t + 1)(t^2 + 1)"},
        {{0, 1, -3, 2}, {2, 1}, "leading 0: quadratic"},
        {{1, -3, 0, 4}, {-1, 2, 2}, "double root"},
        {{1, -3, 3, -1}, {1, 1, 1}, "triple root: 0/0 answers -w"},
        {{1, -15, 75, -125}, {5, 5, 5}, "triple root 5"},
        {{1, 0, 0, 0}, {0, 0, 0}, "triple root 0"},
        {{1, 2.27999997f, 1.73280001f, 0.43897599f}, {-0.76f, -0.76f, -0.76f}, "triple root in rounding"},
        // Q^3 is 0 and R^2 underflows to 0 while R is 1e-24: the quotient is infinite and is
        // clamped; the answer 0 is within 1.3e-8 of the real root.
        {{1, 0, 0, 2e-24f}, {0, 0, 0}, "quotient out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float x[4] = {c.x[0], c.x[1], c.x[2], c.x[3]}, y[3] = {77, 77, 77};
        int n = solve_cubic(x, y);
        // A double root is only found to about the square root of the float precision.
        expectRoots(c.x, n, y, c.want, 5e-3f);
        for (int i = n; i < 3; i++) EXPECT_EQ(y[i], 77);
    }
}

TEST(Solver, DifficultCoeffs) {
    struct Case { std::vector<float> in, out; int zeroed; } cases[] = {
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 0},
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0},
        {{1, 1e-13f, -5, 0, 4}, {1, 0, -5, 0, 4}, 1},
        {{-3e12f, 1, -2.9f, 0, 1e-20f}, {-3e12f, 0, 0, 0, 0}, 1},  // 3e12 / 2.9 > 1e12
        {{2e12f, 1, 2, 3, 4}, {2e12f, 0, 2, 3, 4}, 1},
        {{1e12f, 1, 1, 1, 1}, {1e12f, 1, 1, 1, 1}, 0},              // exactly 1e12 is kept
    };
    for (const Case& c : cases) {
        std::vector<float> x = c.in;
        EXPECT_EQ(difficult_coeffs(4, x.data()), c.zeroed);
        EXPECT_EQ(x, c.out);
    }
}

TEST(Solver, SolveQuartic) {
    struct Case { std::vector<float> x, want; const char* what; } cases[] = {
        {{1, 0, 0, 0, 1}, {}, "no real root"},
        {{1, -10, 35, -50, 24}, {1, 4, 3, 2}, "D1 pair, then D2 pair"},
        {{2, -20, 70, -100, 48}, {1, 4, 3, 2}, "normalised first"},
        {{1, -1, -7, 1, 6}, {-1, 1, 3, -2}, "roots of both signs"},
        {{1, -4, 4, -4, 3}, {3, 1}, "two real roots"},
        {{1, 0, -2, 0, 1}, {-1, 1, 1, -1}, "double roots from both branches"},
        {{1, -4, 6, -4, 0}, {2}, "last coefficient 0: cubic, root 0 not reported"},
        {{0, 1, -6, 11, -6}, {1, 3, 2}, "leading 0: cubic"},
        // Roots that pair off symmetrically (q = 0) put u2 a few ulp off 0: a torus cut along its
        // ring plane. With an absolute bound the first lost all roots, the second got them 0.6 off.
        {{1, 20, 141.5f, 415, 426.5625f}, {-7.5f, -2.5f, -3.5f, -6.5f}, "symmetric pairs, u2 just below 0"},
        {{1, 30.854572f, 357.501f, 1843.5607f, 3566.0625f}, {-9.0367f, -6.3905f}, "symmetric pair, u2 just above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float x[5] = {c.x[0], c.x[1], c.x[2], c.x[3], c.x[4]}, y[4];
        int n = solve_quartic(x, y);
        expectRoots(c.x, n, y, c.want, 5e-3f);
    }
}

TEST(Solver, SolveQuarticWithDifficultCoefficients) {
    struct Case { std::vector<float> x, kept, want; const char* what; } cases[] = {
        // (t^2 - 1)(t^2 - 4): the negative roots are dropped, the rest ascend.
        {{1, 1e-13f, -5, 0, 4}, {1, 0, -5, 0, 4}, {1, 2}, "Sturm path"},
        // t^4 + 5t - 1 has one positive root; its Sturm sequence drops two orders.
        {{1, 1e-13f, 0, 5, -1}, {1, 0, 0, 5, -1}, {0.19968203f}, "Sturm path, order gap"},
        {{1e-13f, 1, -6, 11, -6}, {0, 1, -6, 11, -6}, {1, 3, 2}, "leading zeroed: cubic"},
        {{1e-13f, 1e-13f, 1, -3, 2}, {0, 0, 1, -3, 2}, {2, 1}, "two zeroed: quadratic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float x[5] = {c.x[0], c.x[1], c.x[2], c.x[3], c.x[4]}, y[4];
        int n = solve_quartic(x, y);
        EXPECT_EQ(std::vector<float>(x, x + 5), c.kept) << "zeroed in the caller's array";
        expectRoots(c.kept, n, y, c.want);
    }
}

// ---------------------------------------------------------------- Sturm machinery

TEST(Solver, SturmSequenceByHand) {
    // x^2 - 3x + 2: derivative over |2|, then the negated remainder 0.25.
    p folge[16];
    folge[0].koef[0] = 2;
    folge[0].koef[1] = -3;
    folge[0].koef[2] = 1;
    int ende = buildsturm(2, folge);
    ASSERT_EQ(ende, 2);
    EXPECT_EQ(folge[1].grad, 1);
    EXPECT_EQ(folge[1].koef[0], -1.5f);
    EXPECT_EQ(folge[1].koef[1], 1.0f);
    EXPECT_EQ(folge[2].grad, 0);
    EXPECT_EQ(folge[2].koef[0], 0.25f);

    EXPECT_EQ(numchanges(ende, folge, 0), 2);    // (2, -1.5, 0.25)
    EXPECT_EQ(numchanges(ende, folge, 1.5f), 1); // (-0.25, 0, 0.25)
    EXPECT_EQ(numchanges(ende, folge, 1e7f), 0);
    // An exact 0 counts as a change for the element after it: (0, -0.5, 0.25) at the root 1.
    EXPECT_EQ(numchanges(ende, folge, 1), 2);
    int wnull = -1, wunend = -1;
    EXPECT_EQ(visible_roots(ende, folge, &wnull, &wunend), 2);
    EXPECT_EQ(wnull, 2);
    EXPECT_EQ(wunend, 0);
}

TEST(Solver, ModpGivesTheRemainderForEitherSign) {
    // The remainder of u by a linear v = +-(x - r) is u(r).
    struct Case { std::vector<float> u; float r; } cases[] = {
        {{2, -3, 1}, 1.5f},        // order gap 1
        {{0, 0, 0, 1}, 1.0f},      // gap 2
        {{1, -2, 0.5f, 3}, -2.0f}, // gap 2
        {{1, 1, 1, 1, 1}, 0.5f},   // gap 3
    };
    for (const Case& c : cases) {
        p u;
        u.grad = static_cast<int>(c.u.size()) - 1;
        for (int i = 0; i <= u.grad; i++) u.koef[i] = c.u[i];
        double want = 0;
        for (int i = u.grad; i >= 0; i--) want = want * c.r + c.u[i];
        for (float sign : {1.0f, -1.0f}) {
            p v, r;
            v.grad = 1;
            v.koef[0] = -c.r * sign;
            v.koef[1] = sign;
            EXPECT_EQ(modp(&u, &v, &r), 0);
            EXPECT_EQ(r.grad, 0);
            EXPECT_NEAR(r.koef[0], want, 1e-6) << "order " << u.grad << " sign " << sign;
        }
    }
    // Quadratic divisor: x^3 by -(x^2 - 1) leaves x; tiny leftovers are cut to order 0.
    p u, v, r;
    u.grad = 3;
    u.koef[3] = 1;
    v.grad = 2;
    v.koef[0] = 1;
    v.koef[2] = -1;
    EXPECT_EQ(modp(&u, &v, &r), 1);
    EXPECT_EQ(r.koef[1], 1.0f);
    EXPECT_EQ(r.koef[0], 0.0f);
    u.koef[1] = -1;  // x^3 - x is divisible
    EXPECT_EQ(modp(&u, &v, &r), 0);
    EXPECT_EQ(r.koef[0], 0.0f);
    EXPECT_EQ(r.koef[1], 0.0f);
}

TEST(Solver, RegulaFalsa) {
    float c[] = {-2, 0, 1};  // x^2 - 2
    float x = 77;
    EXPECT_EQ(regula_falsa(2, c, 2, 3, &x), 0);  // no sign change
    EXPECT_EQ(x, 77);
    // The 1e-10 tolerances lie below float resolution: an irrational root is never met, and
    // after 50 iterations the caller bisects instead.
    EXPECT_EQ(regula_falsa(2, c, 1, 2, &x), 0);
    float lin[] = {-3, 2};  // one secant step lands on 1.5
    ASSERT_EQ(regula_falsa(1, lin, 0, 2, &x), 1);
    EXPECT_EQ(x, 1.5f);
    float q[] = {-2.25f, 0, 1};
    ASSERT_EQ(regula_falsa(2, q, 1, 2, &x), 1);
    EXPECT_NEAR(x, 1.5f, 1e-6);

    float d[] = {2, -3, 1};  // roots 1 and 2, exactly at the ends
    ASSERT_EQ(regula_falsa(2, d, 1, 1.5f, &x), 1);
    EXPECT_EQ(x, 1.0f);
    ASSERT_EQ(regula_falsa(2, d, 1.5f, 2, &x), 1);
    EXPECT_EQ(x, 2.0f);
}

TEST(Solver, Polysolve) {
    // (t - 0.5)(t - 1)(t - 2)(t - 3)(t + 1)(t + 2)
    const std::vector<float> six = {1, -3.5f, -3.5f, 17.5f, -3.5f, -14, 6};
    struct Case { std::vector<float> x, want; const char* what; } cases[] = {
        {{1, -3, 2}, {1, 2}, "two roots ascending"},
        {{1, 3, 2}, {}, "both roots negative"},
        {{1, -(1e8f + 1), 1e8f}, {1}, "root above 1e7 dropped"},
        {{1, -10, 35, -50, 24}, {1, 2, 3, 4}, "quartic, sorted"},
        {{1, -6, 3, 10}, {2, 5}, "negative root dropped"},
        {{1, -5, 7, -3}, {1, 3}, "double root reported once"},
        {{2, -3}, {1.5f}, "order 1"},
        {{1, 0, -2}, {1.41421354f}, "found by bisection"},
        {{1, 0, 0, -5, 1}, {0.20032206f, 1.6373057f}, "t^4 - 5t + 1"},
        {{1, 0, 0, 5, 1}, {}, "t^4 + 5t + 1: negative roots only"},
        {{1, 0, 0, 5, -1}, {0.19968203f}, "t^4 + 5t - 1: orders drop by two"},
        {six, {0.5f, 1, 2, 3}, "order 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> x = c.x;
        float y[15];
        int n = polysolve(static_cast<int>(x.size()) - 1, x.data(), y);
        expectRoots(c.x, n, y, c.want);
        for (int i = 1; i < n; i++) EXPECT_LT(y[i - 1], y[i]);
        for (int i = 0; i < n; i++) EXPECT_GT(y[i], 0);
    }
}

TEST(Solver, PolysolveRejectsOrdersOutsideRange) {
    float x[17] = {1, -3, 2};
    float y[16] = {77};
    EXPECT_EQ(polysolve(0, x, y), 0);
    EXPECT_EQ(polysolve(-1, x, y), 0);
    EXPECT_EQ(polysolve(16, x, y), 0);
    EXPECT_EQ(y[0], 77);
    // Order 15, the largest: (t - 1)(t - 2) t^13 + ... keeps within the 16 elements.
    float big[16] = {1, -3, 2};
    big[15] = -1;  // t^15 - 3t^14 + 2t^13 - 1
    int n = polysolve(15, big, y);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 15);
    std::vector<float> coeffs(big, big + 16);
    for (int i = 0; i < n; i++) EXPECT_LT(residual(coeffs, y[i]), 1e-5) << y[i];
}

TEST(Speicher, RequestsWithTheirBlocksPagesUpToThePhysicalMemoryFit) {
    const unsigned long long gesamt =
        static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    ASSERT_GT(gesamt, 8224u);
    // A large block brings a header of 16 bytes and is rounded up to pages of 4096: 4112 bytes more
    // at most, for each block.
    EXPECT_TRUE(speicherreicht(gesamt - 4112, 1));
    EXPECT_FALSE(speicherreicht(gesamt - 4111, 1));
    EXPECT_FALSE(speicherreicht(gesamt, 1));
    EXPECT_TRUE(speicherreicht((gesamt - 4112) / 8, 8));
    EXPECT_FALSE(speicherreicht((gesamt - 4104) / 8, 8));
    EXPECT_TRUE(speicherreicht(gesamt - 8224, 1, 2));
    EXPECT_FALSE(speicherreicht(gesamt - 8223, 1, 2));
    EXPECT_TRUE(speicherreicht(0, ULLONG_MAX));
    EXPECT_FALSE(speicherreicht(ULLONG_MAX - 100, 1));
    // A product beyond 64 bits is more than any machine holds.
    EXPECT_FALSE(speicherreicht(1ull << 40, 1ull << 40));
}
