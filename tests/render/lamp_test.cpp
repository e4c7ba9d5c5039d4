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

// A mesh lit from above, with a sphere hanging between it and the lamp. Its slopes stay below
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
        const vector ort(0.7f, 4, -0.6f);
        lamp* l = neuelampe(ort, color(1, 1, 1), 40);
        // The eye near and far: the points it finds are rounded at its scale, not the lamp's.
        for (float fern : {1.0f, 10.0f}) {
            SCOPED_TRACE(fern);
            const vector auge = fern * vector(0, 6, -6);
            w->kamera = auge;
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
}

// The cube -s..s closed by six faces, lit from outside by a lamp, a spotlight and an area light:
// no light reaches its inner side, whatever the scale s. Checked at points close to the inner
// edges, where the light ray meets the neighbouring wall a hair before the point, as an eye inside
// the box sees them.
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
    for (float m : {0.01f, 1.0f, 100.0f})
        for (Art art : {VIERECKE, DREIECKE, HOEHENFELDER}) {
            SCOPED_TRACE(art == VIERECKE   ? "six quadrilaterals"
                         : art == DREIECKE ? "twelve triangles"
                                           : "six height fields");
            SCOPED_TRACE(m);
            delete ptree;
            ptree = nullptr;
            obj *liste = nullptr, *letztes = nullptr;
            for (const auto& f : seiten) {
                vector a = m * f[0], b = m * f[1], c = m * f[2], d = m * f[3];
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
                    const float ecken[12] = {a.x, a.y, a.z, b.x, b.y, b.z,
                                             c.x, c.y, c.z, d.x, d.y, d.z};
                    obj* erstes = hoehenfeld(letztes, ecken, 4, [](int, int) { return 0.0f; });
                    if (liste == nullptr) liste = erstes;
                    letztes = listenende(erstes);
                }
                if (liste == nullptr) liste = letztes;
            }
            baue(liste);
            delete w->lampen;
            w->lampen = nullptr;
            delete w->strahler;
            delete w->lichtflaechen;
            lamp* l = neuelampe(m * vector(3, 2.5f, -2.2f), color(1, 1, 1), 40 * m);
            spot* s = new spot;
            w->strahler = s;
            s->ort = m * vector(-2.6f, 2.9f, 2.4f);
            s->achse = -s->ort;
            s->winkel = 1.2f;
            s->farbe = color(1, 1, 1);
            s->staerke = 40 * m;
            lichtpoly* f = new lichtpoly;
            w->lichtflaechen = f;
            f->p1 = m * vector(2.8f, 2.3f, -2.4f);
            f->p2 = m * vector(3.2f, 2.3f, -2.4f);
            f->p3 = m * vector(3.2f, 2.7f, -2.0f);
            f->p4 = m * vector(2.8f, 2.7f, -2.0f);
            f->nx = f->ny = 1;
            f->initmatrix();
            f->normale = unit(vector(-3, -2.5f, 2.2f));
            f->farbe = color(1, 1, 1);
            f->staerke = 40 * m;
            f->winkel = 3.1f;

            const vector auge = m * vector(0.13f, -0.07f, 0.21f);
            int gesehen = 0, hell = 0;
            for (const auto& seite : seiten)
                for (int e = 0; e < 4; e++) {
                    // Along edge a b, across the face towards its opposite edge.
                    vector a = m * seite[e], b = m * seite[(e + 1) % 4];
                    vector innen = m * seite[(e + 2) % 4] - b;
                    for (float t : {0.23f, 0.51f, 0.78f})
                        for (float abstand : {0.0002f, 0.001f, 0.0025f}) {
                            vector Z = a + t * (b - a) + (abstand / abs(innen)) * innen;
                            vector D = unit(Z - auge), H, N;
                            float d;
                            obj* v = pray.show_trace(ptree, auge, D, &H, &N, &d);
                            ASSERT_NE(v, nullptr);
                            ++gesehen;
                            color c = l->get_color(H, D, N, v) + s->get_color(H, D, N, v) +
                                      f->get_color(H, D, N, v);
                            if (c.r != 0 || c.g != 0 || c.b != 0) {
                                ++hell;
                                ADD_FAILURE() << "light " << c.r << " at " << H.x << " " << H.y
                                              << " " << H.z;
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

// Thin blockers over a floor, lit by a lamp and a spotlight at (-3, 2, 0.2) from the blocker: a
// sheet 0.5 x 1 lying 0.001 above the floor, its edge along z at x = 0, and a wall 0.01 tall
// standing on it in the plane x = 0. The floor's size and place do not matter: a floor point is
// dark exactly when the segment from the light to it passes through the blocker. The points lie
// just beyond the blocker, where the light ray meets it closer to them than the distance counted
// as 0, and are seen by an eye 0.01 above.
TEST_F(Netz, ThinBlockerShadowsAFloorOfAnySizeAnywhere) {
    struct Fall {
        const char* name;
        float halb;      // half-size of the floor
        float ox, oz;    // where the scene is moved
        bool wand;       // wall, else sheet
    } faelle[] = {
        {"sheet, floor 10", 10, 0, 0, false},
        {"sheet, floor 100", 100, 0, 0, false},
        {"sheet, floor 10 at (100, 0, 100)", 10, 100, 100, false},
        {"wall, floor 10", 10, 0, 0, true},
        {"wall, floor 2000", 2000, 0, 0, true},
        {"wall, floor 10 at (1000, 0, 1000)", 10, 1000, 1000, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        delete ptree;
        ptree = nullptr;
        const vector o(f.ox, 0, f.oz);
        const float h = f.halb;
        obj* boden = viereck(nullptr, o + vector(-h, 0, -h), o + vector(h, 0, -h),
                             o + vector(h, 0, h), o + vector(-h, 0, h));
        const float hoehe = f.wand ? 0.01f : 0.001f;
        if (f.wand)
            viereck(boden, o + vector(0, 0, -2), o + vector(0, hoehe, -2), o + vector(0, hoehe, 2),
                    o + vector(0, 0, 2));
        else
            viereck(boden, o + vector(-0.5f, hoehe, -0.5f), o + vector(0, hoehe, -0.5f),
                    o + vector(0, hoehe, 0.5f), o + vector(-0.5f, hoehe, 0.5f));
        baue(boden);
        delete w->lampen;
        w->lampen = nullptr;
        delete w->strahler;
        const vector ort = o + vector(-3, 2, 0.2f);
        lamp* l = neuelampe(ort, color(1, 1, 1), 40);
        spot* s = new spot;
        w->strahler = s;
        s->ort = ort;
        s->achse = vector(3, -2, 0);
        s->winkel = 0.5f;
        s->farbe = color(1, 1, 1);
        s->staerke = 40;

        int dunkel = 0, hell = 0;
        for (float x : {-0.002f, 0.0003f, 0.0008f, 0.0012f, 0.0018f, 0.0025f, 0.005f, 0.01f, 0.02f})
            for (float z : {-0.3f, 0.1f}) {
                if (x < 0 && !f.wand) continue;  // the eye sees the sheet there
                const vector Z = o + vector(x, 0, z), auge = Z + vector(0.001f, 0.01f, 0.0007f);
                vector D = unit(Z - auge), P, N;
                float d;
                obj* v = pray.show_trace(ptree, auge, D, &P, &N, &d);
                ASSERT_EQ(v, boden) << x;
                // Where the segment from the light to P crosses the blocker's plane.
                double q[3] = {ort.x, ort.y, ort.z}, p[3] = {P.x, P.y, P.z}, a = f.wand ? o.x : hoehe;
                int k = f.wand ? 0 : 1;
                double u = (a - q[k]) / (p[k] - q[k]);
                double kx = q[0] + u * (p[0] - q[0]) - o.x, ky = q[1] + u * (p[1] - q[1]),
                       kz = q[2] + u * (p[2] - q[2]) - o.z;
                bool schatten = u <= 1 && (f.wand ? ky <= hoehe && std::fabs(kz) <= 2
                                       : kx >= -0.5 && kx <= 0 && std::fabs(kz) <= 0.5);
                // Lit: -L.N = 2 / |ort - P| over the half-distance 40.
                double e = abs(ort - P), g = schatten ? 0 : 2 / e * std::exp2(-e / 40);
                for (lamp* licht : {l, static_cast<lamp*>(s)}) {
                    color c = licht->get_color(P, D, N, v);
                    EXPECT_NEAR(c.r, g, 1e-4) << x << " " << z << (licht == l ? " lamp" : " spot");
                }
                (schatten ? dunkel : hell) += 1;
            }
        // Both sides of the shadow's edge are taken.
        EXPECT_GE(dunkel, 6);
        EXPECT_GE(hell, 4);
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
