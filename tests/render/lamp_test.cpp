// Point lamps and the sun: shadow, diffuse and specular term, falloff by half-distance.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/bezier.h"
#include "geometry/block.h"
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

namespace {

const float WEISS[11] = {1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1};

obj* listenende(obj* o) {
    while (o->naechst != nullptr) o = o->naechst;
    return o;
}

// Builds a height field of n x n heights h(i, j) over the four corners; returns its first triangle.
template <class H>
obj* hoehenfeld(obj* prev, const float ecken[12], int n, H h) {
    obj *liste = prev, *haupt = prev == nullptr ? nullptr : listenende(prev), *partner = nullptr;
    ybuffer* y = new ybuffer(const_cast<float*>(ecken), static_cast<unsigned short>(n),
                             static_cast<unsigned short>(n), &liste, &haupt, &partner, nullptr,
                             WEISS[0], WEISS[1], WEISS[2], WEISS[3], WEISS[4], WEISS[5], WEISS[6],
                             WEISS[7], WEISS[8], WEISS[9], WEISS[10], 'N');
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) y->hoehen[i * n + j] = h(i, j);
    y->maketri();
    delete[] y->hoehen;
    delete y;
    return prev == nullptr ? liste : prev->naechst;
}

// A Bezier patch of 12 x 12 cells, control points over -4..4 in x and z times f, gently rolling
// heights; returns its first triangle.
obj* rollendeflaeche(float f) {
    const float hoehe[4][4] = {{0, 0.2f, -0.1f, 0}, {0.3f, -0.3f, 0.4f, 0.1f},
                               {-0.2f, 0.5f, -0.4f, 0.2f}, {0.1f, 0, 0.3f, -0.1f}};
    vector netz[4][4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            netz[i][j] = f * vector(-4 + 8 * i / 3.0f, hoehe[i][j], -4 + 8 * j / 3.0f);
    obj *liste = nullptr, *haupt = nullptr, *partner = nullptr;
    bezier* z = new bezier(&haupt, &liste, &partner, 'N', WEISS[0], WEISS[1], WEISS[2], WEISS[3],
                           WEISS[4], WEISS[5], WEISS[6], WEISS[7], WEISS[8], WEISS[9], WEISS[10]);
    z->init(nullptr, 12, 12, netz);
    delete[] z->gitter;
    delete z;
    return liste;
}

class Netz : public Szene {
protected:
    void SetUp() override {
        Szene::SetUp();
        w->ambient = color(0.02f, 0.02f, 0.02f);
    }
    // The edges of the polygons from erster on, taken before the octree relinks the objects.
    static std::vector<std::pair<vector, vector>> kanten(obj* erster) {
        std::vector<std::pair<vector, vector>> k;
        for (obj* o = erster; o != nullptr; o = o->naechst) {
            const polygon* p = static_cast<polygon*>(o->geometrie);
            for (int i = 0; i < p->anzahl; i++)
                k.push_back({p->punkt[i], p->punkt[(i + 1) % p->anzahl]});
        }
        return k;
    }
};

// A mesh lit from high above, with a sphere hanging between it and the lamp. Its slopes stay below
// the light's elevation, so only the sphere can shadow it: a point of the mesh is dark exactly
// when the segment from the lamp to it passes through the sphere. Checked on points of the
// triangles' edges, where two triangles meet, as the camera sees them.
TEST_F(Netz, MeshIsLitAlongItsEdgesAndShadowedOnlyByARealBlocker) {
    for (bool bezierflaeche : {false, true}) {
        SCOPED_TRACE(bezierflaeche ? "Bezier patch" : "height field");
        delete ptree;
        ptree = nullptr;
        obj* liste = nullptr;
        if (bezierflaeche) {
            liste = rollendeflaeche(1);
        } else {
            const float ecken[12] = {-4, 0, -4, 4, 0, -4, 4, 0, 4, -4, 0, 4};
            liste = hoehenfeld(nullptr, ecken, 16, [](int i, int j) {
                return 0.3f * std::sin(i * 0.5f) * std::cos(j * 0.4f) +
                       0.05f * std::sin(i * 1.3f + j * 0.7f);
            });
        }
        const auto k = kanten(liste);
        const vector mitte(0.5f, 2.5f, 0);
        const float r = 0.6f;
        kugel(listenende(liste), mitte, r);
        baue(liste);
        delete w->lampen;
        w->lampen = nullptr;
        const vector ort(1, 10, -2), auge(0, 6, -6);
        lamp* l = neuelampe(ort, color(1, 1, 1), 40);

        int gesehen = 0, schatten = 0;
        for (const auto& kante : k)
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
}

// The cube -1..1 closed by six faces, lit from outside by a lamp and by an area light: no light
// reaches its inner side. Checked at points close to the inner edges, where the light ray meets
// the neighbouring wall a hair before the point, as an eye inside the box sees them.
TEST_F(Netz, ClosedBoxStaysDarkInside) {
    const vector seiten[6][4] = {
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
    };
    enum Art { VIERECKE, DREIECKE, HOEHENFELDER };
    for (Art art : {VIERECKE, DREIECKE, HOEHENFELDER}) {
        SCOPED_TRACE(art == VIERECKE   ? "six quadrilaterals"
                     : art == DREIECKE ? "twelve triangles"
                                       : "six height fields");
        delete ptree;
        ptree = nullptr;
        obj *liste = nullptr, *letztes = nullptr;
        for (const auto& f : seiten) {
            vector a = f[0], b = f[1], c = f[2], d = f[3];
            if (art == VIERECKE) {
                letztes = viereck(letztes, a, b, c, d);
            } else if (art == DREIECKE) {
                for (int t = 0; t < 2; t++) {
                    letztes = neuesobj(letztes, Material(), 0, 0);
                    polygon* p = static_cast<polygon*>(letztes->geometrie);
                    p->set(&a, t == 0 ? &b : &c, t == 0 ? &c : &d, nullptr);
                    if (liste == nullptr) liste = letztes;
                }
            } else {
                const float ecken[12] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z};
                obj* erstes = hoehenfeld(letztes, ecken, 4, [](int, int) { return 0.0f; });
                if (liste == nullptr) liste = erstes;
                letztes = listenende(erstes);
            }
            if (liste == nullptr) liste = letztes;
        }
        baue(liste);
        delete w->lampen;
        w->lampen = nullptr;
        delete w->lichtflaechen;
        lamp* l = neuelampe(vector(3, 2.5f, -2.2f), color(1, 1, 1), 40);
        lichtpoly* f = new lichtpoly;
        w->lichtflaechen = f;
        f->p1 = vector(2.8f, 2.3f, -2.4f);
        f->p2 = vector(3.2f, 2.3f, -2.4f);
        f->p3 = vector(3.2f, 2.7f, -2.0f);
        f->p4 = vector(2.8f, 2.7f, -2.0f);
        f->nx = f->ny = 1;
        f->initmatrix();
        f->normale = unit(vector(-3, -2.5f, 2.2f));
        f->farbe = color(1, 1, 1);
        f->staerke = 40;
        f->winkel = 3.1f;

        const vector auge(0.13f, -0.07f, 0.21f);
        int gesehen = 0, hell = 0;
        for (const auto& s : seiten)
            for (int e = 0; e < 4; e++) {
                vector a = s[e], b = s[(e + 1) % 4], innen = s[(e + 2) % 4] - b;  // across the face
                for (float t : {0.23f, 0.51f, 0.78f})
                    for (float abstand : {0.0002f, 0.001f, 0.0025f}) {
                        vector Z = a + t * (b - a) + (abstand / abs(innen)) * innen;
                        vector D = unit(Z - auge), H, N;
                        float d;
                        obj* v = pray.show_trace(ptree, auge, D, &H, &N, &d);
                        ASSERT_NE(v, nullptr);
                        ++gesehen;
                        color c = l->get_color(H, D, N, v) + f->get_color(H, D, N, v);
                        if (c.r != 0 || c.g != 0 || c.b != 0) {
                            ++hell;
                            ADD_FAILURE() << "light " << c.r << " at " << H.x << " " << H.y << " " << H.z;
                        }
                    }
            }
        EXPECT_EQ(gesehen, 6 * 4 * 3 * 3);
        EXPECT_EQ(hell, 0);
    }
}

// A floor point 0.0021 behind a wall 0.002 thick lies in the wall's shadow, although the light ray
// meets the wall's lit face closer to it than the distance counted as 0. The wall as a block and as
// its two large faces.
TEST_F(Netz, ThinWallShadowsThePointRightBehindIt) {
    for (bool klotz : {true, false}) {
        SCOPED_TRACE(klotz ? "block" : "two faces");
        delete ptree;
        ptree = nullptr;
        obj* boden =
            viereck(nullptr, vector(-5, 0, -5), vector(5, 0, -5), vector(5, 0, 5), vector(-5, 0, 5));
        if (klotz) {
            obj* k = neuesobj(boden, Material(), 11, 0);
            const vector ecken[8] = {{0, 0, -2}, {0.002f, 0, -2}, {0.002f, 0, 2}, {0, 0, 2},
                                     {0, 1, -2}, {0.002f, 1, -2}, {0.002f, 1, 2}, {0, 1, 2}};
            for (unsigned char i = 0; i < 8; i++)
                static_cast<block*>(k->geometrie)->setvector(i, ecken[i]);
        } else {
            obj* vorn =
                viereck(boden, vector(0, 0, -2), vector(0, 1, -2), vector(0, 1, 2), vector(0, 0, 2));
            viereck(vorn, vector(0.002f, 0, -2), vector(0.002f, 1, -2), vector(0.002f, 1, 2),
                    vector(0.002f, 0, 2));
        }
        baue(boden);
        delete w->lampen;
        w->lampen = nullptr;
        // The lamp 3 before the wall and 2 up: the ray to (0.0021, 0, 0.3) crosses the lit face
        // 0.0014 above the floor, 0.0025 from the point.
        lamp* l = neuelampe(vector(-3, 2, 0.3f), color(1, 1, 1), 40);
        const vector P(0.0021f, 0, 0.3f), D = unit(P - vector(2, 3, 0.3f));
        expectFarbe(l->get_color(P, D, vector(0, 1, 0), boden), 0, 0, 0);
        // In front of the wall the floor is lit: -L.N = 2 / sqrt 13, half the light at 40.
        const vector V(-0.0021f, 0, 0.3f);
        float g = 2 / std::sqrt(13.0f) * std::exp2(-abs(V - l->ort) / 40);
        expectFarbe(l->get_color(V, D, vector(0, 1, 0), boden), g, g, g, 1e-3f);
    }
}

// The rolling Bezier patch of the mesh test shrunk to 2 units across, at scales 0.01, 1 and 100,
// lit from high above with nothing in the way, as the camera sees the middle of each triangle:
// every point the camera meets is lit, however small the triangles are. At 0.01 the cells are
// 0.0014 wide, so every vertex lies within the zero distance of every point of its triangles.
TEST_F(Netz, BezierPatchIsLitAtEveryScale) {
    for (float s : {0.01f, 1.0f, 100.0f}) {
        SCOPED_TRACE(s);
        delete ptree;
        ptree = nullptr;
        obj* liste = rollendeflaeche(s / 4);
        std::vector<vector> mitten;
        for (obj* o = liste; o != nullptr; o = o->naechst) {
            const polygon* p = static_cast<polygon*>(o->geometrie);
            mitten.push_back((1 / 3.0f) * (p->punkt[0] + p->punkt[1] + p->punkt[2]));
        }
        baue(liste);
        delete w->lampen;
        w->lampen = nullptr;
        const vector ort = (s / 4) * vector(1, 10, -2), auge = (s / 4) * vector(0, 6, -6);
        lamp* l = neuelampe(ort, color(1, 1, 1), 10 * s);
        int gesehen = 0, dunkel = 0;
        for (const vector& Z : mitten) {
            vector D = unit(Z - auge), H, N;
            float d;
            obj* v = pray.show_trace(ptree, auge, D, &H, &N, &d);
            if (v == nullptr || abs(H - Z) > 2.5e-4f * s) continue;  // hidden
            ++gesehen;
            color c = l->get_color(H, D, N, v);
            dunkel += c.r == 0 && c.g == 0 && c.b == 0;
        }
        EXPECT_GT(gesehen, 250);  // of 288 triangles
        EXPECT_EQ(dunkel, 0);
    }
}

}  // namespace
