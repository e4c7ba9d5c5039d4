#include "geometry/tree.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <type_traits>
#include <vector>

#include "geometry/cone.h"
#include "geometry/polygon.h"
#include "geometry/seiten.h"

tree* ptree = nullptr;
unsigned long baumbauten = 0;

// The object's box for the octree: its primitive's, but a cylinder or cone reaches as far as its
// clip planes let its unbounded surface go.
static bool objektbox(obj* o, vector* bmin, vector* bmax, vector lo, vector hi) {
    if (o->typ == 9)
        return static_cast<cone*>(o->geometrie)->testobjekt(o->partner, bmin, bmax, lo, hi);
    return o->geometrie->testgrobj(bmin, bmax, lo, hi);
}

// The build decides with each object's box worked out once instead of asking its primitive
// for every octant at every level; what it gives is the node of the constructor's steps, object
// for object and in the same order.
struct baumbau {
    // How an object answers testgrobj for a box lo..hi: by its deciding box inside lo..hi (BOX,
    // the box it writes; ECKEN, a polygon's vertices, which its box widens by a margin), never
    // (a planet, or a polygon with a coordinate that is not a number), always (a polygon
    // without vertices), or only by asking (a primitive of no known kind).
    enum : uint8_t { BOX, ECKEN, NIE, IMMER, FRAGEN };
    struct glied {
        vector lo, hi;  // deciding box; for NIE, IMMER and FRAGEN the object's box
        uint32_t nr;    // place in the list as offered
        uint8_t art;
        uint8_t maske;  // octants it fits
        uint8_t ziel;   // the child it goes to, 8 when it stays
    };

    obj** objekte = nullptr;  // by nr
    glied* a = nullptr;
    glied* b = nullptr;
    std::vector<uint32_t> mehrere;  // of one node: those fitting several octants

    explicit baumbau(obj* liste) {
        size_t n = 0;
        for (obj* o = liste; o != nullptr; o = o->naechst) n++;
        if (n == 0) return;
        objekte = new (std::nothrow) obj*[n];
        allocerror(objekte);
        a = felder(n);
        b = felder(n);
        uint32_t nr = 0;
        for (obj* o = liste; o != nullptr; o = o->naechst, nr++) {
            objekte[nr] = o;
            a[nr].nr = nr;
            messen(o, &a[nr]);
        }
    }
    ~baumbau() {
        delete[] objekte;
        ::operator delete[](a);
        ::operator delete[](b);
    }
    // n fields, given large pages before they are first touched.
    static glied* felder(size_t n) {
        static_assert(std::is_trivially_destructible<glied>::value, "freed without destructors");
        void* p = ::operator new[](n * sizeof(glied), std::nothrow);
        allocerror(p);
        grossseiten(p, n * sizeof(glied));
        glied* g = static_cast<glied*>(p);
        for (size_t i = 0; i < n; i++) new (g + i) glied;
        return g;
    }
    baumbau(const baumbau&) = delete;
    baumbau& operator=(const baumbau&) = delete;

    static void messen(obj* o, glied* g) {
        const vector null(0, 0, 0);
        g->art = BOX;
        switch (o->typ) {
        case 0: {
            const polygon* p = static_cast<const polygon*>(o->geometrie);
            if (p->anzahl == 0) {
                g->art = IMMER;
                break;
            }
            vector lo = p->punkt[0], hi = p->punkt[0];
            for (int i = 0; i < p->anzahl; i++) {
                vector q = p->punkt[i];
                if (std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z)) g->art = NIE;
                // Without a NaN only a zero's sign can differ from the primitive's fmin and
                // fmax, and neither the margin nor a comparison sees it.
                lo = vector(q.x < lo.x ? q.x : lo.x, q.y < lo.y ? q.y : lo.y, q.z < lo.z ? q.z : lo.z);
                hi = vector(q.x > hi.x ? q.x : hi.x, q.y > hi.y ? q.y : hi.y, q.z > hi.z ? q.z : hi.z);
            }
            if (g->art == NIE) break;
            g->art = ECKEN;
            g->lo = lo;
            g->hi = hi;
            return;
        }
        case 1:
        case 8:
        case 9:
        case 10:
        case 11:
            break;
        case 6:
            g->art = NIE;
            break;
        default:
            g->art = FRAGEN;
        }
        objektbox(o, &g->lo, &g->hi, null, null);
    }

    static void box(const glied& g, vector* lo, vector* hi) {
        if (g.art == ECKEN) {
            const vector zugabe(0.001f, 0.001f, 0.001f);
            *lo = g.lo - zugabe;
            *hi = g.hi + zugabe;
        } else {
            *lo = g.lo;
            *hi = g.hi;
        }
    }

    // The octants of t whose boxes (newpol) hold g's deciding box, bounds included.
    uint8_t maske(const tree* t, const glied& g, vector m) const {
        switch (g.art) {
        case NIE:
            return 0;
        case IMMER:
            return 0xff;
        case FRAGEN: {
            uint8_t k = 0;
            for (int i = 0; i < 8; i++) {
                vector omin, omax, b1, b2;
                t->newpol(&omin, &omax, static_cast<char>(i));
                if (objektbox(objekte[g.nr], &b1, &b2, omin, omax)) k |= uint8_t(1u << i);
            }
            return k;
        }
        }
        // Octants with the low half in x: 0, 3, 4, 7; in y: 0 to 3; in z: 0, 1, 4, 5.
        const vector &lo = t->min, &hi = t->max;
        unsigned x = (lo.x <= g.lo.x && g.hi.x <= m.x ? 0x99u : 0u) | (m.x <= g.lo.x && g.hi.x <= hi.x ? 0x66u : 0u);
        unsigned y = (lo.y <= g.lo.y && g.hi.y <= m.y ? 0x0fu : 0u) | (m.y <= g.lo.y && g.hi.y <= hi.y ? 0xf0u : 0u);
        unsigned z = (lo.z <= g.lo.z && g.hi.z <= m.z ? 0x33u : 0u) | (m.z <= g.lo.z && g.hi.z <= hi.z ? 0xccu : 0u);
        return static_cast<uint8_t>(x & y & z);
    }

    // Node t over the n objects in e (list order); frei has room for as many.
    void knoten(tree* t, glied* e, glied* frei, uint32_t n, unsigned tiefe) {
        t->anzahl = n;
        if (n > 0) {
            vector bmin, bmax;
            box(e[0], &bmin, &bmax);
            for (uint32_t i = 0; i < n; i++) {
                vector b1, b2;
                box(e[i], &b1, &b2);
                if (b1.x < bmin.x) bmin.x = b1.x;
                if (b1.y < bmin.y) bmin.y = b1.y;
                if (b1.z < bmin.z) bmin.z = b1.z;
                if (b2.x > bmax.x) bmax.x = b2.x;
                if (b2.y > bmax.y) bmax.y = b2.y;
                if (b2.z > bmax.z) bmax.z = b2.z;
            }
            t->min = bmin;
            t->max = bmax;
        }
        vector h = (t->max - t->min) * 0.5f;
        t->mitte = t->min + h;
        t->radius = abs(h);
        if (n == 0) return;
        if (tiefe >= MAXTIEFE || (t->min.x == t->max.x && t->min.y == t->max.y && t->min.z == t->max.z)) {
            verketten(t, e, n);
            return;
        }

        // Octant i takes the objects still kept that fit it when at least three do; one that
        // fits several goes to the first that takes it.
        vector omin, m;
        t->newpol(&omin, &m, 0);
        uint32_t zahl[8] = {};
        mehrere.clear();
        for (uint32_t j = 0; j < n; j++) {
            uint8_t k = maske(t, e[j], m);
            e[j].maske = k;
            e[j].ziel = 8;
            for (unsigned i = 0; i < 8; i++) zahl[i] += (k >> i) & 1u;
            if ((k & (k - 1)) != 0) mehrere.push_back(j);
        }
        bool nimmt[8] = {};
        for (unsigned i = 0; i < 8; i++) {
            if (zahl[i] <= 2) continue;
            nimmt[i] = true;
            for (uint32_t j : mehrere) {
                glied& g = e[j];
                if (g.ziel != 8 || !((g.maske >> i) & 1u)) continue;
                g.ziel = static_cast<uint8_t>(i);
                for (unsigned k = i + 1; k < 8; k++) zahl[k] -= (g.maske >> k) & 1u;
            }
        }
        // Stable by destination: those kept first, then octant by octant.
        uint32_t ab[10] = {};
        for (uint32_t j = 0; j < n; j++) {
            glied& g = e[j];
            uint8_t k = g.maske;
            if (k != 0 && (k & (k - 1)) == 0) {
                unsigned i = static_cast<unsigned>(__builtin_ctz(k));
                if (nimmt[i]) g.ziel = static_cast<uint8_t>(i);
            }
            ab[g.ziel == 8 ? 1 : g.ziel + 2]++;
        }
        for (int i = 1; i < 10; i++) ab[i] += ab[i - 1];
        uint32_t pos[9];
        pos[8] = 0;
        for (int i = 0; i < 8; i++) pos[i] = ab[i + 1];
        for (uint32_t j = 0; j < n; j++) frei[pos[e[j].ziel]++] = e[j];
        verketten(t, frei, ab[1]);
        for (int i = 0; i < 8; i++) {
            if (!nimmt[i]) continue;
            tree* k = new (std::nothrow) tree(tree::leer{});
            allocerror(k);
            t->kinder[i] = k;
            knoten(k, frei + ab[i + 1], e + ab[i + 1], ab[i + 2] - ab[i + 1], tiefe + 1);
        }
    }

    void verketten(tree* t, const glied* e, uint32_t n) {
        t->anzahl = n;
        t->objekte = n > 0 ? objekte[e[0].nr] : nullptr;
        for (uint32_t j = 0; j < n; j++) objekte[e[j].nr]->naechst = j + 1 < n ? objekte[e[j + 1].nr] : nullptr;
    }
};

tree::tree(leer) : objekte(nullptr), kinder{}, anzahl(0), radius(0) { baumbauten++; }

tree::tree(vector lo, vector hi, obj* liste, unsigned int tiefe)
    : objekte(nullptr), kinder{}, anzahl(0), min(lo), max(hi) {
    baumbauten++;
    baumbau bau(liste);
    uint32_t n = 0;
    for (obj* o = liste; o != nullptr; o = o->naechst) n++;
    bau.knoten(this, bau.a, bau.b, n, tiefe);
}

tree::~tree() {
    delete objekte;
    for (tree* k : kinder) delete k;
}

void tree::print(unsigned long* k) const {
    if (anzahl > 0)
        fprintf(stderr, "%u Objekte im Blatt %lu.\n", static_cast<unsigned>(anzahl), *k);
    else
        fprintf(stderr, "keine Objekte im Blatt %lu.\n", *k);
    for (const tree* c : kinder) {
        if (c == nullptr) continue;
        ++*k;
        c->print(k);
    }
}

void tree::newpol(vector* omin, vector* omax, char i) const {
    vector m = (min + max) * 0.5f;
    bool hx = i == 1 || i == 2 || i == 5 || i == 6;
    bool hy = i >= 4;
    bool hz = i == 2 || i == 3 || i == 6 || i == 7;
    *omin = vector(hx ? m.x : min.x, hy ? m.y : min.y, hz ? m.z : min.z);
    *omax = vector(hx ? max.x : m.x, hy ? max.y : m.y, hz ? max.z : m.z);
}

void tree::testobj(unsigned long* aussen, unsigned long* innen, vector lo, vector hi) const {
    *aussen = 0;
    *innen = 0;
    vector b1, b2;
    for (obj* o = objekte; o != nullptr; o = o->naechst) {
        if (objektbox(o, &b1, &b2, lo, hi))
            ++*innen;
        else
            ++*aussen;
    }
}

void tree::newobj(obj** innen, obj** aussen, vector lo, vector hi) {
    obj** ei = innen;
    obj** ea = aussen;
    vector b1, b2;
    for (obj* o = objekte; o != nullptr;) {
        obj* n = o->naechst;
        o->naechst = nullptr;
        obj*** ende = objektbox(o, &b1, &b2, lo, hi) ? &ei : &ea;
        **ende = o;
        *ende = &o->naechst;
        o = n;
    }
    *ei = nullptr;
    *ea = nullptr;
}

