// Large mirror bodies over a floor: a convex mirror never sees itself, a glass body is not met by
// the rays entering it, and a round ellipsoid mirrors as the sphere of its radius does. A mirror
// ball resting on a large body sees it at its foot, and an eye close above a large glass sphere
// sees the sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "geometry/elipsoid.h"
#include "geometry/torus.h"
#include "support/geomtest.h"
#include "support/szene.h"

namespace {

// The floor z = 0 under a mirror body of radius r resting on it, its centre at (0, 0, r), lit
// from above; the eye looks at the centre from (0.3 r, -3.2 r, 1.6 r).
class Spiegel : public Szene {
protected:
    obj* baueSzene(float r, bool ellipsoid, bool glas = false) {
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
        if (glas) {
            spiegel.reflexion = 0;
            spiegel.transmission = 0.4f;
            spiegel.brechzahl = 1.5f;
        }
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
                startvon vonk(k);
                selbst += pray.show_trace(ptree, P, R, &Q, &M, &d) == k;
            });
            EXPECT_GT(gespiegelt, 1000) << r << (ellipsoid ? " ellipsoid" : " sphere");
            EXPECT_EQ(selbst, 0) << r << (ellipsoid ? " ellipsoid" : " sphere");
        }
}

// Every ray refracted into a transparent body starts on it, a hair outside or inside: the body
// is not met again at the start, whatever its size.
TEST_F(Spiegel, AGlassBodyIsNotMetByTheRaysEnteringIt) {
    for (float r : {1.0f, 100.0f, 1000.0f})
        for (bool ellipsoid : {false, true}) {
            obj* k = baueSzene(r, ellipsoid, true);
            int hinein = 0, selbst = 0;
            strahlen(r, 48, [&](vector D) {
                vector P, N, Q, M, T;
                float d;
                if (pray.show_trace(ptree, auge(r), D, &P, &N, &d) != k) return;
                if (!pray.trans_vector(k, P, N, D, &T)) return;
                hinein++;
                startvon vonk(k);
                selbst += pray.show_trace(ptree, P, T, &Q, &M, &d) == k;
            });
            EXPECT_GT(hinein, 1000) << r << (ellipsoid ? " ellipsoid" : " sphere");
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

// A large body whose top touches the plane y = 0 at the origin, a mirror ball of radius 0.5
// resting on it there, a lamp. Solid returns the body's signed test in double (negative inside),
// for the exact crossings.
class Fuss : public Szene {
protected:
    struct Koerper {
        const char* name;
        std::function<obj*(obj*)> mache;
        std::function<double(double, double, double)> innen;
    };
    static Koerper torus(float R, float r) {
        return {"torus", [=](obj* prev) {
                    obj* o = neuesobj(prev, Material{}, 10, 0);
                    static_cast<class torus*>(o->geometrie)->settorus(vector(-R, -r, 0), R, r, vector(0, 0, 0));
                    return o;
                },
                [=](double x, double y, double z) {
                    x += R, y += r;
                    double g = x * x + y * y + z * z + double(R) * R - double(r) * r;
                    return g * g - 4.0 * R * R * (x * x + z * z);
                }};
    }
    static Koerper scheibe(float R, float dicke) {
        return {"flat ellipsoid", [=](obj* prev) {
                    obj* o = neuesobj(prev, Material{}, 8, 0);
                    elipsoid* e = static_cast<elipsoid*>(o->geometrie);
                    e->mitte = vector(0, -dicke, 0);
                    e->radien = vector(R, dicke, R);
                    return o;
                },
                [=](double x, double y, double z) {
                    y += dicke;
                    return x * x / (double(R) * R) + y * y / (double(dicke) * dicke) + z * z / (double(R) * R) - 1;
                }};
    }
    static Koerper glaskugel(float R) {
        return {"glass sphere", [=](obj* prev) {
                    Material glas;
                    glas.transmission = 0.5f;
                    glas.brechzahl = 1.5f;
                    return kugel(prev, vector(0, -R, 0), R, glas);
                },
                [=](double x, double y, double z) { return x * x + (y + R) * (y + R) + z * z - double(R) * R; }};
    }
    // The body and the ball on it; answers the ball.
    obj* baueSzene(const Koerper& k) {
        delete ptree;
        ptree = nullptr;
        if (w->lampen == nullptr) neuelampe(vector(40, 60, -30), color(1, 1, 1), 100);
        koerper = k.mache(nullptr);
        Material spiegel;
        spiegel.lokal = 0.5f;
        spiegel.reflexion = 0.5f;
        obj* ball = kugel(koerper, vector(0, 0.5f, 0), 0.5f, spiegel);
        baue(koerper);
        return ball;
    }
    // The first crossing of the solid along O + sD for s in (0, 4], or -1; sampled, then bisected.
    static double erster(const Koerper& k, vector O, vector D) {
        auto f = [&](double s) { return k.innen(O.x + s * D.x, O.y + s * D.y, O.z + s * D.z) < 0; };
        const int n = 16000;
        for (int i = 0; i < n; i++) {
            double a = 4.0 * i / n, b = 4.0 * (i + 1) / n;
            if (f(a) == f(b)) continue;
            for (int j = 0; j < 60; j++) {
                double m = (a + b) / 2;
                (f(a) == f(m) ? a : b) = m;
            }
            return (a + b) / 2;
        }
        return -1;
    }
    obj* koerper = nullptr;
};

// Rays leaving the ball's foot downward, as the ball's reflected rays do (they leave the ball, not
// the body): each meets the body where the exact body has its first crossing. The wider margin of
// a large body's own rays hid it from all of them that start within 1e-4 of its size, so the
// ball's foot mirrored what lies behind the body, or nothing.
TEST_F(Fuss, RaysLeavingABallSeeTheLargeBodyItRestsOn) {
    Koerper koerperliste[] = {torus(100, 2), torus(1000, 20), scheibe(1000, 0.02f), glaskugel(1000), torus(1, 0.3f)};
    for (const Koerper& k : koerperliste) {
        obj* ball = baueSzene(k);
        int strahlen = 0, falsch = 0;
        for (float h : {0.001f, 0.01f, 0.05f})
            for (int a = 0; a < 12; a++)
                for (float steil : {0.5f, 0.8f, 1.0f}) {
                    // The foot point at height h, on the side toward azimuth a; rays leave it
                    // outward and downward.
                    double phi = a * 0.5236, c = 1 - 2.0 * h, sn = std::sqrt(1 - c * c);
                    vector n(float(sn * std::cos(phi)), float(-c), float(sn * std::sin(phi)));
                    vector P = vector(0, 0.5f, 0) + 0.5f * n;
                    vector D = unit(vector(float((1 - steil) * std::cos(phi + 0.3)), -steil,
                                           float((1 - steil) * std::sin(phi + 0.3))));
                    if (dot(D, n) <= 0) continue;
                    double soll = erster(k, P, D);
                    vector Q, M;
                    float d;
                    obj* o;
                    {
                        startvon vonball(ball);
                        o = pray.show_trace(ptree, P, D, &Q, &M, &d);
                    }
                    strahlen++;
                    if (soll < 0 ? o != nullptr : o != koerper || std::fabs(strecke(P, D, Q) - soll) > 1e-3 * soll + 1e-4)
                        falsch++;
                }
        EXPECT_GT(strahlen, 60) << k.name;
        EXPECT_EQ(falsch, 0) << k.name << " " << &k - koerperliste;
    }
}

// An eye 0.5 above a glass sphere of radius 1e4 looks down ahead, past the ball: every ray that
// meets the exact sphere shows it. Within the wider margin, the eye counted as inside and saw
// nothing of it.
TEST_F(Fuss, EyeCloseAboveALargeGlassSphereSeesIt) {
    const float R = 1e4f;
    Koerper k = glaskugel(R);
    obj* ball = baueSzene(k);
    vector eye(0, 0.5f, -3);
    // The line from the eye along D passes within q of the point c, ahead of the eye.
    auto trifft = [&](vector D, double cx, double cy, double cz, double q) {
        double ox = eye.x - cx, oy = eye.y - cy, oz = eye.z - cz;
        double t = -(ox * D.x + oy * D.y + oz * D.z);
        double px = ox + t * D.x, py = oy + t * D.y, pz = oz + t * D.z;
        return t > 0 && px * px + py * py + pz * pz < q * q;
    };
    int soll = 0, falsch = 0;
    for (int j = 0; j < 24; j++)
        for (int i = 0; i < 32; i++) {
            vector D = unit(vector(float(0.02 * (i - 15.5)), float(-0.02 * (j + 0.5)), 1));
            obj* erwartet = trifft(D, 0, 0.5, 0, 0.5) ? ball : trifft(D, 0, -R, 0, R) ? koerper : nullptr;
            vector P, N;
            float d;
            soll += erwartet == koerper;
            falsch += pray.show_trace(ptree, eye, D, &P, &N, &d) != erwartet;
        }
    EXPECT_GT(soll, 300);
    EXPECT_EQ(falsch, 0);
}

}  // namespace
