// The octree's build against the straightforward one, which asks every object's primitive for
// every octant at every level: random scenes of every primitive kind, meshes, objects on the
// dividing planes, boxes without extent, planets and polygons whose vertices are no numbers.
// Every node must come out the same: its box and sphere to the bit, its objects in order, its
// children.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/block.h"
#include "geometry/cone.h"
#include "geometry/elipsoid.h"
#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "geometry/torus.h"
#include "geometry/tree.h"

namespace {

struct Knoten {
    uint32_t anzahl;
    vector min, max, mitte;
    float radius;
    std::vector<obj*> objekte;
    unsigned kinder;  // bit i: a child in octant i
};

bool gleich(vector a, vector b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What the primitive answers, the cylinder's and cone's box reaching as far as its clip planes.
bool frage(obj* o, vector lo, vector hi) {
    vector b1, b2;
    if (o->typ == 9) return static_cast<cone*>(o->geometrie)->testobjekt(o->partner, &b1, &b2, lo, hi);
    return o->geometrie->testgrobj(&b1, &b2, lo, hi);
}

// Box around the boxes of every object of the list (as frage sees them); answers their number.
// bmin and bmax stay as they are for an empty list.
unsigned long listenbox(obj* liste, vector lo, vector hi, vector* bmin, vector* bmax) {
    unsigned long n = 0;
    for (obj* o = liste; o != nullptr; o = o->naechst, n++) {
        vector b1, b2;
        if (o->typ == 9)
            static_cast<cone*>(o->geometrie)->testobjekt(o->partner, &b1, &b2, lo, hi);
        else
            o->geometrie->testgrobj(&b1, &b2, lo, hi);
        if (n == 0) {
            *bmin = b1;
            *bmax = b2;
        }
        if (b1.x < bmin->x) bmin->x = b1.x;
        if (b1.y < bmin->y) bmin->y = b1.y;
        if (b1.z < bmin->z) bmin->z = b1.z;
        if (b2.x > bmax->x) bmax->x = b2.x;
        if (b2.y > bmax->y) bmax->y = b2.y;
        if (b2.z > bmax->z) bmax->z = b2.z;
    }
    return n;
}

void oktant(vector min, vector max, int i, vector* lo, vector* hi) {
    vector m = (min + max) * 0.5f;
    bool hx = i == 1 || i == 2 || i == 5 || i == 6, hy = i >= 4, hz = i == 2 || i == 3 || i == 6 || i == 7;
    *lo = vector(hx ? m.x : min.x, hy ? m.y : min.y, hz ? m.z : min.z);
    *hi = vector(hx ? max.x : m.x, hy ? max.y : m.y, hz ? max.z : m.z);
}

// The straightforward build, node by node in pre-order into aus; rewrites the links like the
// octree does.
void referenz(vector lo, vector hi, obj* liste, unsigned tiefe, std::vector<Knoten>* aus) {
    size_t platz = aus->size();
    aus->emplace_back();
    Knoten k{};
    k.min = lo;
    k.max = hi;
    vector bmin, bmax;
    k.anzahl = static_cast<uint32_t>(listenbox(liste, lo, hi, &bmin, &bmax));
    if (liste != nullptr) {
        k.min = bmin;
        k.max = bmax;
    }
    vector h = (k.max - k.min) * 0.5f;
    k.mitte = k.min + h;
    k.radius = abs(h);
    bool teilen = tiefe < MAXTIEFE && !(k.min.x == k.max.x && k.min.y == k.max.y && k.min.z == k.max.z);
    for (int i = 0; teilen && i < 8; i++) {
        vector omin, omax;
        oktant(k.min, k.max, i, &omin, &omax);
        int innen = 0;
        for (obj* o = liste; o != nullptr; o = o->naechst) innen += frage(o, omin, omax);
        if (innen <= 2) continue;
        obj *drin = nullptr, *draussen = nullptr, **ed = &drin, **ea = &draussen;
        for (obj* o = liste; o != nullptr;) {
            obj* n = o->naechst;
            o->naechst = nullptr;
            obj*** ende = frage(o, omin, omax) ? &ed : &ea;
            **ende = o;
            *ende = &o->naechst;
            o = n;
        }
        liste = draussen;
        k.anzahl -= static_cast<uint32_t>(innen);
        k.kinder |= 1u << i;
        referenz(omin, omax, drin, tiefe + 1, aus);
    }
    for (obj* o = liste; o != nullptr; o = o->naechst) k.objekte.push_back(o);
    (*aus)[platz] = k;
}

void vergleiche(const tree* t, const std::vector<Knoten>& ref, size_t* i) {
    ASSERT_LT(*i, ref.size());
    const Knoten& k = ref[(*i)++];
    SCOPED_TRACE("node " + std::to_string(*i));
    EXPECT_EQ(t->anzahl, k.anzahl);
    EXPECT_TRUE(gleich(t->min, k.min) && gleich(t->max, k.max) && gleich(t->mitte, k.mitte));
    EXPECT_EQ(std::memcmp(&t->radius, &k.radius, sizeof k.radius), 0);
    std::vector<obj*> da;
    for (obj* o = t->objekte; o != nullptr; o = o->naechst) da.push_back(o);
    ASSERT_EQ(da, k.objekte);
    for (int c = 0; c < 8; c++) {
        ASSERT_EQ(t->kinder[c] != nullptr, ((k.kinder >> c) & 1u) != 0) << "octant " << c;
        if (t->kinder[c] != nullptr) vergleiche(t->kinder[c], ref, i);
    }
}

class Zufall {
public:
    explicit Zufall(unsigned seed) : z(seed * 2654435761u + 777u) {}
    unsigned zahl() {
        z = z * 1103515245u + 12345u;
        return (z >> 8) & 0xffffff;
    }
    float gleich(float a, float b) { return a + (b - a) * static_cast<float>(zahl()) / 16777216.0f; }
    // Halves and quarters, so that boxes often end on the dividing planes of their nodes.
    float raster(float a, float b, float schritt) { return std::round(gleich(a, b) / schritt) * schritt; }
    vector punkt(float w, float schritt) {
        return vector(raster(-w, w, schritt), raster(-w, w, schritt), raster(-w, w, schritt));
    }
    bool ja(float p) { return gleich(0, 1) < p; }

private:
    unsigned z;
};

class Szene {
public:
    explicit Szene(unsigned seed) : r(seed) {}
    ~Szene() { delete kopf; }
    Szene(const Szene&) = delete;
    Szene& operator=(const Szene&) = delete;

    obj* neu(unsigned char typ) {
        obj* o = new obj(ende, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, typ, 0);
        if (kopf == nullptr) kopf = o;
        ende = o;
        alle.push_back(o);
        return o;
    }
    void dreieck(vector a, vector b, vector c) {
        static_cast<polygon*>(neu(0)->geometrie)->set(&a, &b, &c, static_cast<vector*>(nullptr));
    }
    // A mesh of 2 w h triangles over a grid of step s from p, heights on the same raster.
    void netz(vector p, int w, int h, float s) {
        std::vector<float> y(static_cast<size_t>((w + 1) * (h + 1)));
        for (float& v : y) v = r.raster(0, 2, 0.25f);
        auto q = [&](int i, int j) {
            return p + vector(static_cast<float>(i) * s, y[static_cast<size_t>(j * (w + 1) + i)], static_cast<float>(j) * s);
        };
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) {
                dreieck(q(i, j), q(i + 1, j), q(i, j + 1));
                dreieck(q(i + 1, j), q(i + 1, j + 1), q(i, j + 1));
            }
    }
    void einzeln() {
        vector c = r.punkt(8, 0.5f);
        float g = r.raster(0, 2, 0.25f);
        switch (r.zahl() % 14) {
        case 0:
        case 1: {  // a triangle, often tiny
            float w = r.ja(0.5f) ? 0.25f : 2;
            dreieck(c, c + r.punkt(w, 0.125f), c + r.punkt(w, 0.125f));
            break;
        }
        case 2: {  // a flat quadrilateral across an axis plane
            vector d(g + 0.25f, 0, 0), e(0, r.raster(0.25f, 2, 0.25f), 0);
            vector a = c, b = c + d, cc = c + d + e, dd = c + e;
            static_cast<polygon*>(neu(0)->geometrie)->set(&a, &b, &cc, &dd);
            break;
        }
        case 3: {  // few vertices: none, one or two
            polygon* p = static_cast<polygon*>(neu(0)->geometrie);
            int n = static_cast<int>(r.zahl() % 3);
            for (int i = 0; i < n; i++) p->setvector(static_cast<unsigned char>(i), c + r.punkt(1, 0.25f));
            break;
        }
        case 4: {  // a vertex that is no number
            vector b = c + vector(1, 0, 0), d = c + vector(0, 1, 0);
            (r.zahl() % 3 == 0 ? c : r.zahl() % 2 ? b : d).y = NAN;
            dreieck(c, b, d);
            break;
        }
        case 5:
        case 6:
            static_cast<sphere*>(neu(1)->geometrie)->setsphere(c, g, 0, 0);
            break;
        case 7: {
            star* s = static_cast<star*>(neu(6)->geometrie);
            float a = r.raster(2, 20, 1);
            s->setsphere(vector(0, 0, a), 1, 0, 0);
            s->abstand = a;
            s->sternradius = 1;
            break;
        }
        case 8:
            static_cast<elipsoid*>(neu(8)->geometrie)
                ->setelip(c, r.punkt(3, 0.5f), vector(g + 0.25f, 0.5f, r.raster(0.25f, 1, 0.25f)));
            break;
        case 9: {  // a cylinder or cone, sometimes cut by planes
            obj* o = neu(9);
            static_cast<cone*>(o->geometrie)->setcone(c, c + r.punkt(2, 0.5f), r.ja(0.3f) ? -g : g + 0.25f, 0, 0);
            for (int k = static_cast<int>(r.zahl() % 3); k > 0; k--) {
                obj* p = new obj(nullptr, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, 0, 1);
                polygon* e = static_cast<polygon*>(p->geometrie);
                e->ebene = 1;
                vector q = c + r.punkt(1, 0.5f), n(0, 0, 0);
                (k == 1 ? n.z : n.y) = r.ja(0.5f) ? 1 : -1;
                vector u = k == 1 ? vector(1, 0, 0) : vector(0, 0, 1), v = cross(n, u);
                e->setvector(0, q);
                e->setvector(1, q + u);
                e->setvector(2, q + v);
                o->sobj(p);
            }
            break;
        }
        case 10:
            static_cast<torus*>(neu(10)->geometrie)->settorus(c, g + 0.5f, 0.25f, r.punkt(3, 0.5f));
            break;
        case 11: {
            block* b = static_cast<block*>(neu(11)->geometrie);
            vector d(g + 0.25f, r.raster(0.25f, 2, 0.25f), r.raster(0.25f, 2, 0.25f));
            for (unsigned char i = 0; i < 8; i++) {
                bool x = i == 1 || i == 2 || i == 5 || i == 6, y = i == 2 || i == 3 || i == 6 || i == 7;
                b->setvector(i, c + vector(x ? d.x : 0, y ? d.y : 0, i >= 4 ? d.z : 0));
            }
            break;
        }
        case 12:  // copies of one point: a box without extent
            for (int k = 3 + static_cast<int>(r.zahl() % 3); k > 0; k--)
                static_cast<sphere*>(neu(1)->geometrie)->setsphere(c, 0, 0, 0);
            break;
        case 13:  // triangles shrunk to one point, whose boxes keep their margin at every depth
            for (int k = 3 + static_cast<int>(r.zahl() % 2); k > 0; k--) dreieck(c, c, c);
            break;
        }
    }

    // Builds both ways and compares.
    void pruefe(vector lo, vector hi, unsigned tiefe) {
        std::vector<Knoten> ref;
        referenz(lo, hi, kopf, tiefe, &ref);
        for (size_t i = 0; i < alle.size(); i++) alle[i]->naechst = i + 1 < alle.size() ? alle[i + 1] : nullptr;
        unsigned long vorher = baumbauten;
        tree* t = new tree(lo, hi, kopf, tiefe);
        EXPECT_EQ(baumbauten - vorher, ref.size());
        size_t i = 0;
        vergleiche(t, ref, &i);
        EXPECT_EQ(i, ref.size());
        // The octree owns the objects now.
        delete t;
        kopf = nullptr;
    }

    Zufall r;
    obj* kopf = nullptr;
    obj* ende = nullptr;
    std::vector<obj*> alle;
};

}  // namespace

TEST(TreeBau, RandomScenesOfEveryKindAsTheStraightforwardBuild) {
    for (unsigned seed = 0; seed < 300; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Szene s(seed);
        int n = static_cast<int>(s.r.zahl() % (seed < 20 ? 6 : 120));
        for (int i = 0; i < n; i++) {
            if (s.r.ja(0.1f))
                s.netz(s.r.punkt(8, 0.5f), 1 + static_cast<int>(s.r.zahl() % 5), 1 + static_cast<int>(s.r.zahl() % 5),
                       s.r.ja(0.5f) ? 0.5f : 0.125f);
            else
                s.einzeln();
        }
        vector lo = s.r.punkt(4, 1), hi = lo + s.r.punkt(4, 1);
        s.pruefe(lo, hi, seed % 10 == 0 ? MAXTIEFE - 2 : 0);
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(TreeBau, LargeMeshesAsTheStraightforwardBuild) {
    // Deep trees: a height field of 20,000 triangles beside single objects and a planet.
    Szene s(4711);
    s.netz(vector(-20, 0, -20), 100, 100, 0.25f);
    for (int i = 0; i < 200; i++) s.einzeln();
    s.netz(vector(0.5f, -1, 0.5f), 20, 20, 0.125f);
    s.pruefe(vector(0, 0, 0), vector(0, 0, 0), 0);
}
