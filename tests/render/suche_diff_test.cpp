// The nearest-hit index against the octree walk, ray by ray: random small scenes of every flat
// and curved primitive, with exact copies, copies moved by a hair, tiny spheres and one or more
// far-reaching objects (a cylinder without clip planes, a floor 2e4 or 2e5 wide, a sphere of
// radius 1e5 around everything, a planet). The rays are those where the index's shortcuts are
// easiest to get wrong: thousands from one place (the eye, a lamp, a point on a surface), so that
// the index keeps what it learns about that place; rays from hit points, whose nearest hit lies
// at distance 0; rays from box faces and corners, along and parallel to the faces; and, one
// family for each margin of the index's boxes, cells and lists, rays that the hit tests take a
// hair beyond a surface or an outline. Every answer must be the walk's to the bit: object, point,
// normal, distance, and the counts of the search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geometry/block.h"
#include "geometry/cone.h"
#include "geometry/elipsoid.h"
#include "geometry/obj.h"
#include "geometry/torus.h"
#include "geometry/tree.h"
#include "render/lamp.h"
#include "render/ray.h"
#include "render/suche_ebenenwache.h"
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
    return pray.baumlauf(ptree, S, D, P, N, d);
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
        // primitive's box (or, for a cylinder, the stretch its clip planes keep).
        for (int i = 0; i < 8; i++) mitpartner(static_cast<int>(r.zahl() % 6));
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
    // prune by the boxes of the primitives; cylinders and cones without clip planes are tested always):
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
    // An object of any kind with partners of any kind: clip planes at any slant (some nearly
    // along the lines from the eye, which then meet the plane far from where they meet the
    // object), solids subtracted or intersected (spheres, blocks, ellipsoids, tori, cylinders
    // without clip planes), one or several, of sizes from a hundredth of the object's to many
    // times it.
    void mitpartner(int art) {
        vector m = irgendwo();
        float rad = r.gleich(0.3f, 1.2f) * (r.ja(0.2f) ? r.gleich(0.01f, 0.1f) : 1.0f);
        t += koerper(art % 6, 'N', m, rad);
        int n = 1 + static_cast<int>(r.zahl() % 3);
        for (int k = 0; k < n; k++) {
            int rolle = static_cast<int>(r.zahl() % 3);  // a clip plane, a hole, an intersection
            if (rolle == 0) {
                vector e = art == 0 && r.ja(0.5f) ? unit(cross(m, r.richtung()) + 0.01f * r.richtung()) : r.richtung();
                // The plane through a point near the object, a square across e.
                vector q = m + rad * r.gleich(-0.8f, 0.8f) * e;
                vector u = unit(cross(e, std::fabs(e.x) < 0.9f ? vector(1, 0, 0) : vector(0, 1, 0))) * 6.0f;
                vector v = cross(e, u);
                t += "polygon\n" + objzeile('S') + "4\n" + punkt(q - u - v) + punkt(q + u - v) +
                     punkt(q + u + v) + punkt(q - u + v) + "0\n";
                continue;
            }
            vector c = m + rad * r.gleich(0.3f, 1.2f) * r.richtung();
            float pr = rad * (r.ja(0.2f) ? r.gleich(0.01f, 0.2f) : r.ja(0.1f) ? r.gleich(2, 20) : r.gleich(0.5f, 1.2f));
            t += koerper(static_cast<int>(r.zahl() % 6) + (r.ja(0.3f) ? 6 : 0), rolle == 1 ? 'S' : 'D', c, pr);
        }
    }
    // A solid of kind art around m of size s with role letter rolle: a sphere, a triangle, a
    // block, an ellipsoid (sometimes round), a torus, a cylinder or double cone kept by two clip
    // planes across its axis (as a main object), or (art 6 and up) a cylinder without clip planes.
    std::string koerper(int art, char rolle, vector m, float s) {
        const char* farbe = "0.9 0.3 0.3";
        auto winkel = [this] { return zahl(r.gleich(0, 3)) + " " + zahl(r.gleich(0, 3)) + " " + zahl(r.gleich(0, 3)); };
        switch (art) {
        case 0: return "sphere\n" + objzeile(rolle, farbe) + zahl(m.x) + " " + zahl(m.y) + " " + zahl(m.z) + " " +
                       zahl(s) + " 0 0\n0\n";
        case 1: {
            vector u = r.richtung() * (s * r.gleich(0.5f, 2)), v = r.richtung() * (s * r.gleich(0.5f, 2));
            return "polygon\n" + objzeile(rolle, farbe) + "3\n" + punkt(m) + punkt(m + u) + punkt(m + v) + "0\n";
        }
        case 2: {
            vector e1 = r.richtung() * s, e2 = unit(cross(e1, r.richtung())) * (s * r.gleich(0.5f, 1.5f));
            vector e3 = unit(cross(e1, e2)) * (s * r.gleich(0.5f, 1.5f)), q = m - 0.5f * (e1 + e2 + e3);
            return "block\n" + objzeile(rolle, farbe) + punkt(q) + punkt(q + e1) + punkt(q + e1 + e2) +
                   punkt(q + e2) + punkt(q + e3) + punkt(q + e1 + e3) + punkt(q + e1 + e2 + e3) +
                   punkt(q + e2 + e3) + "0\n";
        }
        case 3: {
            std::string radien = r.ja(0.3f) ? zahl(s) + " " + zahl(s) + " " + zahl(s)
                                            : zahl(s * r.gleich(0.2f, 1)) + " " + zahl(s * r.gleich(0.2f, 1)) + " " +
                                                  zahl(s * r.gleich(0.2f, 1));
            return "elipsoid\n" + objzeile(rolle, farbe) + zahl(m.x) + " " + zahl(m.y) + " " + zahl(m.z) + " " +
                   radien + " " + winkel() + "\n0\n";
        }
        case 4:
            return "torus\n" + objzeile(rolle, farbe) + zahl(m.x) + " " + zahl(m.y) + " " + zahl(m.z) + " " +
                   zahl(0.7f * s) + " " + zahl(s * r.gleich(0.05f, 0.3f)) + " " + winkel() + "\n0\n";
        case 5: {
            if (rolle != 'N') return koerper(0, rolle, m, s);
            vector e = r.richtung() * s, a = m - 0.5f * e;
            float rad = s * r.gleich(0.2f, 0.6f) * (r.ja(0.3f) ? -1 : 1);
            auto ebene = [&](vector q, vector n) {
                vector u = unit(cross(n, std::fabs(n.x) < 0.9f ? vector(1, 0, 0) : vector(0, 1, 0))) * 6.0f;
                vector v = cross(n, u);
                return "polygon\n" + objzeile('S') + "4\n" + punkt(q - u - v) + punkt(q + u - v) +
                       punkt(q + u + v) + punkt(q - u + v) + "0\n";
            };
            // the apex of a double cone below the stretch, or within it now and then
            float vor = rad < 0 && r.ja(0.7f) ? 0.5f : 0;
            vector A = a - vor * e;
            vector n = unit(e);
            return "cone\n" + objzeile('N', "0.9 0.6 0.2") + punkt(A) + punkt(A + e) + zahl(rad) + " 0 0\n0\n" +
                   ebene(a, -1.0f * n) + ebene(a + e, n);
        }
        default: {
            vector e = r.richtung() * s;
            return "cone\n" + objzeile(rolle, farbe) + punkt(m) + punkt(m + e) + zahl(0.5f * s) + " 0 0\n0\n";
        }
        }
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
// switch and rand() are as before afterwards (Welt's TearDown deletes the world with its octree
// and index, then the guard puts back what was there).
class Suchdiff : public Welt {
protected:
    void szene(unsigned seed, bool weit) { szene(seed, Szenenbau(seed, weit).bauen()); }
    void szene(unsigned seed, const std::string& text) {
        delete w;
        w = nullptr;
        fflush(stderr);
        ::testing::internal::CaptureStderr();  // the octree's listing
        bauen(text);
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

    Weltwache wache;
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
    std::vector<unsigned> samen;
    for (unsigned s = 1; s <= SZENEN; s++) samen.push_back(s);
    // Found by longer runs: a clipped double cone met on a clip plane ahead of S, the sphere of
    // its octree node wholly behind S.
    samen.push_back(1091);
    for (unsigned s : samen) {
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

// Lights among and around the objects: lamps (one of a negative colour, one of a tiny negative
// strength, whose falloff overflows, so that a point facing away is not black but white where
// the light reaches it), a spotlight and an area light.
std::string lichter(Zufall& r) {
    std::string t;
    auto ort = [&] { return punkt(vector(r.gleich(-6, 6), r.gleich(-6, 6), r.gleich(0, 14))); };
    for (int i = 0; i < 3; i++) t += "lampe\n" + ort() + "0.2 0.15 0.1\n20\n";
    t += "lampe\n" + ort() + "-0.1 0.1 0.1\n20\n";
    t += "lampe\n" + ort() + "0.1 0.1 0.1\n-0.001\n";
    t += "spotlight\n" + ort() + punkt(r.richtung()) + "0.2 0.2 0.2\n20 0.8\n";
    vector e = vector(r.gleich(-4, 4), r.gleich(4, 6), r.gleich(2, 10));
    t += "lightpoly\n" + punkt(e) + punkt(e + vector(2, 0, 0)) + punkt(e + vector(2, 0, 2)) +
         punkt(e + vector(0, 0, 2)) + "0.02 0.02 0.02\n20 1 1 1.4\n";
    return t;
}

// Shadow rays ask only whether the lit object comes first (a polygon also what else does, for
// the rule at the seams of a mesh), and leave out the ray where the point faces away and the
// light is black either way: the light and the counts must be the walk's to the bit, toward
// the points the eye sees and toward points of other objects.
TEST_F(Suchdiff, ShadowRaysLightAndCountAsTheWalk) {
    const vector auge(0, 0, 0);
    long polygone = 0, andere = 0;
    for (unsigned s = 1; s <= SZENEN; s++) {
        Zufall r(s + 300);
        szene(s + 300, Szenenbau(s + 300, s % 3 == 0).bauen() + lichter(r));
        if (HasFatalFailure()) return;
        std::vector<vector> quellen;
        for (lamp* l = pwelt->lampen; l != nullptr; l = l->naechst) quellen.push_back(l->ort);
        for (int k = 0; k < 300; k++) {
            vector D = richtung(r, auge, k), P, N;
            float d;
            obj* o = walksuche(auge, D, &P, &N, &d);
            if (o == nullptr || !nah(P)) continue;
            // The whole local light, by index (with and without its statistics) and by walk
            // with every shadow ray.
            color c[3];
            uint32_t zahl[3][2];
            for (int art = 0; art < 3; art++) {
                Weltwache lauf;
                if (art == 2) lauf.ohneindex();
                suchstatistik = art != 1;
                lichtsparen = art != 2;
                pray.gespart = pray.mehr = 0;
                pray.local_color(o, auge, D, N, P, &c[art]);
                zahl[art][0] = pray.gespart;
                zahl[art][1] = pray.mehr;
            }
            suchstatistik = true;
            lichtsparen = true;
            bool gut = std::memcmp(&c[0], &c[2], sizeof c[0]) == 0 && std::memcmp(&c[1], &c[2], sizeof c[0]) == 0 &&
                       zahl[0][0] == zahl[2][0] && zahl[0][1] == zahl[2][1];
            if (!gut && ++fehler <= 3)
                ADD_FAILURE() << "seed " << seed << ", eye ray " << text(D) << ": light " << c[2].r << " "
                              << c[2].g << " " << c[2].b << " counts " << zahl[2][0] << " " << zahl[2][1]
                              << ", index " << c[0].r << " " << c[0].g << " " << c[0].b << " counts "
                              << zahl[0][0] << " " << zahl[0][1] << ", batch " << c[1].r << " " << c[1].g
                              << " " << c[1].b;
            // The question itself, from each lamp, for the object seen and for any other.
            obj* ziel = k % 2 == 0 ? o : objekte[r.zahl() % objekte.size()];
            for (vector Q : quellen) {
                vector L = unit(P - Q), H, M, W, V;
                float e, f;
                obj* w = walksuche(Q, L, &W, &V, &f);
                // A polygon asked about as small (tested first) and as large (tested last).
                for (bool klein : {false, true}) {
                    obj* b = pray.vorn(Q, L, ziel, &H, &M, &e, klein);
                    bool gut = (b == ziel) == (w == ziel || (ziel->typ == 0 && w == nullptr));
                    if (ziel->typ == 0 && w != ziel && w != nullptr) {
                        polygone++;
                        gut = b == w && std::memcmp(&H, &W, sizeof H) == 0 && std::memcmp(&M, &V, sizeof M) == 0 &&
                              std::memcmp(&e, &f, sizeof e) == 0;
                    } else if (w != ziel) {
                        andere++;
                    }
                    if (!gut && ++fehler <= 3)
                        ADD_FAILURE() << "seed " << seed << " from " << text(Q) << " along " << text(L) << ": walk "
                                      << w << ", index " << b << ", object " << ziel << (klein ? ", small" : "");
                }
            }
        }
    }
    EXPECT_EQ(fehler, 0);
    // Both kinds of answer came up often.
    EXPECT_GT(polygone, 100);
    EXPECT_GT(andere, 100);
}

}  // namespace

namespace {

// A float in a scene text to the bit.
std::string genau(float v) {
    char b[40];
    snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    return b;
}
std::string genau(vector p) { return genau(p.x) + " " + genau(p.y) + " " + genau(p.z) + "\n"; }
std::string kugeltext(vector m, float r) {
    return "sphere\n" + objzeile('N', "0.9 0.3 0.3") + genau(m.x) + " " + genau(m.y) + " " + genau(m.z) +
           " " + genau(r) + " 0 0\n0\n";
}
std::string elipsoidtext(vector m, vector radien, vector w) {
    return "elipsoid\n" + objzeile('N', "0.5 0.8 0.8") + genau(m.x) + " " + genau(m.y) + " " + genau(m.z) + " " +
           genau(radien.x) + " " + genau(radien.y) + " " + genau(radien.z) + " " + genau(w.x) + " " + genau(w.y) +
           " " + genau(w.z) + "\n0\n";
}
std::string torustext(vector m, float ring, float rohr, vector w) {
    return "torus\n" + objzeile('N', "0.6 0.3 0.8") + genau(m.x) + " " + genau(m.y) + " " + genau(m.z) + " " +
           genau(ring) + " " + genau(rohr) + " " + genau(w.x) + " " + genau(w.y) + " " + genau(w.z) + "\n0\n";
}
std::string blocktext(vector q, vector e1, vector e2, vector e3) {
    return "block\n" + objzeile('N', "0.8 0.8 0.2") + genau(q) + genau(q + e1) + genau(q + e1 + e2) + genau(q + e2) +
           genau(q + e3) + genau(q + e1 + e3) + genau(q + e1 + e2 + e3) + genau(q + e2 + e3) + "0\n";
}
std::string polygontext(const std::vector<vector>& p, char rolle = 'N') {
    std::string t = "polygon\n" + objzeile(rolle, "0.3 0.8 0.6") + std::to_string(p.size()) + "\n";
    for (vector q : p) t += genau(q);
    return t + "0\n";
}
// A cylinder (r > 0) or double cone (r < 0) along A to B, kept between the planes across the axis
// at A + s0 (B - A) and A + s1 (B - A), squares of side 2 h.
std::string zylindertext(vector A, vector B, float r, float s0, float s1, float h) {
    vector e = B - A, n = unit(e);
    vector u = unit(cross(n, std::fabs(n.x) < 0.9f ? vector(1, 0, 0) : vector(0, 1, 0))) * h, v = cross(n, u);
    vector p = A + s0 * e, q = A + s1 * e;
    return "cone\n" + objzeile('N', "0.9 0.6 0.2") + genau(A) + genau(B) + genau(r) + " 0 0\n0\n" +
           polygontext({p - u - v, p - u + v, p + u + v, p + u - v}, 'S') +
           polygontext({q - u - v, q + u - v, q + u + v, q - u + v}, 'S');
}

// Up to hoch, spread evenly over its last few decades.
float logisch(Zufall& r, double hoch, double dekaden = 3) {
    return static_cast<float>(hoch * std::pow(10.0, -dekaden * r.gleich(0, 1)));
}

struct Strahl {
    vector S, D;
};

float achse(vector v, int a) { return (&v.x)[a]; }

// The line from S in the plane across axis a through S towards the foot of c in that plane,
// moved across by quer: it passes c at |S_a - c_a| and a little more. A box around c that ends
// below that plane misses it.
Strahl ueber(vector S, vector c, int a, float quer) {
    vector T = c;
    (&T.x)[a] = achse(S, a);
    (&T.x)[(a + 1) % 3] += quer;
    vector D = T - S;
    (&D.x)[a] = 0;
    return Strahl{S, D};
}

// B moved across axis a to h beyond the point of the sphere (c, r) farthest along a (vz 1) or
// against it (vz -1).
vector angehoben(vector B, vector c, float r, int a, float vz, float h) {
    (&B.x)[a] = achse(c, a) + vz * (r + h);
    return B;
}

// A polygon around centre m of size s across axis a, plane to the bit, its edges along the
// other axes and so on the faces of its box: a square, or a right triangle (n 3); or a
// triangle turned anyhow (a -1).
std::vector<vector> vieleck(Zufall& r, vector m, float s, int a, int n) {
    if (a < 0) {
        vector u = r.richtung(), v = unit(cross(u, r.richtung()));
        return {m + s * u, m + s * v, m - s * u};
    }
    vector u(0, 0, 0), v(0, 0, 0);
    (&u.x)[(a + 1) % 3] = s;
    (&v.x)[(a + 2) % 3] = s;
    if (n == 3) return {m - u - v, m + u - v, m - u + v};
    return {m - u - v, m + u - v, m + u + v, m - u + v};
}

// The direction through place (u, v) of the face of a mask's cube across axis m (vz -1: the
// face against it): its part along m is vz, its others u and v.
vector flaeche(int m, float vz, float u, float v) {
    vector D(0, 0, 0);
    (&D.x)[m] = vz;
    (&D.x)[(m + 1) % 3] = u;
    (&D.x)[(m + 2) % 3] = v;
    return D;
}

// Spheres seen from S, each just short of a corner of the cells of a mask's faces, whatever
// their size (every 1/32 is a corner): the cone of directions that meets it ends tau short of the
// corner along the cells' diagonal, on the faces' middle lines, where a cell's test reaches least
// beyond the cell. The cell beyond the corner holds lines the test takes from far enough, and
// only the cone's margins reach into it. Five corners two cells apart on each face (m -1), so
// that no other cone reaches into that cell, or nine on the face across axis m (vz).
std::string eckkugeln(Zufall& r, vector S, int m, float vz, float dlo, float dhi) {
    std::string t;
    for (int k = 0; k < (m < 0 ? 30 : 9); k++) {
        int f = m < 0 ? k % 6 : 2 * m + (vz < 0), e = k / 6;
        int i = e == 1 ? 2 : e == 2 ? -2 : 0, j = e == 3 ? 2 : e == 4 ? -2 : 0;
        if (m >= 0) i = 2 * (k % 3) - 2, j = 2 * (k / 3) - 2;
        double d = r.gleich(dlo, dhi), rad = r.gleich(0.1f, 1), w = std::asin(rad / d) + logisch(r, 3e-4);
        vector K = unit(flaeche(f / 2, f % 2 ? -1.0f : 1.0f, i / 32.0f, j / 32.0f));
        vector innen = -1.0f * flaeche(f / 2, 0, 1, 1);
        innen = unit(innen - dot(innen, K) * K);
        vector A = static_cast<float>(std::cos(w)) * K + static_cast<float>(std::sin(w)) * innen;
        t += kugeltext(S + static_cast<float>(d) * A, static_cast<float>(rad));
    }
    return t;
}

}  // namespace

// Rays where the hit tests' rounding takes a line a hair beyond a surface or an outline, or the
// octree's sphere test a line beyond a node sphere, each row where one margin alone holds those
// hits (or counts): a box, cell or list without it misses what the walk finds. Lines over the
// points of spheres where their boxes touch them, at heights up to what the rounding reaches;
// lines just past the edges of polygons; the rays' origins near and far, some with a mask.
TEST_F(Suchdiff, RaysWhereTheTestsRoundingReachesBeyondTheSurface) {
    struct Fall {
        const char* rand;  // the margin its rays need
        std::function<std::string(Zufall&)> szene;
        std::function<Strahl(Zufall&)> strahl;
        vector maske = vector(0, 0, 0);  // the origin of all its rays, with a mask
        bool mitmaske = false;
        unsigned szenen = 4;
    };
    auto kugel = [this](Zufall& r) {
        std::vector<sphere*> k;
        for (obj* o : objekte)
            if (o->typ == 1) k.push_back(static_cast<sphere*>(o->geometrie));
        return k[r.zahl() % k.size()];
    };
    auto nahe = [](Zufall& r) { return vector(r.gleich(-1, 1), r.gleich(-1, 1), r.gleich(-1, 1)); };
    auto fern = [](Zufall& r, float lo, float hi) {
        return r.richtung() * std::pow(10.0f, r.gleich(std::log10(lo), std::log10(hi)));
    };
    // The square of the farthest a line from S to the sphere (c, r) runs from the world's origin.
    auto weite = [](vector S, vector c, float r) {
        double l = abs(S) + abs(c) + r;
        return l * l;
    };
    // A line from near B over a sphere's extreme point along one of the first achsen axes, up
    // to 1e-6 L^2 / r beyond it.
    auto ueberkugel = [&](Zufall& r, vector B, int achsen) {
        sphere* s = kugel(r);
        int a = static_cast<int>(r.zahl() % static_cast<unsigned>(achsen));
        float vz = r.ja(0.5f) ? 1.0f : -1.0f;
        double h = 1e-6 * weite(angehoben(B, s->mitte, s->radius, a, vz, 0), s->mitte, s->radius) / s->radius;
        Strahl x = ueber(angehoben(B, s->mitte, s->radius, a, vz, logisch(r, h)), s->mitte, a,
                         r.ja(0.5f) ? 0 : s->radius * r.gleich(-1e-3f, 1e-3f));
        if (r.ja(0.3f)) x.D = x.D * r.gleich(0.01f, 10);
        return x;
    };
    // A line from S at a point of a polygon's edge or corner, up to hoch beyond it in its plane,
    // scaled (the line's parameter at the plane is then not 1, which the test would get exact).
    auto kante = [&](Zufall& r, vector S, double hoch) {
        std::vector<polygon*> p;
        for (obj* o : objekte)
            if (o->typ == 0) p.push_back(static_cast<polygon*>(o->geometrie));
            else if (o->typ == 11)
                for (polygon& q : static_cast<block*>(o->geometrie)->seite) p.push_back(&q);
        polygon* q = p[r.zahl() % p.size()];
        int n = q->anzahl, i = static_cast<int>(r.zahl() % static_cast<unsigned>(n));
        vector a = q->punkt[i], b = q->punkt[(i + 1) % n], m(0, 0, 0);
        for (int j = 0; j < n; j++) m = m + (1.0f / static_cast<float>(n)) * q->punkt[j];
        vector E = r.ja(0.3f) ? a : a + r.gleich(0.05f, 0.95f) * (b - a);
        vector w = unit(E - m - dot(E - m, q->normale) * q->normale);
        // now and then just inside
        return Strahl{S, (E + (r.ja(0.2f) ? -1 : 1) * logisch(r, hoch) * w - S) * r.gleich(0.3f, 3)};
    };
    // Two clusters of three small spheres at opposite corners of their box: the octree's root
    // keeps no object and has a node for each, whose spheres bound the root's box on three
    // sides each. P: the first cluster's place.
    auto haufen = [](vector P, float gross) {
        return [P, gross](Zufall& r) {
            std::string t;
            const float sigma = gross * r.gleich(0.02f, 1), rho = sigma * r.gleich(0.05f, 0.3f);
            for (vector Q : {P, P + vector(20, 20, 20)})
                for (vector e : {vector(1, 0, 0), vector(0, 1, 0), vector(0, 0, 1)})
                    t += kugeltext(Q + sigma * e, rho);
            return t;
        };
    };
    // A line of length l from near B over one of those node spheres, where it bounds the root's
    // box, at a height h above it: mostly up to the greatest height at which the walk's sphere
    // test still takes such a line (found by halving), now and then a little beyond.
    auto ueberknoten = [&](Zufall& r, vector B, float l) {
        EXPECT_TRUE(knoten.size() == 3 && knoten[0]->anzahl == 0) << "the clusters' octree";
        tree* t = knoten[1 + r.zahl() % 2];
        int a = static_cast<int>(r.zahl() % 3);
        float vz = t->mitte.x > knoten[0]->mitte.x ? 1.0f : -1.0f;
        auto linie = [&](double h) {
            Strahl x = ueber(angehoben(B, t->mitte, t->radius, a, vz, static_cast<float>(h)), t->mitte, a, 0);
            x.D = unit(x.D) * l;
            return x;
        };
        auto genommen = [&](double h) {
            Strahl x = linie(h);
            return t->hit_object(x.S, x.D);
        };
        // As far off again as the sphere and B are from each other, no rounding takes the line.
        // Halving down to the first height taken (from far off, the rounding decides even
        // through the middle), then halving between the two.
        double draussen = t->radius + abs(B - t->mitte), drin = draussen;
        for (int k = 0; k < 100 && (drin == draussen || !genommen(drin)); k++) {
            draussen = drin;
            drin = 0.5 * drin;
        }
        if (!genommen(drin)) drin = 0;
        for (int k = 0; k < 100 && drin > 0 && static_cast<float>(drin) != static_cast<float>(draussen); k++)
            (genommen(0.5 * (drin + draussen)) ? drin : draussen) = 0.5 * (drin + draussen);
        return linie(r.ja(0.8f) ? logisch(r, drin, 1) : drin * r.gleich(1, 1.01f));
    };
    // A line from S into the cell beyond the corner that a sphere's cone ends short of.
    auto ecke = [&](Zufall& r, vector S) {
        vector A = kugel(r)->mitte - S;
        int m = std::fabs(A.x) >= std::fabs(A.y) && std::fabs(A.x) >= std::fabs(A.z) ? 0
                : std::fabs(A.y) >= std::fabs(A.z)                                    ? 1
                                                                                      : 2;
        float n = std::fabs(achse(A, m));
        float u = std::ceil(achse(A, (m + 1) % 3) / n * 32) / 32 + logisch(r, 1e-5);
        float v = std::ceil(achse(A, (m + 2) % 3) / n * 32) / 32 + logisch(r, 1e-5);
        return Strahl{S, flaeche(m, achse(A, m) > 0 ? 1.0f : -1.0f, u, v)};
    };
    // Thirty spheres in the box lo..hi, their radii from rlo to rhi.
    auto kugeln = [](vector lo, vector hi, float rlo, float rhi) {
        return [=](Zufall& r) {
            std::string t;
            for (int i = 0; i < 30; i++)
                t += kugeltext(vector(r.gleich(lo.x, hi.x), r.gleich(lo.y, hi.y), r.gleich(lo.z, hi.z)),
                               r.gleich(rlo, rhi));
            return t;
        };
    };
    // The point of an ellipsoid or a torus farthest along axis a (vz 1) or against it (vz -1),
    // worked out in its own axes.
    auto aussen = [](obj* o, int a, float vz) {
        vector w(0, 0, 0);
        (&w.x)[a] = vz;
        if (o->typ == 8) {
            elipsoid* e = static_cast<elipsoid*>(o->geometrie);
            rotation(&w, vector(0, 0, 0), e->drehung);
            vector r = e->radien, q(r.x * w.x, r.y * w.y, r.z * w.z);
            vector p(r.x * q.x, r.y * q.y, r.z * q.z);
            p = (1 / abs(q)) * p;
            rotationback(&p, e->drehung);
            return e->mitte + p;
        }
        torus* t = static_cast<torus*>(o->geometrie);
        rotation(&w, vector(0, 0, 0), t->drehung);
        vector ring(w.x, 0, w.z);
        vector p = (dot(ring, ring) > 1e-12f ? t->ringradius * unit(ring) : vector(t->ringradius, 0, 0)) +
                   t->rohrradius * w;
        rotationback(&p, t->drehung);
        return t->mitte + p;
    };
    // A line from near B over the extreme point of an ellipsoid or torus along one of the first
    // achsen axes, up to hoch beyond it, or as far below it, where it meets the solid by a hair.
    auto ueberform = [&](Zufall& r, vector B, int achsen, double hoch) {
        std::vector<obj*> k;
        for (obj* o : objekte)
            if (o->typ == 8 || o->typ == 10) k.push_back(o);
        obj* o = k[r.zahl() % k.size()];
        int a = static_cast<int>(r.zahl() % static_cast<unsigned>(achsen));
        float vz = r.ja(0.5f) ? 1.0f : -1.0f;
        vector P = aussen(o, a, vz);
        Strahl x = ueber(angehoben(B, P, 0, a, vz, (r.ja(0.5f) ? 1 : -1) * logisch(r, hoch, 5)), P, a, 0);
        if (r.ja(0.3f)) x.D = x.D * r.gleich(0.01f, 10);
        return x;
    };
    // Thirty solids in the box lo..hi of sizes rlo to rhi, turned anyhow: blocks (bloecke), or
    // ellipsoids (a third of them round) and tori.
    auto formen = [](vector lo, vector hi, float rlo, float rhi, bool bloecke = false) {
        return [=](Zufall& r) {
            std::string t;
            for (int i = 0; i < 30; i++) {
                vector m(r.gleich(lo.x, hi.x), r.gleich(lo.y, hi.y), r.gleich(lo.z, hi.z));
                float g = r.gleich(rlo, rhi);
                vector w(r.gleich(0, 3), r.gleich(0, 3), r.gleich(0, 3));
                if (bloecke) {
                    vector e1 = r.richtung() * g, e2 = unit(cross(e1, r.richtung())) * (g * r.gleich(0.1f, 1));
                    t += blocktext(m, e1, e2, unit(cross(e1, e2)) * (g * r.gleich(0.1f, 1)));
                } else if (i % 3 == 0) {
                    t += elipsoidtext(m, vector(g, g, g), w);
                } else if (i % 3 == 1) {
                    t += elipsoidtext(m, vector(g, g * r.gleich(0.1f, 1), g * r.gleich(0.1f, 1)), w);
                } else {
                    t += torustext(m, g, g * r.gleich(0.02f, 0.5f), w);
                }
            }
            return t;
        };
    };
    // Fifteen cylinders and double cones cut by two clip planes (achsen: cylinders along the
    // world's axes alone, whose boxes fit them closely).
    auto zylinder = [](bool achsen) {
        return [achsen](Zufall& r) {
            std::string t;
            for (int i = 0; i < 15; i++) {
                vector A(r.gleich(-8, 8), r.gleich(-8, 8), r.gleich(5, 30)), e(0, 0, 0);
                float l = r.gleich(0.3f, 3);
                if (achsen) {
                    (&e.x)[r.zahl() % 3] = r.ja(0.5f) ? l : -l;
                    t += zylindertext(A, A + e, l * r.gleich(0.1f, 0.3f), 0.3f, 1, 4 * l);
                    continue;
                }
                vector B = A + l * (r.ja(0.3f) ? vector(0, 1, 0) : r.richtung());
                bool kegel = r.ja(0.5f);
                float s0 = kegel && r.ja(0.3f) ? -0.5f : 0.3f;
                t += zylindertext(A, B, (kegel ? -1 : 1) * l * r.gleich(0.1f, 0.6f), s0, 1, 4 * l);
            }
            return t;
        };
    };
    auto einzylinder = [this](Zufall& r) {
        std::vector<cone*> k;
        for (obj* o : objekte)
            if (o->typ == 9) k.push_back(static_cast<cone*>(o->geometrie));
        return k[r.zahl() % k.size()];
    };
    const vector weg(2000, 0, 0);  // a far origin with a mask

    const Fall faelle[] = {
        {"kugelzugabe, 1e-6 m^2 / r: spheres far off, lines from near the world's origin",
         kugeln(vector(-30, -30, 500), vector(30, 30, 3000), 0.02f, 5),
         [&](Zufall& r) { return ueberkugel(r, nahe(r), 2); }},
        {"q1: spheres near the world's origin, lines from far off",
         kugeln(vector(-5, -5, -5), vector(5, 5, 5), 0.05f, 2),
         [&](Zufall& r) { return ueberkugel(r, fern(r, 1e3f, 3e4f), 3); }},
        {"none of its own for 2 |S| m / r, which 1e-6 (|S|^2 + m^2) / r holds: spheres and lines' "
         "origins far off on either side",
         kugeln(vector(-20, -20, 800), vector(20, 20, 1500), 0.2f, 5),
         [&](Zufall& r) {
             return ueberkugel(r, vector(r.gleich(-20, 20), r.gleich(-20, 20), -r.gleich(800, 1500)), 2);
         }},
        {"0.01 d: large polygons, lines just past their edges",
         [](Zufall& r) {
             std::string t;
             for (int i = 0; i < 12; i++) {
                 // well off the lines' origins, which the lines then cross at a slant
                 vector m(r.gleich(-10, 10), r.gleich(-10, 10), r.gleich(-10, 10));
                 (&m.x)[i % 3] = r.ja(0.5f) ? r.gleich(20, 60) : -r.gleich(20, 60);
                 t += polygontext(vieleck(r, m, r.gleich(20, 200), i % 3, 3 + i % 2));
             }
             return t;
         },
         [&](Zufall& r) { return kante(r, nahe(r), 3e-2); }},
        {"1e-5 |centre|: small polygons far off, lines just past their edges from near the world's origin",
         [](Zufall& r) {
             std::string t;
             for (int i = 0; i < 12; i++)
                 t += polygontext(vieleck(r, r.richtung() * r.gleich(3e4f, 2e5f), r.gleich(0.02f, 0.2f),
                                          i % 4 - 1, 3 + i % 2));
             return t;
         },
         [&](Zufall& r) { return kante(r, nahe(r), 1e-2); }},
        {"pa: small polygons near the world's origin, lines just past their edges from far off",
         [](Zufall& r) {
             // Two, and a large one away from them: they stay with it at the octree's root, whose
             // sphere is large enough for its test to take lines from that far.
             std::string t = polygontext(vieleck(r, vector(0, 0, -1e4f), 3e3f, 2, 3));
             for (int i = 0; i < 2; i++)
                 t += polygontext(vieleck(r, vector(r.gleich(0, 2), r.gleich(0, 2), r.gleich(0, 2)),
                                          r.gleich(0.03f, 0.1f), static_cast<int>(r.zahl() % 4) - 1, 3 + i));
             return t;
         },
         [&](Zufall& r) {
             vector S = fern(r, 1e5f, 9e5f);
             return kante(r, S, 1e-7 * abs(S));
         },
         vector(0, 0, 0), false, 16},  // the box test's own rounding by |S| mostly goes the same way
        {"node spheres' 2e-3 m: node spheres far off, lines from near the world's origin",
         haufen(vector(0, 0, 3000), 0.05f),
         [&](Zufall& r) { return ueberknoten(r, nahe(r), 1); }},
        {"q1 / q: node spheres near the world's origin, lines from far off", haufen(vector(0, 0, 0), 1),
         [&](Zufall& r) { return ueberknoten(r, fern(r, 1e3f, 3e4f), 1); }},
        {"knotenpa: node spheres, short lines", haufen(vector(0, 0, 0), 1),
         [&](Zufall& r) { return ueberknoten(r, 0.01f * nahe(r), r.gleich(1e-3f, 1.5e-3f)); }},
        {"a box's margin in a mask's cells and lists: spheres near the world's origin, lines from a far "
         "origin",
         [](Zufall& r) {
             // just below or above the planes y = 0 and z = 0 through that origin
             std::string t;
             for (int i = 0; i < 30; i++) {
                 float rad = r.gleich(0.05f, 2);
                 vector c(r.gleich(-5, 5), r.gleich(-5, 5), r.gleich(-5, 5));
                 (&c.x)[1 + i % 2] = (i % 4 < 2 ? 1 : -1) * (rad + logisch(r, 1e-6 * 2000 * 2000 / rad));
                 t += kugeltext(c, rad);
             }
             return t;
         },
         [&](Zufall& r) {
             sphere* s = kugel(r);
             return ueber(weg, s->mitte, std::fabs(s->mitte.y) < std::fabs(s->mitte.z) ? 1 : 2,
                          r.ja(0.5f) ? 0 : s->radius * r.gleich(-1e-3f, 1e-3f));
         },
         weg, true},
        {"kugelzugabe in a mask's cones: spheres far off, lines just past their cones from the eye",
         [](Zufall& r) { return eckkugeln(r, vector(0, 0, 0), -1, 1, 1500, 3000); },
         [&](Zufall& r) { return ecke(r, vector(0, 0, 0)); }, vector(0, 0, 0), true},
        {"a ray's margin in a mask's cones: spheres near the world's origin, lines just past their cones "
         "from a far origin",
         [weg](Zufall& r) { return eckkugeln(r, weg, 0, -1, 1990, 2010); },
         [&](Zufall& r) { return ecke(r, weg); },
         weg, true},
        {"a box's margin in a mask's list order: spheres near the world's origin, lines at their middles "
         "from a far origin, a wall just before each",
         [](Zufall& r) {
             std::string t;
             for (int i = 0; i < 15; i++) {
                 vector c(r.gleich(-5, 5), r.gleich(-5, 5), r.gleich(-5, 5));
                 float rad = r.gleich(0.5f, 2);
                 // the sphere's hits from there lie up to about 0.4 / r before it
                 vector wand = c + vector(rad + r.gleich(0, 0.2f), 0, 0);
                 t += kugeltext(c, rad) + polygontext(vieleck(r, wand, 0.2f * rad, 0, 4));
             }
             return t;
         },
         [&](Zufall& r) {
             sphere* s = kugel(r);
             vector quer(0, r.gleich(-1, 1), r.gleich(-1, 1));
             return Strahl{weg, s->mitte + 0.1f * s->radius * quer - weg};
         },
         weg, true},
        {"1e-5 m for ellipsoids and tori, 4e-6 m^2 / r for round ellipsoids: far off, lines over their "
         "extreme points from near the world's origin",
         formen(vector(-30, -30, 500), vector(30, 30, 3000), 0.02f, 5),
         [&](Zufall& r) { return ueberform(r, nahe(r), 2, 1e-5 * 3000); }},
        {"the same near the world's origin, lines from far off", formen(vector(-5, -5, -5), vector(5, 5, 5), 0.05f, 2),
         [&](Zufall& r) { return ueberform(r, fern(r, 1e3f, 3e4f), 3, 1e-3); }},
        {"0.01 d + 1e-5 |centre| of the faces for blocks: lines just past their edges, near and far",
         formen(vector(-30, -30, 50), vector(30, 30, 2000), 0.02f, 5, true),
         [&](Zufall& r) { return kante(r, r.ja(0.5f) ? nahe(r) : fern(r, 1e3f, 3e4f), 1e-2); }},
        {"node spheres' boxes for cylinders and double cones cut by clip planes: lines nearly along "
         "their axes and their slopes, from near and far",
         zylinder(false),
         [&](Zufall& r) {
             cone* z = einzylinder(r);
             vector a = z->achse;
             if (z->kegel && r.ja(0.5f)) {
                 // along the slope: turned away from the axis by the cone's half angle
                 vector q = unit(cross(a, r.richtung()));
                 float w = std::atan(z->radius / z->laenge);
                 a = std::cos(w) * a + std::sin(w) * q;
             }
             a = unit(a + logisch(r, 1e-2, 5) * r.richtung());
             if (r.ja(0.5f)) a = -1.0f * a;
             // from off the solid by up to many radii, before it along the line
             vector M = z->punkta + r.gleich(-1, 2) * z->laenge * z->achse;
             vector Q = M + z->radius * r.gleich(0, 20) * unit(cross(z->achse, r.richtung()));
             float weit = r.ja(0.5f) ? r.gleich(1, 10) : r.gleich(100, 3000);
             return Strahl{Q - weit * a, a * r.gleich(0.3f, 3)};
         }},
        {"WACHE: cylinders cut by clip planes, lines so nearly along their axes that the solver takes them "
         "from several radii off (a linear root, or a double root at the line's nearest point)",
         zylinder(true),
         [&](Zufall& r) {
             cone* z = einzylinder(r);
             vector a = z->achse, w = unit(cross(a, r.richtung())), q = cross(a, w);
             // X in the stretch, rho from the axis; the line through X nearly along the axis
             float rho = z->radius * r.gleich(4, 10), weit = r.gleich(30, 3000);
             vector X = z->punkta + r.gleich(0.35f, 0.95f) * z->laenge * a + rho * w;
             if (r.ja(0.5f)) {
                 // a linear root at X: from O, rho from the axis, D's part across it (rho^2 -
                 // r^2) / 2 t rho outward, so that -c / b = t
                 float dq = (rho * rho - z->radius * z->radius) / (2 * weit * rho);
                 vector D = a + dq * w;
                 return Strahl{X - weit * D, D};
             }
             // a double root at X: the line's nearest point to the axis, a of its part across
             // the axis just below 2.5e-9 / (rho^2 - r^2)
             float quer = std::sqrt(2.5e-9f / (rho * rho - z->radius * z->radius)) * r.gleich(0.5f, 1);
             vector D = a + quer * q;
             return Strahl{X - weit * D, D};
         }},
        {"a cylinder's guard of the origins inside it: clipped cylinders, lines from inside beyond the kept "
         "stretch, whose crossing behind, mirrored ahead, lands in the stretch up to three radii off the axis",
         zylinder(true),
         [&](Zufall& r) {
             cone* z = einzylinder(r);
             vector a = z->achse, w = unit(cross(a, r.richtung()));
             // the crossing behind on the surface, far before the stretch; its mirror in the
             // stretch across the axis from it; the origin midway, inside
             vector B = z->punkta - r.gleich(2, 5) * z->laenge * a + z->radius * w;
             vector M = z->punkta + r.gleich(0.35f, 0.95f) * z->laenge * a - z->radius * r.gleich(1.2f, 2.8f) * w;
             vector S = 0.5f * (B + M);
             return Strahl{S, (M - S) * r.gleich(0.3f, 3)};
         }},
        {"the box of a clipped double cone: cones along the world's axes, lines that touch or just enter "
         "their solid near the ends of the kept stretch, across the axis and along the slope",
         [](Zufall& r) {
             std::string t;
             for (int i = 0; i < 15; i++) {
                 vector A(r.gleich(-8, 8), r.gleich(-8, 8), r.gleich(5, 30)), e(0, 0, 0);
                 float l = r.gleich(0.3f, 3);
                 (&e.x)[r.zahl() % 3] = r.ja(0.5f) ? l : -l;
                 t += zylindertext(A, A + e, -l * r.gleich(0.1f, 1.5f), r.ja(0.3f) ? -0.5f : 0.3f, 1, 4 * l);
             }
             return t;
         },
         [&](Zufall& r) {
             cone* z = einzylinder(r);
             // X on the surface, at an end of the stretch or anywhere in it, a little inside
             vector a = z->achse;
             float s = r.ja(0.5f) ? 1 : r.ja(0.3f) ? (r.ja(0.5f) ? 0.3f : -0.5f) : r.gleich(-0.5f, 1);
             s *= z->laenge * (1 - logisch(r, 1e-2, 4) * (r.ja(0.5f) ? 1 : -1));
             vector w = unit(cross(a, r.richtung()));
             float rho = std::fabs(s) * z->radius / z->laenge * (1 - logisch(r, 1e-2, 4));
             vector X = z->punkta + s * a + rho * w;
             // along the surface there: across the axis, or along the slope, tilted a little
             vector n = unit(z->laenge * w - (s < 0 ? -1.0f : 1.0f) * z->radius * a);
             vector quer = cross(a, w), hang = unit(cross(n, quer));
             float b = r.gleich(0, 6.2831853f);
             vector D = unit(std::cos(b) * quer + std::sin(b) * hang + logisch(r, 1e-2, 4) * r.richtung());
             float weit = r.ja(0.5f) ? r.gleich(1, 10) : r.gleich(30, 3000);
             return Strahl{X - weit * D, D * r.gleich(0.3f, 3)};
         }},
        {"the box of a clipped double cone, grown by what a double root admits: thin cones near the world's "
         "origin, lines along the slope just outside the rim whose a just passes the guard",
         [](Zufall& r) {
             std::string t;
             for (int i = 0; i < 15; i++) {
                 vector A(r.gleich(-1, 1), r.gleich(-1, 1), r.gleich(-1, 1)), e(0, 0, 0);
                 float l = r.gleich(0.5f, 2);
                 (&e.x)[r.zahl() % 3] = r.ja(0.5f) ? l : -l;
                 t += zylindertext(A, A + e, -l * r.gleich(0.001f, 0.01f), 0.3f, 1, 4 * l);
             }
             return t;
         },
         [&](Zufall& r) {
             cone* z = einzylinder(r);
             // X just below the rim, f = rho^2 - k^2 s^2 = E there and least along the line: a
             // double root when E < 2.5e-9 / a
             vector a = z->achse, w = unit(cross(a, r.richtung())), q = cross(a, w);
             double k = double(z->radius) / z->laenge, s = z->laenge * (1 - 1e-4);
             double at = r.gleich(1.3e-4f, 2e-4f), E = r.gleich(0.5f, 0.95f) * 2.5e-9 / at;
             double rho = std::sqrt(k * k * s * s + E), dx = k * k * s / rho;
             double dz = std::sqrt(at + k * k - dx * dx);
             vector X = z->punkta + static_cast<float>(s) * a + static_cast<float>(rho) * w;
             vector D = a + static_cast<float>(dx) * w + static_cast<float>(r.ja(0.5f) ? dz : -dz) * q;
             return Strahl{X - r.gleich(0.5f, 3) * D, D};
         }},
        {"the ray's margin for partners' boxes: spheres with a clip plane that misses the lines, lines from "
         "far off",
         [](Zufall& r) {
             std::string t;
             for (int i = 0; i < 20; i++) {
                 vector c(r.gleich(-5, 5), r.gleich(-5, 5), r.gleich(-5, 5));
                 t += kugeltext(c, r.gleich(0.05f, 2));
                 t += polygontext(vieleck(r, c + vector(0, 0, 50), 0.5f, 2, 4), 'S');
             }
             return t;
         },
         [&](Zufall& r) { return ueberkugel(r, fern(r, 1e3f, 3e4f), 3); }},
        {"partners never pruned: a sphere cut by a clip plane that the lines run along, a wall before it",
         [](Zufall& r) {
             // a plane that holds lines from near the origin to the sphere, tilted anyhow about them
             float w = r.gleich(0, 6.2831853f);
             vector c(0, 0, 20), n = unit(vector(std::cos(w), std::sin(w), r.gleich(-0.2f, 0.2f)));
             vector u = unit(cross(n, vector(0, 1, 0))) * 6.0f, v = unit(cross(n, u)) * 6.0f;
             return kugeltext(c, 1) + polygontext({c - u - v, c + u - v, c + u + v, c - u + v}, 'S') +
                    polygontext(vieleck(r, vector(0, 0, 18), 0.5f, 2, 4));
         },
         [&](Zufall& r) {
             // From the plane, within its rounding, through the sphere's middle: the clip plane's
             // hit may then lie anywhere along the line, before the wall too.
             vector n(0, 0, 0), c(0, 0, 20);
             for (obj* o : objekte)
                 if (o->partner != nullptr) n = static_cast<polygon*>(o->partner->geometrie)->normale;
             vector quer = unit(cross(n, vector(0, 0, 1)));
             vector S = c - 20.0f * unit(vector(0, 0, 1) - n.z * n) + r.gleich(-1e-3f, 1e-3f) * quer;
             return Strahl{S, (c + r.gleich(-0.2f, 0.2f) * quer - S) * r.gleich(0.5f, 2)};
         }},
        {"the planes' guard and the room of a plane's hit: objects of every kind cut by a plane at any "
         "slant, a wall before each, lines within a few times the guard's angle of the plane, from near "
         "and far",
         [](Zufall& r) {
             std::string t;
             for (int i = 0; i < 14; i++) {
                 vector c(r.gleich(-6, 6), r.gleich(-6, 6), r.gleich(12, 30)), e = r.richtung();
                 float s = r.gleich(0.5f, 2);
                 switch (i % 7) {
                 case 0: t += kugeltext(c, s); break;
                 case 1: {
                     vector e1 = r.richtung() * s, e2 = unit(cross(e1, r.richtung())) * s, e3 = unit(cross(e1, e2)) * s;
                     t += blocktext(c - 0.5f * (e1 + e2 + e3), e1, e2, e3);
                     break;
                 }
                 case 2: t += elipsoidtext(c, vector(s, 0.5f * s, 0.8f * s), r.richtung()); break;
                 case 3: t += elipsoidtext(c, vector(s, s, s), vector(0, 0, 0)); break;
                 case 4: t += torustext(c, 0.7f * s, 0.2f * s, r.richtung()); break;
                 default: t += zylindertext(c - s * e, c + s * e, (i % 7 == 5 ? 0.4f : -0.6f) * s, -0.5f, 1, 3 * s);
                 }
                 // one more plane, tilted anyhow but not across the view
                 vector n = r.richtung();
                 n.z *= 0.6f;
                 n = unit(n);
                 vector q = c + r.gleich(-0.5f, 0.5f) * s * n;
                 vector u = unit(cross(n, vector(0, 0, 1))) * 4.0f, v = cross(n, u);
                 t += polygontext({q - u - v, q + u - v, q + u + v, q - u + v}, 'S');
                 // the wall
                 t += polygontext(vieleck(r, vector(c.x, c.y, c.z - s * r.gleich(2, 4)), 1.5f * s, 2, 4));
             }
             return t;
         },
         [&](Zufall& r) {
             // A plane of a clipped object, a point of it near the object, and a line through
             // that point as nearly towards +z as the plane allows, tilted out of it by a few
             // times the guard's angle at most.
             std::vector<obj*> ebenen, haupt;
             for (obj* o : objekte)
                 for (obj* p = o->partner; p != nullptr; p = p->partner)
                     if (p->typ == 0 && p->rolle == 1) {
                         ebenen.push_back(p);
                         haupt.push_back(o);
                     }
             size_t k = r.zahl() % ebenen.size();
             polygon* q = static_cast<polygon*>(ebenen[k]->geometrie);
             vector lo, hi;
             box(haupt[k], &lo, &hi);
             vector n = q->normale, m = 0.5f * (lo + hi), w = unit(cross(n, r.richtung()));
             vector X = m - dot(m - q->punkt[0], n) * n + r.gleich(-0.5f, 0.5f) * abs(hi - lo) * w;
             vector u = unit(vector(0, 0, 1) - n.z * n);
             u = unit(u + r.gleich(-0.3f, 0.3f) * cross(n, u));
             static const float winkel[] = {0, 1e-6f, 1e-4f, 0.3f, 0.9f, 0.99f, 1.01f, 1.2f, 2, 5};
             float f = winkel[r.zahl() % 10] * static_cast<float>(ebenenwache::FLACH);
             vector D = unit(u + (r.ja(0.5f) ? f : -f) * n);
             float weit = r.ja(0.5f) ? r.gleich(5, 40) : r.gleich(1e3f, 3e4f);
             return Strahl{X - weit * D, D * r.gleich(0.3f, 3)};
         }},
    };
    for (const Fall& f : faelle)
        for (unsigned s = 1; s <= f.szenen; s++) {
            Zufall r(static_cast<unsigned>(1000 * (&f - faelle) + s));
            szene(s, f.szene(r));
            if (HasFatalFailure()) return;
            if (f.mitmaske) {
                ASSERT_TRUE(psuche->maskefuer(f.maske)) << f.rand;
            }
            for (int i = 0; i < 3000; i++) {
                Strahl x = f.strahl(r);
                vergleiche(f.rand, x.S, x.D);
            }
        }
    EXPECT_EQ(fehler, 0);
}
