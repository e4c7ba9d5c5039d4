// Large mirror bodies over a floor: a convex mirror never sees itself, and a round ellipsoid
// mirrors as the sphere of its radius does.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/elipsoid.h"
#include "support/szene.h"

namespace {

// The floor z = 0 under a mirror body of radius r resting on it, its centre at (0, 0, r), lit
// from above; the eye looks at the centre from (0.3 r, -3.2 r, 1.6 r).
class Spiegel : public Szene {
protected:
    obj* baueSzene(float r, bool ellipsoid) {
        delete ptree;
        ptree = nullptr;
        if (w->lampen == nullptr) neuelampe(vector(4 * r, -4 * r, 6 * r), color(1, 1, 1), 40 * r);
        w->ambient = color(0.15f, 0.15f, 0.15f);
        Material boden, spiegel;
        boden.farbe = color(0.9f, 0.8f, 0.6f);
        spiegel.farbe = color(0.9f, 0.9f, 0.95f);
        spiegel.lokal = 0.6f;
        spiegel.reflexion = 0.4f;
        spiegel.diffus = 0.6f;
        spiegel.glanz = 0.5f;
        spiegel.glanzexp = 30;
        obj* o = ebenez(nullptr, 0, true, 8 * r, boden);
        obj* k;
        if (ellipsoid) {
            k = neuesobj(o, spiegel, 8, 0);
            elipsoid* e = static_cast<elipsoid*>(k->geometrie);
            e->mitte = vector(0, 0, r);
            e->radien = vector(r, r, r);
        } else {
            k = kugel(o, vector(0, 0, r), r, spiegel);
        }
        baue(o);
        return k;
    }
    // Calls f(D) for the eye's rays through an n by n grid over the body's box, face on.
    template <class F>
    void strahlen(float r, int n, F f) {
        vector eye = auge(r), c(0, 0, r);
        vector blick = unit(c - eye), quer = unit(cross(blick, vector(0, 0, 1)));
        vector hoch = cross(quer, blick);
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) {
                float u = static_cast<float>(1.2 * r * (2.0 * (i + 0.5) / n - 1));
                float v = static_cast<float>(1.2 * r * (2.0 * (j + 0.5) / n - 1));
                f(unit(c + u * quer + v * hoch - eye));
            }
    }
    static vector auge(float r) { return vector(0.3f * r, -3.2f * r, 1.6f * r); }
    std::vector<cbyte> bild(float r, int n) {
        std::vector<cbyte> b;
        strahlen(r, n, [&](vector D) {
            color c;
            pray.raytrace(auge(r), D, 0, &c);
            b.push_back(cbyte(c));
        });
        return b;
    }
};

// Every ray the mirror reflects leaves it outward; what it meets first is the floor or nothing,
// never the mirror itself.
TEST_F(Spiegel, AConvexMirrorNeverSeesItself) {
    for (float r : {1.0f, 100.0f, 1000.0f})
        for (bool ellipsoid : {false, true}) {
            obj* k = baueSzene(r, ellipsoid);
            int gespiegelt = 0, selbst = 0;
            strahlen(r, 48, [&](vector D) {
                vector P, N, Q, M;
                float d;
                if (pray.show_trace(ptree, auge(r), D, &P, &N, &d) != k) return;
                vector R;
                pray.ref_vector(k, P, N, D, &R);
                gespiegelt++;
                selbst += pray.show_trace(ptree, P, R, &Q, &M, &d) == k;
            });
            EXPECT_GT(gespiegelt, 1000) << r << (ellipsoid ? " ellipsoid" : " sphere");
            EXPECT_EQ(selbst, 0) << r << (ellipsoid ? " ellipsoid" : " sphere");
        }
}

TEST_F(Spiegel, RoundEllipsoidMirrorsAsTheSphere) {
    for (float r : {10.0f, 100.0f, 1000.0f}) {
        baueSzene(r, false);
        std::vector<cbyte> kugel = bild(r, 48);
        baueSzene(r, true);
        std::vector<cbyte> ellipsoid = bild(r, 48);
        int anders = 0;
        for (size_t i = 0; i < kugel.size(); i++)
            anders += kugel[i].r != ellipsoid[i].r || kugel[i].g != ellipsoid[i].g ||
                      kugel[i].b != ellipsoid[i].b;
        EXPECT_LE(anders, 2) << r;
    }
}

}  // namespace
