// Shared expectations for the primitive tests.
#ifndef QUOLVE_TESTS_GEOMTEST_H
#define QUOLVE_TESTS_GEOMTEST_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "geometry/obj.h"
#include "geometry/sphere.h"

inline void expectVec(vector v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

inline void expectVecNear(vector v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

struct Hit {
    bool ok;
    vector h1, n1, h2, n2;
};

inline Hit shoot(grobj& g, vector O, vector D, bool transp = false) {
    Hit h{};
    h.ok = g.hit_object(O, D, transp, &h.h1, &h.n1, &h.h2, &h.n2);
    return h;
}

// A pinhole camera's rays: from eye through an n by n grid of points at x in [-w, w], y in
// [-h, h] on the plane one unit ahead along dirz (+1 or -1); f(O, D) for each ray, D a unit vector.
template <class F>
void strahlenraster(vector eye, float dirz, float w, float h, int n, F f) {
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            float x = static_cast<float>((2.0 * (i + 0.5) / n - 1) * w);
            float y = static_cast<float>((1 - 2.0 * (j + 0.5) / n) * h);
            f(eye, unit(vector(x, y, dirz)));
        }
}

// Distance along the unit direction D from O to the point P.
inline double strecke(vector O, vector D, vector P) {
    return (static_cast<double>(P.x) - O.x) * D.x + (static_cast<double>(P.y) - O.y) * D.y +
           (static_cast<double>(P.z) - O.z) * D.z;
}

// Rays that leave a convex body where rays from eye meet it, in the direction weiter(P, D) that
// follows the eye's direction D at the hit point P, as rays leaving the body: how many of them
// meet the body again, with the transparency flag transp. The eye aims through an n by n grid over the box c ± g, face on.
template <class Weiter>
int wiedertreffer(grobj& k, vector eye, vector c, float g, int n, bool transp, Weiter weiter) {
    vector blick = unit(c - eye);
    vector quer = unit(cross(blick, vector(0, 1, 0))), hoch = cross(quer, blick);
    int wieder = 0;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            float u = static_cast<float>(1.1 * g * (2.0 * (i + 0.5) / n - 1));
            float v = static_cast<float>(1.1 * g * (2.0 * (j + 0.5) / n - 1));
            vector D = unit(c + u * quer + v * hoch - eye);
            Hit h = shoot(k, eye, D);
            if (!h.ok) continue;
            startaufkoerper eigen(true);
            wieder += shoot(k, h.h1, weiter(h.h1, D), transp).ok;
        }
    return wieder;
}

// D mirrored about the unit normal N, as a reflected ray leaves.
inline vector gespiegelt(vector D, vector N) { return unit(D - 2 * dot(D, N) * N); }

struct PointCase {
    unsigned short i;
    float x, y, z;
};

// getpoints gives the listed points; 0 and past (the first index after the last point) give
// false and leave the point alone.
inline void expectPoints(grobj& g, std::initializer_list<PointCase> cases, unsigned short past) {
    for (const PointCase& c : cases) {
        vector p;
        ASSERT_TRUE(g.getpoints(&p, c.i)) << c.i;
        EXPECT_NEAR(p.x, c.x, 1e-5) << c.i;
        EXPECT_NEAR(p.y, c.y, 1e-5) << c.i;
        EXPECT_NEAR(p.z, c.z, 1e-5) << c.i;
    }
    vector p(7, 7, 7);
    EXPECT_FALSE(g.getpoints(&p, 0));
    EXPECT_FALSE(g.getpoints(&p, past));
    expectVec(p, 7, 7, 7);
}

// Before any mesh is built: the list is null, the colour black, and
// the texture slot leaves the colour alone.
inline void expectNoMeshHooks(grobj& g) {
    EXPECT_EQ(g.getpatchlist(), nullptr);
    color c = g.getpatchcolor(vector(0, 0, 0), vector(0, 0, 1), vector(0, 0, 1));
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
    color t(0.25f, 0.5f, 1);
    g.surfaceCol(&t, vector(0, 0, 1), nullptr);
    EXPECT_EQ(t.r, 0.25f);
    EXPECT_EQ(t.g, 0.5f);
    EXPECT_EQ(t.b, 1.0f);
}

// A unit direction from S that passes C at distance q, turned about the line by phi.
inline vector vorbei(vector S, vector C, double q, double phi) {
    double l[3] = {static_cast<double>(C.x) - S.x, static_cast<double>(C.y) - S.y,
                   static_cast<double>(C.z) - S.z};
    double n = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    if (n == 0) return vector(0, 0, 1);
    for (double& v : l) v /= n;
    double h[3] = {1, 0, 0};
    if (std::fabs(l[0]) > 0.6) h[0] = 0, h[1] = 1;
    double u[3] = {l[1] * h[2] - l[2] * h[1], l[2] * h[0] - l[0] * h[2], l[0] * h[1] - l[1] * h[0]};
    double un = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& v : u) v /= un;
    double w[3] = {l[1] * u[2] - l[2] * u[1], l[2] * u[0] - l[0] * u[2], l[0] * u[1] - l[1] * u[0]};
    double s = std::min(1.0, q / n), c = std::sqrt(1 - s * s);
    double d[3];
    for (int i = 0; i < 3; i++) d[i] = c * l[i] + s * (std::cos(phi) * u[i] + std::sin(phi) * w[i]);
    return vector(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]));
}

#endif
