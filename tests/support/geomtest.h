// Shared expectations for the primitive tests.
#ifndef QUOLVE_TESTS_GEOMTEST_H
#define QUOLVE_TESTS_GEOMTEST_H

#include <gtest/gtest.h>

#include "geometry/obj.h"

inline void expectVec(vector v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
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

#endif
