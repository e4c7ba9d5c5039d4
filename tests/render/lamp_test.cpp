// Point lamps and the sun: shadow, diffuse and specular term, falloff by half-distance.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/ybuffer.h"
#include "support/szene.h"

namespace {

// Unit sphere at the origin, diffuse 0.5, specular 0.25 with exponent 1, seen from -z:
// at P = (0, 0, -1) under a lamp on the axis, -L.N = 1 and N.H = 1, so g = 0.75.
class Lampe : public Szene {
protected:
    void SetUp() override {
        Szene::SetUp();
        kugel_ = einheitskugel(0.5f, 0.25f);
    }
    color vorne(lamp* l) {
        return l->get_color(vector(0, 0, -1), vector(0, 0, 1), vector(0, 0, -1), kugel_);
    }
    obj* kugel_ = nullptr;
    const color farbe{1, 0.8f, 0.4f};
};

TEST_F(Lampe, LitPointWithFalloffByHalfDistance) {
    // The lamp is 4 away; each staerke units halve the light.
    struct Fall {
        float staerke;
        float faktor;
    } faelle[] = {{4, 0.5f}, {2, 0.25f}, {8, 0.70710678f}, {0, 0}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.staerke);
        lamp* l = neuelampe(vector(0, 0, -5), farbe, f.staerke);
        expectFarbe(vorne(l), 0.75f * f.faktor, 0.6f * f.faktor, 0.3f * f.faktor);
    }
}

TEST_F(Lampe, FalloffFactor) {
    EXPECT_FLOAT_EQ(abfall(4, 4), 0.5f);
    EXPECT_FLOAT_EQ(abfall(8, 4), 0.25f);
    EXPECT_FLOAT_EQ(abfall(0, 4), 1);
    // Half-distance 0: only distance 0 is lit.
    EXPECT_FLOAT_EQ(abfall(0, 0), 1);
    EXPECT_EQ(abfall(0.001f, 0), 0);
}

TEST_F(Lampe, StrengthZeroLightsAPointAtDistanceZero) {
    // 0.002 away: the squared distance 4e-6 counts as distance 0.
    lamp* l = neuelampe(vector(0, 0, -1.002f), farbe, 0);
    expectFarbe(vorne(l), 0.75f, 0.6f, 0.3f);
}

TEST_F(Lampe, SunIsScaledByItsStrengthWithoutFalloffOrClamp) {
    lamp* l = neuelampe(vector(0, 0, -500), farbe, 3, 7);
    expectFarbe(vorne(l), 2.25f, 1.8f, 0.9f);
}

TEST_F(Lampe, ShadowedPointIsBlack) {
    baue(kugel(nullptr, vector(0, 0, -3), 0.5f));
    lamp* l = neuelampe(vector(0, 0, -5), farbe, 4);
    expectFarbe(vorne(l), 0, 0, 0);
}

TEST_F(Lampe, FarSideOfTheLitObjectIsBlack) {
    // The light ray meets the sphere itself first, at its near side; -L.N < 0 there.
    lamp* l = neuelampe(vector(0, 0, -5), farbe, 4);
    color c = l->get_color(vector(0, 0, 1), vector(1, 0, 0), vector(0, 0, 1), kugel_);
    expectFarbe(c, 0, 0, 0);
}

TEST_F(Lampe, TwoPassWithLightSwitchGivesTheSpecularTermAlone) {
    w->methode = 4;
    w->direktlicht = 1;
    lamp* l = neuelampe(vector(0, 0, -5), farbe, 4);
    expectFarbe(vorne(l), 0.125f, 0.1f, 0.05f);
    // On the far side, seen along +x: H = (-1, 0, -1)/sqrt 2, N.H = -0.7071. Exponent 2 forms
    // the power, 0.5 * 0.25, with falloff over 6 at half-distance 4.
    kugel_->glanzexp = 2;
    color c = l->get_color(vector(0, 0, 1), vector(1, 0, 0), vector(0, 0, 1), kugel_);
    expectFarbe(c, 0.0441942f, 0.0353553f, 0.0176777f);
    // A fractional exponent of a negative base has no power: no light rather than white.
    kugel_->glanzexp = 1.5f;
    c = l->get_color(vector(0, 0, 1), vector(1, 0, 0), vector(0, 0, 1), kugel_);
    expectFarbe(c, 0, 0, 0);
}

TEST_F(Lampe, ColourAboveOneIsClampedBeforeTheFalloff) {
    lamp* l = neuelampe(vector(0, 0, -5), color(), 4);
    l->farbe.r = 2;  // stored unclamped on purpose
    expectFarbe(vorne(l), 0.5f, 0, 0);
}

TEST_F(Lampe, ListFreesItsSuccessors) {
    lamp* a = new lamp;
    a->naechst = new lamp;
    a->naechst->naechst = new lamp;
    delete a;  // no leak or double free under the sanitizers
}

}  // namespace

// A height field lit from high above, with a sphere hanging between it and the lamp. Its slopes
// stay below the light's elevation, so only the sphere can shadow it: a point of the field is
// dark exactly when the segment from the lamp to it passes through the sphere. Checked on
// points of the triangles' edges, where two triangles meet, as the camera sees them.
TEST_F(Lampe, MeshIsLitAlongItsEdgesAndShadowedOnlyByARealBlocker) {
    delete ptree;
    ptree = nullptr;
    const int n = 16;
    float ecken[12] = {-4, 0, -4, 4, 0, -4, 4, 0, 4, -4, 0, 4};
    obj *liste = nullptr, *haupt = nullptr, *partner = nullptr;
    ybuffer* y = new ybuffer(ecken, n, n, &liste, &haupt, &partner, nullptr, 1, 1, 1, 0, 1, 0, 0,
                             1, 0, 1, 1, 'N');
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            y->hoehen[i * n + j] = 0.3f * std::sin(i * 0.5f) * std::cos(j * 0.4f) +
                                   0.05f * std::sin(i * 1.3f + j * 0.7f);
    y->maketri();
    delete[] y->hoehen;
    delete y;
    // The octree relinks the objects: the edges are taken first.
    std::vector<std::pair<vector, vector>> kanten;
    for (obj* o = liste; o != nullptr; o = o->naechst) {
        const polygon* p = static_cast<polygon*>(o->geometrie);
        for (int k = 0; k < 3; k++) kanten.push_back({p->punkt[k], p->punkt[(k + 1) % 3]});
    }
    const vector mitte(0.5f, 2.5f, 0);
    const float r = 0.6f;
    kugel(haupt, mitte, r);
    baue(liste);
    const vector ort(1, 10, -2), auge(0, 6, -6);
    lamp* l = neuelampe(ort, color(1, 1, 1), 40);

    int gesehen = 0, schatten = 0;
    for (const auto& kante : kanten)
            for (float t : {0.25f, 0.5f, 0.75f}) {
                vector Z = kante.first + t * (kante.second - kante.first);
                vector D = unit(Z - auge), H, N;
                float d;
                obj* v = pray.show_trace(ptree, auge, D, &H, &N, &d);
                if (v == nullptr || v->typ != 0 || abs(H - Z) > 1e-3f) continue;  // hidden
                // Distance of the sphere's centre from the segment lamp..H.
                vector s = H - ort;
                float u = dot(mitte - ort, s) / dot(s, s);
                float a = abs(ort + u * s - mitte);
                if (std::fabs(a - r) < 0.01f) continue;  // on the shadow's rim
                ++gesehen;
                color c = l->get_color(H, D, N, v);
                bool dunkel = c.r == 0 && c.g == 0 && c.b == 0;
                EXPECT_EQ(dunkel, a < r) << H.x << " " << H.y << " " << H.z;
                schatten += a < r;
            }
    EXPECT_GT(gesehen, 500);
    EXPECT_GT(schatten, 10);
}
