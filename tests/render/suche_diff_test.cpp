// The nearest-hit index against the octree walk, ray by ray: random small scenes of every flat
// and curved primitive, with exact copies, copies moved by a hair, tiny spheres and one or more
// far-reaching objects (a cylinder without clip planes, a floor 2e4 or 2e5 wide, a sphere of
// radius 1e5 around everything, a planet). The rays are those where the index's shortcuts are
// easiest to get wrong: thousands from one place (the eye, a lamp, a point on a surface), so that
// the index keeps what it learns about that place; rays from hit points, whose nearest hit lies
// at distance 0; rays from box faces and corners, along and parallel to the faces. Every answer
// must be the walk's to the bit: object, point, normal, distance, and the counts of the search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/obj.h"
#include "geometry/tree.h"
#include "render/ray.h"
#include "render/suche.h"
#include "render/suche_hilfe.h"
#include "scene/world.h"
#include "support/weltbau.h"

namespace {

// The index of the world's octree and the two searches compared: the only lines that know how
// the index is reached.
bool indexda() { return psuche != nullptr && psuche->von(ptree); }
obj* indexsuche(vector S, vector D, vector* P, vector* N, float* d) {
    return pray.show_trace(ptree, S, D, P, N, d);
}
obj* walksuche(vector S, vector D, vector* P, vector* N, float* d) {
    suchbaum* index = psuche;
    psuche = nullptr;
    obj* o = pray.show_trace(ptree, S, D, P, N, d);
    psuche = index;
    return o;
}

class Zufall : public suchhilfe::Zufall {
public:
    explicit Zufall(unsigned seed) : suchhilfe::Zufall(seed, 97u) {}
};

std::string zahl(double v) {
    char b[40];
    snprintf(b, sizeof b, "%.8f", v);
    return b;
}
std::string punkt(vector p) { return zahl(p.x) + " " + zahl(p.y) + " " + zahl(p.z) + "\n"; }

// Scene text: objects in x, y in [-4, 4], z in [2, 12] before the eye at the origin.
class Szenenbau {
public:
    // weit: far-reaching objects too.
    Szenenbau(unsigned seed, bool weit) : r(seed), fern(weit) {}

    std::string bauen() {
        t = "ambient\n0.1 0.1 0.1\nlampe\n" + punkt(vector(1, 3, 4)) + "1 1 1\n10\n";
        int n = 12 + static_cast<int>(r.zahl() % 16);
        // Exact copies give the same hits, of which the walk takes the first; a copy moved by a
        // hair gives hits at distance 0 from the other's surface. Before or after the original:
        // the walk's order must win either way.
        for (int i = 0; i < n; i++) {
            std::string e = einzeln(static_cast<int>(r.zahl() % 10)), v = r.ja(0.2f) ? verschoben : "";
            bool zuerst = r.ja(0.5f);
            if (zuerst) t += v;
            t += e;
            if (r.ja(0.2f)) t += e;
            if (!zuerst) t += v;
        }
        // Piles of one object many times over and once moved by a hair (first or last): more
        // copies than a leaf of the index holds, so that equal hits lie in different leaves.
        for (int i = 0; i < 4; i++) {
            static const int arten[] = {2, 3, 9, 9};
            std::string e = einzeln(arten[r.zahl() % 4]), v = verschoben;
            bool zuerst = r.ja(0.5f);
            if (zuerst) t += v;
            for (int k = 6 + static_cast<int>(r.zahl() % 4); k > 0; k--) t += e;
            if (!zuerst) t += v;
        }
        // Tiny spheres close together, some twice.
        vector c(r.gleich(-2, 2), r.gleich(-2, 2), r.gleich(4, 9));
        for (int i = 0; i < 14; i++) {
            vector m = c + vector(r.gleich(-0.05f, 0.05f), r.gleich(-0.05f, 0.05f), r.gleich(-0.05f, 0.05f));
            std::string e = kugel(m, r.gleich(0.002f, 0.01f));
            t += e;
            if (r.ja(0.4f)) t += e;
        }
        schicht(r.raster(-3, -1), 10);
        // Stacks far above the rest, each at a height of its own: a place just beside one sees
        // little else, so that the index keeps lists of what lies in each direction from there.
        for (int i = 0; i < 3; i++)
            stapel(vector(r.raster(-3, 3), 16.0f + 5.0f * static_cast<float>(i), r.raster(8, 12)), 2);
        // Objects with partners, which the index tests only where the line meets their own
        // primitive's box.
        for (int i = 0; i < 6; i++) mitpartner(static_cast<int>(r.zahl() % 4));
        if (fern) {
            if (r.ja(0.5f))  // a cylinder without clip planes
                t += "cone\n" + objzeile('N', "0.7 0.7 0.7") +
                     punkt(vector(r.gleich(-3, 3), -1, r.gleich(4, 10))) +
                     punkt(vector(r.gleich(-3, 3), 1, r.gleich(4, 10))) + zahl(r.gleich(0.1f, 0.5f)) +
                     " 0 0\n0\n";
            if (r.ja(0.5f)) {  // a floor
                float h = r.ja(0.5f) ? 1e4f : 1e5f, y = r.raster(-5, -3);
                t += "polygon\n" + objzeile('N', "0.5 0.5 0.4") + "4\n" + punkt(vector(-h, y, -h)) +
                     punkt(vector(h, y, -h)) + punkt(vector(h, y, h)) + punkt(vector(-h, y, h)) + "0\n";
            }
            if (r.ja(0.5f))  // a shell around everything
                t += kugel(vector(r.gleich(-1, 1), r.gleich(-1, 1), r.gleich(-1, 1)), 1e5f);
            if (r.ja(0.3f))  // a planet, which stays at the octree's root
                t += "star\n" + objzeile('N', "1 0.9 0.6") + "12 " + zahl(r.gleich(20, 60)) + " 2 1\n0\n";
        }
        return t;
    }

private:
    // A level square at height y, and on it and a hair above it small flat things (searches
    // prune by the boxes of spheres and polygons only; the other kinds are tested always):
    // - tiny triangles, whose boxes lie within 0.1 % of their hits from afar, in front of the
    //   square, whose box lies much nearer than its hits;
    // - stacks of small squares a hair apart, in any order of the file, and small triangles a
    //   hair under the top of a block: from just above the top one, all lie at distance 0, and
    //   the boxes of the lower ones do not hold the ray's start.
    std::string flach(vector p, float s, bool drei) {
        return "polygon\n" + objzeile('N', "0.2 0.2 0.9") + (drei ? "3\n" : "4\n") + punkt(p) +
               punkt(p + vector(s, 0, 0)) + (drei ? "" : punkt(p + vector(s, 0, s))) +
               punkt(p + vector(0, 0, s)) + "0\n";
    }
    // n small level polygons a hair apart from p up, in any order of the file.
    void stapel(vector p, int n) {
        float s = r.raster(0.03f, 0.1f), spalt = r.ja(0.5f) ? 1.0f / 1024 : 1.0f / 512;
        std::vector<std::string> teile;
        for (int j = n; j > 0; j--)
            teile.push_back(flach(p + vector(0, spalt * static_cast<float>(j - 1), 0), s, r.ja(0.5f)));
        for (size_t j = teile.size(); j > 1; j--) std::swap(teile[j - 1], teile[r.zahl() % j]);
        for (const std::string& e : teile) t += e;
    }
    void schicht(float y, int n) {
        vector m(r.raster(-2, 2), y, r.raster(7, 10));
        const float h = 3;
        t += "polygon\n" + objzeile('N', "0.6 0.6 0.6") + "4\n" + punkt(m + vector(-h, 0, -h)) +
             punkt(m + vector(h, 0, -h)) + punkt(m + vector(h, 0, h)) + punkt(m + vector(-h, 0, h)) + "0\n";
        for (int i = 0; i < n; i++) {
            vector p = m + vector(r.raster(-h, h), 0, r.raster(-h, h));
            const float spalt = r.ja(0.5f) ? 1.0f / 1024 : 1.0f / 512;
            std::vector<std::string> teile;
            switch (r.zahl() % 4) {
            case 0: teile.push_back(flach(p + vector(0, spalt, 0), r.gleich(0.002f, 0.004f), true)); break;
            case 1: stapel(p + vector(0, spalt, 0), 2 + static_cast<int>(r.zahl() % 2)); break;
            case 2: {
                float s = r.raster(0.25f, 0.5f), q = r.raster(0.03f, 0.1f);
                vector a(s, 0, 0), b(0, s, 0), c(0, 0, s), f = p + vector(0, spalt, 0);
                teile.push_back("block\n" + objzeile('N', "0.9 0.5 0.9") + punkt(f) + punkt(f + a) +
                                punkt(f + a + b) + punkt(f + b) + punkt(f + c) + punkt(f + a + c) +
                                punkt(f + a + b + c) + punkt(f + b + c) + "0\n");
                teile.push_back(flach(f + vector(0.0625f, s - spalt, 0.0625f), q, r.ja(0.5f)));
                break;
            }
            default: {
                float rad = r.gleich(0.001f, 0.003f);
                teile.push_back(kugel(p + vector(0, rad + spalt, 0), rad));
            }
            }
            // in any order of the file
            for (size_t j = teile.size(); j > 1; j--) std::swap(teile[j - 1], teile[r.zahl() % j]);
            for (const std::string& e : teile) t += e;
        }
    }
    // A sphere or a triangle cut by a clip plane at any slant (some nearly along the lines from
    // the eye, which then meet the plane far from where they meet the object), a sphere less a
    // sphere, or a sphere within another.
    void mitpartner(int art) {
        vector m = irgendwo();
        float rad = r.gleich(0.3f, 1.2f);
        vector n = art == 0 && r.ja(0.5f) ? unit(cross(m, r.richtung()) + 0.01f * r.richtung()) : r.richtung();
        if (art == 1) {
            vector u = r.richtung() * r.gleich(0.5f, 2), v = r.richtung() * r.gleich(0.5f, 2);
            t += "polygon\n" + objzeile('N', "0.3 0.8 0.6") + "3\n" + punkt(m) + punkt(m + u) + punkt(m + v) +
                 "0\n";
        } else {
            t += kugel(m, rad);
        }
        if (art <= 1) {
            // The plane through a point near the object, a square across n.
            vector q = m + rad * r.gleich(-0.8f, 0.8f) * n;
            vector u = unit(cross(n, std::fabs(n.x) < 0.9f ? vector(1, 0, 0) : vector(0, 1, 0))) * 6.0f;
            vector v = cross(n, u);
            t += "polygon\n" + objzeile('S') + "4\n" + punkt(q - u - v) + punkt(q + u - v) + punkt(q + u + v) +
                 punkt(q - u + v) + "0\n";
            return;
        }
        vector c = m + rad * r.gleich(0.3f, 1.2f) * r.richtung();
        t += "sphere\n" + objzeile(art == 2 ? 'S' : 'D', "0.9 0.3 0.3") + zahl(c.x) + " " + zahl(c.y) + " " +
             zahl(c.z) + " " + zahl(rad * r.gleich(0.5f, 1.2f)) + " 0 0\n0\n";
    }
    vector irgendwo() { return vector(r.gleich(-4, 4), r.gleich(-4, 4), r.gleich(2, 12)); }
    vector gerastert() { return vector(r.raster(-4, 4), r.raster(-4, 4), r.raster(2, 12)); }
    std::string kugel(vector m, float rad) {
        return "sphere\n" + objzeile('N', "0.9 0.3 0.3") + zahl(m.x) + " " + zahl(m.y) + " " + zahl(m.z) +
               " " + zahl(rad) + " 0 0\n0\n";
    }
    // One object; verschoben gets the same object moved by 1/512 or 1/1024 along an axis.
    std::string einzeln(int art) {
        vector h(0, 0, 0);
        (&h.x)[r.zahl() % 3] = r.ja(0.5f) ? 1.0f / 512 : -1.0f / 1024;
        std::string a, b;
        switch (art) {
        case 0: {
            vector m = irgendwo();
            float rad = r.gleich(0.2f, 1.5f);
            a = kugel(m, rad);
            b = kugel(m + h, rad);
            break;
        }
        case 1: {
            vector p = irgendwo(), u = r.richtung() * r.gleich(0.3f, 2), v = r.richtung() * r.gleich(0.3f, 2);
            auto text = [&](vector q) {
                return "polygon\n" + objzeile('N', "0.3 0.9 0.3") + "3\n" + punkt(q) + punkt(q + u) +
                       punkt(q + v) + "0\n";
            };
            a = text(p);
            b = text(p + h);
            break;
        }
        case 2: {
            // A convex quadrilateral, exact in float: flat to the bit.
            vector p = gerastert(), u(r.raster(-2, 2), r.raster(-2, 2), r.raster(-1, 1)),
                   v(r.raster(-2, 2), r.raster(-2, 2), r.raster(-1, 1));
            if (r.ja(0.3f) || dot(cross(u, v), cross(u, v)) < 0.05f) {
                // in a plane of two axes: the box's faces touch it
                int ax = static_cast<int>(r.zahl() % 3);
                u = v = vector(0, 0, 0);
                (&u.x)[ax] = r.raster(0.3f, 2);
                (&v.x)[(ax + 1) % 3] = r.raster(0.3f, 2);
            }
            float k = 0.5f + 0.25f * static_cast<float>(r.zahl() % 5);
            auto text = [&](vector q) {
                return "polygon\n" + objzeile('N', "0.3 0.3 0.9") + "4\n" + punkt(q) + punkt(q + u) +
                       punkt(q + u + k * v) + punkt(q + v) + "0\n";
            };
            a = text(p);
            b = text(p + h);
            break;
        }
        case 3: {
            // A block, square to the axes or sheared a little; its edges exact in float.
            float q = r.ja(0.5f) ? 0.2f : 0;
            vector p = gerastert(), e1(r.raster(0.2f, 1.5f), 0, r.raster(-q, q)),
                   e2(r.raster(-q, q), r.raster(0.2f, 1.5f), 0), e3(0, r.raster(-q, q), r.raster(0.2f, 1.5f));
            auto text = [&](vector q) {
                return "block\n" + objzeile('N', "0.8 0.8 0.2") + punkt(q) + punkt(q + e1) +
                       punkt(q + e1 + e2) + punkt(q + e2) + punkt(q + e3) + punkt(q + e1 + e3) +
                       punkt(q + e1 + e2 + e3) + punkt(q + e2 + e3) + "0\n";
            };
            a = text(p);
            b = text(p + h);
            break;
        }
        case 4: {
            vector m = irgendwo();
            std::string rest = zahl(r.gleich(0.3f, 1.5f)) + " " + zahl(r.gleich(0.3f, 1.5f)) + " " +
                               zahl(r.gleich(0.3f, 1.5f)) + " " + zahl(r.gleich(0, 3)) + " " +
                               zahl(r.gleich(0, 3)) + " " + zahl(r.gleich(0, 3)) + "\n0\n";
            a = "elipsoid\n" + objzeile('N', "0.5 0.8 0.8") + zahl(m.x) + " " + zahl(m.y) + " " + zahl(m.z) +
                " " + rest;
            b = "elipsoid\n" + objzeile('N', "0.5 0.8 0.8") + zahl(m.x + h.x) + " " + zahl(m.y + h.y) + " " +
                zahl(m.z + h.z) + " " + rest;
            break;
        }
        case 5: {
            // A cylinder or double cone along an axis, cut to length by two clip planes.
            int ax = static_cast<int>(r.zahl() % 3);
            vector p = gerastert(), e(0, 0, 0);
            (&e.x)[ax] = r.raster(0.5f, 2);
            float rad = r.gleich(0.2f, 0.8f) * (r.ja(0.3f) ? -1 : 1);
            auto ebene = [&](vector q, float s) {
                // A square across the axis at q; its normal points along s times the axis.
                vector u(0, 0, 0), v(0, 0, 0);
                (&u.x)[(ax + 1) % 3] = 4;
                (&v.x)[(ax + 2) % 3] = 4;
                vector a0 = q - u - v, a1 = q + u - v, a2 = q + u + v, a3 = q - u + v;
                std::string ecken = s > 0 ? punkt(a0) + punkt(a1) + punkt(a2) + punkt(a3)
                                          : punkt(a0) + punkt(a3) + punkt(a2) + punkt(a1);
                return "polygon\n" + objzeile('S') + "4\n" + ecken + "0\n";
            };
            auto text = [&](vector q) {
                return "cone\n" + objzeile('N', "0.9 0.6 0.2") + punkt(q) + punkt(q + e) + zahl(rad) +
                       " 0 0\n0\n" + ebene(q, -1) + ebene(q + e, 1);
            };
            a = text(p);
            b = text(p + h);
            break;
        }
        case 6: {
            vector m = irgendwo();
            std::string rest = zahl(r.gleich(0.6f, 1.5f)) + " " + zahl(r.gleich(0.1f, 0.4f)) + " " +
                               zahl(r.gleich(0, 3)) + " " + zahl(r.gleich(0, 3)) + " " +
                               zahl(r.gleich(0, 3)) + "\n0\n";
            a = "torus\n" + objzeile('N', "0.6 0.3 0.8") + zahl(m.x) + " " + zahl(m.y) + " " + zahl(m.z) +
                " " + rest;
            b = "torus\n" + objzeile('N', "0.6 0.3 0.8") + zahl(m.x + h.x) + " " + zahl(m.y + h.y) + " " +
                zahl(m.z + h.z) + " " + rest;
            break;
        }
        case 7: {
            // A height field over a level rectangle, some heights 0.
            vector p = gerastert();
            float w = r.raster(1, 4);
            int nx = 3 + static_cast<int>(r.zahl() % 3), ny = 3 + static_cast<int>(r.zahl() % 3);
            std::string hoehen;
            for (int j = 0; j < ny; j++) {
                for (int i = 0; i < nx; i++) hoehen += zahl(r.ja(0.3f) ? 0 : r.gleich(-0.5f, 1)) + " ";
                hoehen += "\n";
            }
            auto text = [&](vector q) {
                return "ybuffer\n" + objzeile('N', "0.4 0.7 0.3") + punkt(q) + punkt(q + vector(w, 0, 0)) +
                       punkt(q + vector(w, 0, w)) + punkt(q + vector(0, 0, w)) + std::to_string(nx) + " " +
                       std::to_string(ny) + "\n" + hoehen + "0\n";
            };
            a = text(p);
            b = text(p + h);
            break;
        }
        default: {
            // A small sphere, many of which make the octree split, or a tiny one.
            vector m = irgendwo();
            float rad = art == 8 ? r.gleich(0.02f, 0.2f) : r.gleich(0.002f, 0.005f);
            a = kugel(m, rad);
            b = kugel(m + h, rad);
            break;
        }
        }
        verschoben = b;
        return a;
    }

    Zufall r;
    bool fern;
    std::string t, verschoben;
};

// One answer of a search.
struct Antwort {
    obj* o;
    vector P, N;
    float d;
    uint32_t gespart, mehr;
};

bool gleich(const Antwort& a, const Antwort& b, bool zaehlen) {
    return a.o == b.o && std::memcmp(&a.P, &b.P, sizeof a.P) == 0 &&
           std::memcmp(&a.N, &b.N, sizeof a.N) == 0 && std::memcmp(&a.d, &b.d, sizeof a.d) == 0 &&
           (!zaehlen || (a.gespart == b.gespart && a.mehr == b.mehr));
}

Antwort suchen(bool index, vector S, vector D) {
    pray.gespart = 0;
    pray.mehr = 0;
    Antwort a;
    a.P = vector(7, 7, 7);
    a.N = vector(7, 7, 7);
    a.d = 77;
    a.o = index ? indexsuche(S, D, &a.P, &a.N, &a.d) : walksuche(S, D, &a.P, &a.N, &a.d);
    a.gespart = pray.gespart;
    a.mehr = pray.mehr;
    return a;
}

// Not far off (a far-reaching object's box is no place to start from).
bool nah(vector v) { return std::fabs(v.x) < 50 && std::fabs(v.y) < 50 && std::fabs(v.z) < 50; }

std::string text(vector v) {
    char b[120];
    snprintf(b, sizeof b, "(%.9g, %.9g, %.9g)", static_cast<double>(v.x), static_cast<double>(v.y),
             static_cast<double>(v.z));
    return b;
}

// A world of random scenes read from text; pwelt, ptree, psuche, the ray's state, the search
// switch and rand() are as before afterwards.
class Suchdiff : public Welt {
protected:
    void SetUp() override {
        altwelt = pwelt;
        altbaum = ptree;
        altindex = psuche;
        altray = pray;
        altstatistik = suchstatistik;
    }
    void TearDown() override {
        Welt::TearDown();  // deletes the world with its octree and index
        pwelt = altwelt;
        ptree = altbaum;
        psuche = altindex;
        pray = altray;
        suchstatistik = altstatistik;
        srand(1);  // the sequence a fresh process starts with
    }

    void szene(unsigned seed, bool weit) {
        delete w;
        w = nullptr;
        fflush(stderr);
        ::testing::internal::CaptureStderr();  // the octree's listing
        bauen(Szenenbau(seed, weit).bauen());
        ::testing::internal::GetCapturedStderr();
        pwelt = w;
        ASSERT_TRUE(indexda());
        this->seed = seed;
        objekte.clear();
        knoten.clear();
        sammeln(ptree);
        ASSERT_FALSE(objekte.empty());
    }
    // The octree's nodes and objects in the walk's order.
    void sammeln(tree* t) {
        knoten.push_back(t);
        for (obj* o = t->objekte; o != nullptr; o = o->naechst) objekte.push_back(o);
        for (tree* k : t->kinder)
            if (k != nullptr) sammeln(k);
    }
    // The box of object o, as its primitive gives it.
    static void box(obj* o, vector* lo, vector* hi) {
        const float f = 1e30f;
        o->geometrie->testgrobj(lo, hi, vector(-f, -f, -f), vector(f, f, f));
    }
    // A small level polygon, and its box.
    static bool kleinflach(obj* o, vector* lo, vector* hi) {
        box(o, lo, hi);
        return o->typ == 0 && hi->y - lo->y < 0.0021f && hi->x - lo->x < 0.21f && hi->z - lo->z < 0.21f;
    }
    // A point of interest: an object's centre or a corner of its box (when that is not far off).
    vector ziel(Zufall& r) {
        obj* o = objekte[r.zahl() % objekte.size()];
        vector lo, hi;
        box(o, &lo, &hi);
        vector m = 0.5f * (lo + hi);
        if (!nah(m)) return vector(0, 0, 5);
        if (r.ja(0.5f)) return m;
        vector e((r.zahl() & 1) ? hi.x : lo.x, (r.zahl() & 1) ? hi.y : lo.y, (r.zahl() & 1) ? hi.z : lo.z);
        return nah(e) ? e : m;
    }
    // Directions from S: along the axes, parallel to an axis plane, at points of interest, and
    // anywhere.
    vector richtung(Zufall& r, vector S, int i) {
        switch (i % 8) {
        case 0: {
            vector D(0, 0, 0);
            (&D.x)[r.zahl() % 3] = r.ja(0.5f) ? 1.0f : -1.0f;
            return D;
        }
        case 1: {
            vector D = r.richtung();
            (&D.x)[r.zahl() % 3] = 0;
            return dot(D, D) > 0.01f ? unit(D) : vector(0, 0, 1);
        }
        case 2:
        case 3:
        case 4: {
            vector D = ziel(r) - S;
            return dot(D, D) > 1e-6f ? unit(D) : vector(0, 1, 0);
        }
        default: return r.richtung();
        }
    }

    // Index against walk for the ray; counts the differences and reports the first few.
    void vergleiche(const char* fall, vector S, vector D) {
        suchstatistik = true;
        Antwort neu = suchen(true, S, D);
        Antwort alt = suchen(false, S, D);
        bool gut = gleich(neu, alt, true);
        // As batch mode searches: the same hits, nothing counted.
        suchstatistik = false;
        Antwort stapel = suchen(true, S, D);
        suchstatistik = true;
        gut = gut && gleich(stapel, alt, false);
        strahlen++;
        if (alt.o != nullptr && alt.d == 0) nullen++;
        if (gut) return;
        if (++fehler <= 3)
            ADD_FAILURE() << fall << ", seed " << seed << ": S = " << text(S) << ", D = " << text(D)
                          << "\n  walk:  " << alt.o << " at " << text(alt.P) << " normal " << text(alt.N)
                          << " d " << alt.d << " counts " << alt.gespart << " " << alt.mehr
                          << "\n  index: " << neu.o << " at " << text(neu.P) << " normal " << text(neu.N)
                          << " d " << neu.d << " counts " << neu.gespart << " " << neu.mehr
                          << "\n  batch: " << stapel.o << " at " << text(stapel.P) << " d " << stapel.d;
    }
    // Enough rays from S in a row for the index to learn the place, then as many more; every
    // other one close to the direction innen where that is given.
    void vielvon(const char* fall, Zufall& r, vector S, int mehr, vector innen = vector(0, 0, 0)) {
        int n = 64 + static_cast<int>(objekte.size()) + static_cast<int>(knoten.size()) + mehr;
        for (int i = 0; i < n; i++) {
            vector D = richtung(r, S, i);
            if (i % 2 == 1 && dot(innen, innen) > 0)
                D = i % 6 == 1 ? innen : unit(innen + 0.3f * r.richtung());
            vergleiche(fall, S, D);
        }
    }
    // A point on an object seen from the eye, and the normal there; half of them on the top of
    // a small level polygon (of a stack, say).
    bool treffpunkt(Zufall& r, vector* P, vector* N) {
        std::vector<vector> flach;
        for (obj* o : objekte) {
            vector lo, hi;
            if (kleinflach(o, &lo, &hi)) flach.push_back(0.5f * (lo + hi));
        }
        for (int k = 0; k < 50; k++) {
            vector D = unit(!flach.empty() && r.ja(0.5f) ? flach[r.zahl() % flach.size()] : ziel(r));
            float d;
            if (walksuche(vector(0, 0, 0), D, P, N, &d) != nullptr && nah(*P)) return true;
        }
        return false;
    }

    world* altwelt = nullptr;
    tree* altbaum = nullptr;
    suchbaum* altindex = nullptr;
    ray altray;
    bool altstatistik = true;
    unsigned seed = 0;
    std::vector<obj*> objekte;
    std::vector<tree*> knoten;
    int fehler = 0;
    long strahlen = 0, nullen = 0;
};

const unsigned SZENEN = 16;

// The eye and a lamp inside the scene send many rays each; then the rays from the points they
// hit: back the way they came, mirrored, into the surface and anywhere.
TEST_F(Suchdiff, RaysFromTheEyeAndALampAndOnFromWhatTheyHit) {
    for (unsigned s = 1; s <= SZENEN + 8; s++) {
        szene(s, s % 4 != 0);
        if (HasFatalFailure()) return;
        Zufall r(s);
        vector auge(0, 0, 0), lampe(r.gleich(-2, 2), r.gleich(-2, 2), r.gleich(3, 8));
        vielvon("eye", r, auge, 400);
        vielvon("lamp", r, lampe, 400);
        for (int i = 0; i < 400; i++) {
            vector D = richtung(r, auge, i), P, N;
            float d;
            if (walksuche(auge, D, &P, &N, &d) == nullptr || !nah(P)) continue;
            vector R = D - 2 * dot(D, N) * N;
            vergleiche("from a hit point, back", P, -D);
            vergleiche("from a hit point, mirrored", P, R);
            vergleiche("from a hit point, into the surface", P, D);
            vergleiche("from a hit point, anywhere", P, r.richtung());
            vergleiche("from a hit point, to the lamp", P, lampe - P);
            // Just off the surface, into it: the copies moved by a hair and the box faces that
            // touch the surface lie within the rounding to 0.
            vergleiche("from just off a hit point, into the surface", P + 0.001f * N, -N);
            vergleiche("from just off a hit point, along the eye's ray", P + 0.002f * N, D);
        }
    }
    EXPECT_EQ(fehler, 0);
    // The families are what they claim: many hits at distance 0.
    EXPECT_GT(nullen, strahlen / 100);
}

// A place on a surface that sends many rays: the index learns it, and the hits at distance 0
// must still be the walk's (the nearest of several within the rounding to 0, and the first of
// those in the walk's order).
TEST_F(Suchdiff, ManyRaysFromPointsOnSurfaces) {
    for (unsigned s = 1; s <= SZENEN; s++) {
        szene(s + 100, s % 3 == 0);
        if (HasFatalFailure()) return;
        Zufall r(s + 100);
        for (int k = 0; k < 3; k++) {
            vector P, N;
            if (!treffpunkt(r, &P, &N)) continue;
            vielvon("many from a point on a surface", r, P, 100, -N);
            // And the same just in front of it, where copies moved by a hair still lie at 0.
            vielvon("many from just off a surface", r, P + 0.001f * N, 100, -N);
        }
        // Just above and just below each polygon of the stacks far above the rest.
        for (obj* o : objekte) {
            vector lo, hi;
            if (!kleinflach(o, &lo, &hi) || lo.y < 14) continue;
            vector Q = lo + 0.25f * (hi - lo);
            float y = lo.y + 0.001f;
            vielvon("many from just above a stack", r, vector(Q.x, y + 0.001f, Q.z), 50, vector(0, -1, 0));
            vielvon("many from just below a stack", r, vector(Q.x, y - 0.001f, Q.z), 50, vector(0, 1, 0));
        }
    }
    EXPECT_EQ(fehler, 0);
    EXPECT_GT(nullen, strahlen / 100);
}

// Rays from the faces and corners of the objects' and the octree nodes' boxes, along the axes and
// parallel to the faces; some corners send many.
TEST_F(Suchdiff, RaysFromBoxFacesAndCornersAlongAndParallelToThem) {
    for (unsigned s = 1; s <= SZENEN; s++) {
        szene(s + 200, s % 2 == 0);
        if (HasFatalFailure()) return;
        Zufall r(s + 200);
        for (int i = 0; i < 400; i++) {
            vector lo, hi;
            if (i % 2 == 0) {
                box(objekte[r.zahl() % objekte.size()], &lo, &hi);
            } else {
                tree* t = knoten[r.zahl() % knoten.size()];
                lo = t->min;
                hi = t->max;
            }
            if (!nah(lo) || !nah(hi)) continue;
            // On a face: one coordinate on it, the others anywhere across it (or on an edge).
            int a = static_cast<int>(r.zahl() % 3);
            vector S(r.gleich(lo.x, hi.x), r.gleich(lo.y, hi.y), r.gleich(lo.z, hi.z));
            (&S.x)[a] = r.ja(0.5f) ? (&lo.x)[a] : (&hi.x)[a];
            if (r.ja(0.3f)) (&S.x)[(a + 1) % 3] = r.ja(0.5f) ? (&lo.x)[(a + 1) % 3] : (&hi.x)[(a + 1) % 3];
            vector D = r.richtung();
            (&D.x)[a] = 0;  // along the face
            if (dot(D, D) < 0.01f) D = vector(a != 0 ? 1.0f : 0.0f, a == 0 ? 1.0f : 0.0f, 0);
            vergleiche("from a box face, along it", S, D);
            vergleiche("from a box face, anywhere", S, richtung(r, S, i));
            if (i % 100 == 0) {
                vector E((r.zahl() & 1) ? hi.x : lo.x, (r.zahl() & 1) ? hi.y : lo.y,
                         (r.zahl() & 1) ? hi.z : lo.z);
                vielvon("many from a box corner", r, E, 100);
            }
        }
    }
    EXPECT_EQ(fehler, 0);
}

}  // namespace
