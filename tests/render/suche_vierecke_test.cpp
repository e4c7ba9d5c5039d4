// The nearest-hit index against the octree walk for quadrilaterals whose inside is not a convex
// plane figure: darts, bow ties and small quadrilaterals bent as far as the coplanarity test lets
// them. Every point such a quadrilateral counts as inside must lie in the box it gives the index.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/suche.h"
#include "support/szene.h"

namespace {

class Zufall {
public:
    explicit Zufall(unsigned seed) : z(seed * 2654435761u + 977u) {}
    float gleich(float a, float b) {
        z = z * 1103515245u + 12345u;
        return a + (b - a) * static_cast<float>((z >> 8) & 0xffffff) / 16777216.0f;
    }
    int bis(int n) { return static_cast<int>(gleich(0, static_cast<float>(n))) % n; }

private:
    unsigned z;
};

// A quadrilateral in view of the eye, in a tilted plane, its corners in a random cyclic order: a
// dart, a bow tie, a convex one, or a small one of any of these forms whose last vertex leaves
// the plane by as much as the coplanarity test allows.
void vierecksecken(Zufall& r, int art, vector (&p)[4]) {
    vector c(r.gleich(-3, 3), r.gleich(-2, 2), r.gleich(5, 12));
    vector e = unit(vector(1, r.gleich(-0.5f, 0.5f), r.gleich(-0.8f, 0.8f)));
    vector f = unit(cross(vector(r.gleich(-0.3f, 0.3f), 0.2f, 1), e));
    f = unit(cross(e, cross(f, e)));
    float s = art == 3 ? r.gleich(0.05f, 0.3f) : r.gleich(0.4f, 2.5f);
    const float form[4][4][2] = {
        {{-1, -1}, {0, 1}, {1, -1}, {0, -0.3f}},  // dart
        {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}},     // bow tie
        {{-1, -1}, {1, -0.8f}, {0.9f, 1}, {-0.7f, 0.9f}},  // convex
        {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}},             // square
    };
    int dreh = r.bis(4), umriss = art == 3 ? r.bis(4) : art;
    for (int i = 0; i < 4; i++) {
        const float* q = form[umriss][(i + dreh) % 4];
        float x = q[0] + r.gleich(-0.15f, 0.15f), y = q[1] + r.gleich(-0.15f, 0.15f);
        p[i] = c + e * (s * x) + f * (s * y);
    }
    if (art == 3) {
        // Volume measure 0.0008 of the 0.001 the test allows.
        vector n = cross(e, f);
        float k = dot(p[0] - p[1], cross(p[2] - p[1], n));
        p[3] = p[3] + n * (0.0008f / std::fabs(k) * (r.gleich(0, 1) < 0.5f ? 1.0f : -1.0f));
    }
}

// How many of the rays from the eye and from a point beside it towards the targets meet another
// object, point, normal or distance through the index than by the octree walk.
int abweichungen(const std::vector<vector>& ziele) {
    const vector ursprung[2] = {vector(0, 0, 0), vector(1.5f, -1, 2)};
    int anders = 0;
    for (size_t i = 0; i < ziele.size(); i++) {
        vector S = ursprung[i % 2], P[2], N[2];
        float d[2];
        obj* o[2];
        for (int k = 0; k < 2; k++) {
            P[k] = N[k] = vector(9, 9, 9);
            d[k] = 99;
            o[k] = k == 0 ? pray.show_trace(ptree, S, ziele[i] - S, &P[k], &N[k], &d[k])
                          : pray.baumlauf(ptree, S, ziele[i] - S, &P[k], &N[k], &d[k]);
        }
        anders += o[0] != o[1] || std::memcmp(&P[0], &P[1], sizeof P[0]) != 0 ||
                  std::memcmp(&N[0], &N[1], sizeof N[0]) != 0 ||
                  std::memcmp(&d[0], &d[1], sizeof d[0]) != 0;
    }
    return anders;
}

using SucheVierecke = Szene;

}  // namespace

TEST_F(SucheVierecke, DartsBowTiesAndBentQuadsAsTheWalk) {
    for (unsigned seed = 1; seed <= 12; seed++) {
        Zufall r(seed);
        obj *erster = nullptr, *letzter = nullptr;
        std::vector<vector> ziele;
        for (int i = 0; i < 16; i++) {
            vector p[4];
            vierecksecken(r, i % 4, p);
            Material m;
            m.farbe = color(r.gleich(0.2f, 1), r.gleich(0.2f, 1), r.gleich(0.2f, 1));
            letzter = viereck(letzter, p[0], p[1], p[2], p[3], m);
            if (erster == nullptr) erster = letzter;
            vector lo = p[0], hi = p[0];
            for (const vector& q : p) {
                lo = vector(std::fmin(lo.x, q.x), std::fmin(lo.y, q.y), std::fmin(lo.z, q.z));
                hi = vector(std::fmax(hi.x, q.x), std::fmax(hi.y, q.y), std::fmax(hi.z, q.z));
            }
            // Points of the plane of the first three vertices over the box and around it.
            vector n = unit(cross(p[1] - p[0], p[2] - p[0]));
            vector e = unit(p[1] - p[0]), f = cross(n, e);
            float w = abs(hi - lo);
            for (int a = -24; a <= 24; a++)
                for (int b = -24; b <= 24; b++) {
                    vector q = (lo + hi) * 0.5f + e * (w * a / 32.0f) + f * (w * b / 32.0f);
                    ziele.push_back(q - n * dot(q - p[0], n));
                }
        }
        // Small spheres make the octree split.
        for (int i = 0; i < 10; i++)
            letzter = kugel(letzter, vector(r.gleich(-3, 3), r.gleich(-2, 2), r.gleich(5, 12)),
                            r.gleich(0.05f, 0.3f));
        // The world's own index (of its empty scene) goes before its octree.
        delete psuche;
        baue(erster);
        psuche = new suchbaum(ptree);
        EXPECT_EQ(abweichungen(ziele), 0) << "seed " << seed;
        delete psuche;
        psuche = nullptr;
        delete ptree;
        ptree = nullptr;
    }
}
