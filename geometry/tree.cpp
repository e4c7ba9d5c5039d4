#include "geometry/tree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "geometry/cone.h"
#include "geometry/polygon.h"
#include "geometry/sphere.h"

tree* ptree = nullptr;

suchbaum* psuche = nullptr;

// The object's box for the octree: its primitive's, but a cylinder or cone reaches as far as its
// clip planes let its unbounded surface go.
static bool objektbox(obj* o, vector* bmin, vector* bmax, vector lo, vector hi) {
    if (o->typ == 9)
        return static_cast<cone*>(o->geometrie)->testobjekt(o->partner, bmin, bmax, lo, hi);
    return o->geometrie->testgrobj(bmin, bmax, lo, hi);
}

unsigned long listenbox(obj* liste, vector lo, vector hi, vector* bmin, vector* bmax) {
    unsigned long n = 0;
    if (liste != nullptr) objektbox(liste, bmin, bmax, lo, hi);
    for (obj* o = liste; o != nullptr; o = o->naechst) {
        n++;
        vector b1, b2;
        objektbox(o, &b1, &b2, lo, hi);
        if (b1.x < bmin->x) bmin->x = b1.x;
        if (b1.y < bmin->y) bmin->y = b1.y;
        if (b1.z < bmin->z) bmin->z = b1.z;
        if (b2.x > bmax->x) bmax->x = b2.x;
        if (b2.y > bmax->y) bmax->y = b2.y;
        if (b2.z > bmax->z) bmax->z = b2.z;
    }
    return n;
}

tree::tree(vector lo, vector hi, obj* liste, unsigned int tiefe)
    : objekte(liste), kinder{}, anzahl(0), min(lo), max(hi) {
    vector bmin, bmax;
    anzahl = static_cast<uint32_t>(listenbox(liste, lo, hi, &bmin, &bmax));
    if (liste != nullptr) {
        min = bmin;
        max = bmax;
    }
    vector h = (max - min) * 0.5f;
    mitte = min + h;
    radius = abs(h);

    if (tiefe >= MAXTIEFE || (min.x == max.x && min.y == max.y && min.z == max.z)) return;
    for (int i = 0; i < 8; i++) {
        vector omin, omax;
        newpol(&omin, &omax, static_cast<char>(i));
        unsigned long aussen, innen;
        testobj(&aussen, &innen, omin, omax);
        if (innen <= 2) continue;
        obj *drin, *draussen;
        newobj(&drin, &draussen, omin, omax);
        objekte = draussen;
        anzahl = static_cast<uint32_t>(aussen);
        kinder[i] = new (std::nothrow) tree(omin, omax, drin, tiefe + 1);
        allocerror(kinder[i]);
    }
}

tree::~tree() {
    if (psuche != nullptr && psuche->wurzel == this) {
        delete psuche;
        psuche = nullptr;
    }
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

namespace {

// Beyond this size a box is not worth sorting in: such objects are tested for every ray.
const float GROSS = 1e6f;

template <class T>
T* neuefelder(size_t n, size_t* bytes) {
    T* p = new (std::nothrow) T[n > 0 ? n : 1];
    allocerror(p);
    *bytes += sizeof(T) * (n > 0 ? n : 1);
    return p;
}

struct bauteil {
    float lo[3];
    float hi[3];
    float kehrr;
    uint32_t nr;
    float mitte(int a) const { return (lo[a] + hi[a]) * 0.5f; }
};

bool endlich(vector a, vector b) {
    const float w[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    for (float v : w)
        if (!(std::fabs(v) <= GROSS)) return false;
    return true;
}

void vereinige(suchbaum::knoten* k, const bauteil* t, uint32_t n) {
    for (int a = 0; a < 3; a++) {
        k->box[a] = t[0].lo[a];
        k->box[3 + a] = t[0].hi[a];
    }
    k->kehrr = 0;
    for (uint32_t i = 0; i < n; i++) {
        for (int a = 0; a < 3; a++) {
            k->box[a] = std::min(k->box[a], t[i].lo[a]);
            k->box[3 + a] = std::max(k->box[3 + a], t[i].hi[a]);
        }
        k->kehrr = std::max(k->kehrr, t[i].kehrr);
    }
    float dx = (k->box[3 + 0] - k->box[0]) * 0.5f, dy = (k->box[3 + 1] - k->box[1]) * 0.5f,
          dz = (k->box[3 + 2] - k->box[2]) * 0.5f;
    // Rounded up a little: it bounds distances.
    k->halb = std::sqrt(dx * dx + dy * dy + dz * dz) * 1.0001f;
}

float flaeche(const float lo[3], const float hi[3]) {
    float x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
    return x * y + y * z + z * x;
}

// Binned surface-area split of t[0..n) below node k, down to single objects where their centres
// differ (an object tested without need costs more than a box); children come in pairs behind
// *frei.
void teile(suchbaum::knoten* knoten, uint32_t k, bauteil* t, uint32_t erster, uint32_t n,
           uint32_t* frei, unsigned tiefe) {
    suchbaum::knoten* kn = &knoten[k];
    vereinige(kn, t + erster, n);
    kn->erster = erster;
    kn->anzahl = n;
    if (n <= 1) return;
    float clo[3], chi[3];
    for (int a = 0; a < 3; a++) clo[a] = chi[a] = t[erster].mitte(a);
    for (uint32_t i = erster; i < erster + n; i++)
        for (int a = 0; a < 3; a++) {
            clo[a] = std::min(clo[a], t[i].mitte(a));
            chi[a] = std::max(chi[a], t[i].mitte(a));
        }
    int achse = 0;
    for (int a = 1; a < 3; a++)
        if (chi[a] - clo[a] > chi[achse] - clo[achse]) achse = a;
    float weite = chi[achse] - clo[achse];
    if (!(weite > 0)) {
        if (n <= 4) return;
        weite = 0;  // all centres alike: halve the list as it is
    }
    uint32_t links = n / 2;
    if (weite > 0 && tiefe < suchbaum::TIEFE) {
        const int B = 12;
        uint32_t zahl[B] = {};
        float blo[B][3], bhi[B][3];
        for (int b = 0; b < B; b++)
            for (int a = 0; a < 3; a++) {
                blo[b][a] = INFINITY;
                bhi[b][a] = -INFINITY;
            }
        auto fach = [&](const bauteil& x) {
            int b = static_cast<int>((x.mitte(achse) - clo[achse]) / weite * B);
            return std::min(std::max(b, 0), B - 1);
        };
        for (uint32_t i = erster; i < erster + n; i++) {
            int b = fach(t[i]);
            zahl[b]++;
            for (int a = 0; a < 3; a++) {
                blo[b][a] = std::min(blo[b][a], t[i].lo[a]);
                bhi[b][a] = std::max(bhi[b][a], t[i].hi[a]);
            }
        }
        // Cost of each cut from the right, then the best from the left.
        float rkosten[B];
        float rlo[3] = {INFINITY, INFINITY, INFINITY}, rhi[3] = {-INFINITY, -INFINITY, -INFINITY};
        uint32_t rzahl = 0;
        for (int b = B - 1; b > 0; b--) {
            rzahl += zahl[b];
            for (int a = 0; a < 3; a++) {
                rlo[a] = std::min(rlo[a], blo[b][a]);
                rhi[a] = std::max(rhi[a], bhi[b][a]);
            }
            rkosten[b] = rzahl > 0 ? rzahl * flaeche(rlo, rhi) : 0;
        }
        float llo[3] = {INFINITY, INFINITY, INFINITY}, lhi[3] = {-INFINITY, -INFINITY, -INFINITY};
        uint32_t lzahl = 0;
        float best = INFINITY;
        int schnitt = -1;
        for (int b = 0; b < B - 1; b++) {
            lzahl += zahl[b];
            for (int a = 0; a < 3; a++) {
                llo[a] = std::min(llo[a], blo[b][a]);
                lhi[a] = std::max(lhi[a], bhi[b][a]);
            }
            if (lzahl == 0 || lzahl == n) continue;
            float c = lzahl * flaeche(llo, lhi) + rkosten[b + 1];
            if (c < best) {
                best = c;
                schnitt = b;
            }
        }
        if (schnitt >= 0) {

            bauteil* mitte = std::partition(t + erster, t + erster + n,
                                            [&](const bauteil& x) { return fach(x) <= schnitt; });
            links = static_cast<uint32_t>(mitte - (t + erster));
        } else {
            std::nth_element(t + erster, t + erster + links, t + erster + n,
                             [&](const bauteil& x, const bauteil& y) {
                                 return x.mitte(achse) < y.mitte(achse);
                             });
        }
    } else if (weite > 0) {
        std::nth_element(t + erster, t + erster + links, t + erster + n,
                         [&](const bauteil& x, const bauteil& y) {
                             return x.mitte(achse) < y.mitte(achse);
                         });
    }
    uint32_t kind = *frei;
    *frei += 2;
    kn->erster = kind;
    kn->anzahl = 0;
    teile(knoten, kind, t, erster, links, frei, tiefe + 1);
    teile(knoten, kind + 1, t, erster + links, n - links, frei, tiefe + 1);
}

// Hierarchy over t[0..n): nodes into a new array (root 0), t reordered to the leaves' order.
// Memory of a build: what stays, what goes at its end, and the most of both at once.
struct bauspeicher {
    size_t* bleibt;
    size_t geht = 0;
    size_t spitze = 0;
    void merke() { spitze = std::max(spitze, *bleibt + geht); }
};

suchbaum::knoten* hierarchie(bauteil* t, uint32_t n, bauspeicher* m) {
    size_t gross = n > 0 ? 2 * size_t(n) - 1 : 1;
    suchbaum::knoten* k = neuefelder<suchbaum::knoten>(gross, &m->geht);
    uint32_t frei = 1;
    if (n > 0) teile(k, 0, t, 0, n, &frei, 0);
    if (frei == gross) {
        *m->bleibt += sizeof(suchbaum::knoten) * gross;
        m->geht -= sizeof(suchbaum::knoten) * gross;
        return k;
    }
    // Kept at the size it took.
    suchbaum::knoten* fertig = neuefelder<suchbaum::knoten>(frei, m->bleibt);
    m->merke();
    std::copy(k, k + frei, fertig);
    delete[] k;
    m->geht -= sizeof(suchbaum::knoten) * gross;
    return fertig;
}

// The members of the group made from node i of the binary hierarchy: its children, then again
// and again the two children of the inner member with the largest surface in place of it, up to
// BREITE; i itself when it is a leaf.
// Leaves below node i of the binary hierarchy, counted up to grenze + 1.
uint32_t blaetter(const suchbaum::knoten* k, uint32_t i, uint32_t grenze) {
    if (k[i].anzahl > 0) return 1;
    uint32_t n = blaetter(k, k[i].erster, grenze);
    return n > grenze ? n : n + blaetter(k, k[i].erster + 1, grenze - n);
}

// The members of the group made from node i of the binary hierarchy: its children, then again
// and again the two children of the inner member with the largest surface in place of it, up to
// BREITE; i itself when it is a leaf. A member with few leaves is opened only when all of them
// then fit: split over two groups they would leave both half empty.
uint32_t glieder(const suchbaum::knoten* k, uint32_t i, uint32_t* glied) {
    const uint32_t B = suchbaum::BREITE;
    if (k[i].anzahl > 0) {
        glied[0] = i;
        return 1;
    }
    uint32_t zahl = 2;
    glied[0] = k[i].erster;
    glied[1] = k[i].erster + 1;
    while (zahl < B) {
        int best = -1;
        float groesste = -1;
        for (uint32_t j = 0; j < zahl; j++) {
            const suchbaum::knoten& u = k[glied[j]];
            if (u.anzahl > 0) continue;
            float f = flaeche(u.box, u.box + 3);
            if (f <= groesste) continue;
            uint32_t n = blaetter(k, glied[j], B);
            if (n <= B && zahl - 1 + n > B) continue;
            groesste = f;
            best = static_cast<int>(j);
        }
        if (best < 0) break;
        uint32_t c = k[glied[best]].erster;
        glied[best] = c;
        glied[zahl++] = c + 1;
    }
    return zahl;
}

// Groups of the binary hierarchy k from node i down.
uint32_t gruppenzaehlen(const suchbaum::knoten* k, uint32_t i) {
    uint32_t glied[suchbaum::BREITE];
    uint32_t zahl = glieder(k, i, glied);
    uint32_t n = 1;
    for (uint32_t j = 0; j < zahl; j++)
        if (k[glied[j]].anzahl == 0) n += gruppenzaehlen(k, glied[j]);
    return n;
}

// Group n from node i of the binary hierarchy; later groups go behind *frei.
void gruppiere(const suchbaum::knoten* k, uint32_t i, suchbaum::gruppe* g, float* gk, uint32_t n,
               uint32_t* frei) {
    uint32_t glied[suchbaum::BREITE];
    uint32_t zahl = glieder(k, i, glied);
    suchbaum::gruppe& gr = g[n];
    for (uint32_t j = 0; j < suchbaum::BREITE; j++) {
        for (int a = 0; a < 3; a++) gr.lo[a][j] = gr.hi[a][j] = NAN;
        gr.kind[j] = 0;
    }
    gk[n] = k[i].kehrr;
    for (uint32_t j = 0; j < zahl; j++) {
        const suchbaum::knoten& u = k[glied[j]];
        for (int a = 0; a < 3; a++) {
            gr.lo[a][j] = u.box[a];
            gr.hi[a][j] = u.box[3 + a];
        }
    }
    for (uint32_t j = 0; j < zahl; j++) {
        const suchbaum::knoten& u = k[glied[j]];
        if (u.anzahl > 0) {
            gr.kind[j] = suchbaum::BLATT | u.erster << 3 | u.anzahl;
        } else {
            uint32_t m = (*frei)++;
            gr.kind[j] = m;
            gruppiere(k, glied[j], g, gk, m, frei);
        }
    }
}

void nummeriere(tree* t, tree** liste, uint32_t* k) {
    liste[(*k)++] = t;
    for (tree* c : t->kinder)
        if (c != nullptr) nummeriere(c, liste, k);
}

uint32_t knotenzaehlen(const tree* t) {
    uint32_t n = 1;
    for (const tree* c : t->kinder)
        if (c != nullptr) n += knotenzaehlen(c);
    return n;
}

// How far beyond its surface a sphere's hit test may report a hit, for a ray from the origin.
float kugelzugabe(const sphere* s) {
    float l = abs(s->mitte) + s->radius;
    return 1e-6f * l * l * (1 / s->radius) + 1e-5f * l + 1e-6f;
}

// The box that holds every point a hit test of o can report, with a margin for the rounding of
// the hit point; false when o's hit may land anywhere (partners, unbounded, solver-made).
bool suchbox(obj* o, bauteil* b, float* weite) {
    if (o->partner != nullptr) return false;
    vector lo, hi;
    if (o->typ == 1) {
        sphere* s = static_cast<sphere*>(o->geometrie);
        s->testgrobj(&lo, &hi, vector(0, 0, 0), vector(0, 0, 0));
        if (!endlich(lo, hi)) return false;
        float m = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x),
                            std::fabs(hi.y), std::fabs(hi.z)});
        if (!(s->radius > 1e-5f * (1 + m))) return false;
        b->kehrr = 1 / s->radius;
        // A sphere of radius q seen from distance L reports hits up to about eps * L^2 / q
        // beyond its surface; here L is taken as the distance from the origin, the search adds
        // the part that the ray's origin brings.
        float l = abs(s->mitte) + s->radius;
        *weite = std::max(*weite, l);
        float z = kugelzugabe(s);
        lo = lo - vector(z, z, z);
        hi = hi + vector(z, z, z);
    } else if (o->typ == 0) {
        polygon* p = static_cast<polygon*>(o->geometrie);
        if (p->ebene != 0) return false;
        p->testgrobj(&lo, &hi, vector(0, 0, 0), vector(0, 0, 0));
        if (!endlich(lo, hi)) return false;
        // The inside test admits points a hair beyond the edges; every hit point is rounded
        // relative to its coordinates.
        float z = 0.01f * abs(hi - lo) + 1e-4f + 1e-5f * abs((lo + hi) * 0.5f) + 1e-5f * abs(hi - lo);
        lo = lo - vector(z, z, z);
        hi = hi + vector(z, z, z);
        b->kehrr = 0;
        *weite = std::max(*weite, abs((lo + hi) * 0.5f) + abs(hi - lo) * 0.5f);
    } else {
        return false;
    }
    b->lo[0] = lo.x;
    b->lo[1] = lo.y;
    b->lo[2] = lo.z;
    b->hi[0] = hi.x;
    b->hi[1] = hi.y;
    b->hi[2] = hi.z;
    return true;
}

}  // namespace

suchbaum::suchbaum(tree* w) : wurzel(w) {
    knotenzahl = knotenzaehlen(w);
    baumknoten = neuefelder<tree*>(knotenzahl, &bytes);
    marke = neuefelder<uint32_t>(knotenzahl, &bytes);
    geprueft = neuefelder<uint32_t>(knotenzahl, &bytes);
    uint32_t k = 0;
    nummeriere(w, baumknoten, &k);
    kugeln = neuefelder<kugel>(knotenzahl, &bytes);
    for (uint32_t i = 0; i < knotenzahl; i++) kugeln[i] = kugel{baumknoten[i]->mitte, baumknoten[i]->radius};
    std::fill(marke, marke + knotenzahl, 0u);
    std::fill(geprueft, geprueft + knotenzahl, 0u);

    // Node spheres; only those with objects matter to the search and its statistics. Children
    // follow their parent in the walk's order, so a backward pass sees them first.
    uint32_t zahl = 0;
    teilbaeume = neuefelder<knoten>(knotenzahl, &bytes);
    for (uint32_t i = knotenzahl; i-- > 0;) {
        tree* t = baumknoten[i];
        objektzahl += t->anzahl;
        for (obj* o = t->objekte; o != nullptr; o = o->naechst) zahl++;
        knoten& k = teilbaeume[i];
        k.erster = i + 1;
        for (const tree* c : t->kinder)
            if (c != nullptr) k.erster = teilbaeume[k.erster].erster;
        k.anzahl = 0;
        bool leer = true, offen = false;
        k.kehrr = 0;
        for (int a = 0; a < 3; a++) {
            k.box[a] = INFINITY;
            k.box[3 + a] = -INFINITY;
        }
        if (t->anzahl > 0) {
            vector r(t->radius, t->radius, t->radius);
            vector lo = t->mitte - r, hi = t->mitte + r;
            leer = false;
            // The sphere test's single-precision coefficients let a line count as meeting a
            // sphere of radius q, seen from distance L, up to about eps * L^2 / q beyond it, and
            // never more than about sqrt(eps) * L; L as seen from the origin.
            float l = abs(t->mitte) + t->radius;
            float z = std::min(2e-3f * l, 1e-6f * l * l / t->radius);
            if (!(z >= 0)) z = 2e-3f * l;
            lo = lo - vector(z, z, z);
            hi = hi + vector(z, z, z);
            if (endlich(lo, hi)) {
                weite = std::max(weite, l);
                k.anzahl = 1;
                bauteil b{{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}, 0, 0};
                vereinige(&k, &b, 1);
                k.kehrr = t->radius > 1e-30f ? 1 / t->radius : 1e30f;
            } else {
                k.anzahl = 2;
                offen = true;
            }
        }
        for (uint32_t c = i + 1; c < k.erster; c = teilbaeume[c].erster) {
            const knoten& u = teilbaeume[c];
            if (u.halb < 0) continue;
            leer = false;
            if (std::isinf(u.halb)) {
                offen = true;
                continue;
            }
            for (int a = 0; a < 3; a++) {
                k.box[a] = std::min(k.box[a], u.box[a]);
                k.box[3 + a] = std::max(k.box[3 + a], u.box[3 + a]);
            }
            k.kehrr = std::max(k.kehrr, u.kehrr);
        }
        if (leer) {
            k.halb = -1;
        } else if (offen) {
            k.halb = INFINITY;
        } else {
            float dx = (k.box[3 + 0] - k.box[0]) * 0.5f, dy = (k.box[3 + 1] - k.box[1]) * 0.5f,
                  dz = (k.box[3 + 2] - k.box[2]) * 0.5f;
            k.halb = std::sqrt(dx * dx + dy * dy + dz * dz) * 1.0001f;
        }
    }
    bytes += sizeof(suchbaum);
    bauspeicher m{&bytes};
    bauteil* teile = neuefelder<bauteil>(zahl, &m.geht);

    // Objects, ranked in the walk's order.
    eintrag* immerbau = neuefelder<eintrag>(zahl, &m.geht);
    eintrag* alle = neuefelder<eintrag>(zahl, &m.geht);
    uint32_t rang = 0;
    for (uint32_t i = 0; i < knotenzahl; i++)
        for (obj* o = baumknoten[i]->objekte; o != nullptr; o = o->naechst, rang++) {
            alle[rang] = eintrag{o, i, rang};
            bauteil b;
            if (eintragzahl >= EINTRAEGE || !suchbox(o, &b, &weite)) {
                immerbau[immerzahl++] = alle[rang];
                continue;
            }
            b.nr = rang;
            teile[eintragzahl++] = b;
        }
    immer = neuefelder<eintrag>(immerzahl, &bytes);
    m.merke();
    std::copy(immerbau, immerbau + immerzahl, immer);
    delete[] immerbau;
    m.geht -= sizeof(eintrag) * (zahl > 0 ? zahl : 1);
    size_t vorher = bytes;
    suchbaum::knoten* objknoten = hierarchie(teile, eintragzahl, &m);
    size_t binaer = bytes - vorher;
    eintraege = neuefelder<eintrag>(eintragzahl, &bytes);
    m.merke();
    for (uint32_t i = 0; i < eintragzahl; i++) eintraege[i] = alle[teile[i].nr];
    delete[] alle;
    delete[] teile;
    m.geht -= (sizeof(eintrag) + sizeof(bauteil)) * (zahl > 0 ? zahl : 1);
    if (eintragzahl > 0) {
        uint32_t frei = 1;
        uint32_t gzahl = gruppenzaehlen(objknoten, 0);
        gruppenzahl = gzahl;
        gruppen = neuefelder<gruppe>(gzahl, &bytes);
        gruppenkehrr = neuefelder<float>(gzahl, &bytes);
        m.merke();
        gruppiere(objknoten, 0, gruppen, gruppenkehrr, 0, &frei);
    }
    // The binary hierarchy served the build only.
    delete[] objknoten;
    bytes -= binaer;
    weite *= 1.0001f;
    knotenobjekte = neuefelder<uint32_t>(knotenzahl, &bytes);
    for (uint32_t i = 0; i < knotenzahl; i++) knotenobjekte[i] = baumknoten[i]->anzahl;
    // A view costs about as much to build as this many searches without it. The first may
    // hold three fifths of the memory the index holds, the others a sixth of that each.
    schwelle = 32 + knotenzahl;
    blickgrenze = bytes / 5 * 3 + 32768;
    spitze = std::max(m.spitze, bytes);
}

namespace {

// The cells on face f of the lines from S through box lo..hi (worked in double, where the
// figures are as good as exact), as a range of columns and rows; false when none.
bool flecken(const double* lo, const double* hi, const double* S, int m, double vz, double nah,
             uint32_t seite, uint32_t* spalten, uint32_t* zeilen) {
    int a1 = (m + 1) % 3, a2 = (m + 2) % 3;
    // Distance from S to the box.
    double abstand = 0;
    for (int a = 0; a < 3; a++) {
        double x = std::max({lo[a] - S[a], S[a] - hi[a], 0.0});
        abstand += x * x;
    }
    abstand = std::sqrt(abstand);
    // Along the face's axis the box reaches from wlo to whi ahead of S.
    double wlo = vz > 0 ? lo[m] - S[m] : S[m] - hi[m];
    double whi = vz > 0 ? hi[m] - S[m] : S[m] - lo[m];
    double umin = -1, umax = 1, vmin = -1, vmax = 1;
    if (abstand > 4 * nah) {
        // A point of the box less than half its distance ahead lies off the face (|u| or |v|
        // beyond 1): only the rest counts.
        double w0 = 0.5 * abstand;
        if (whi < w0) return false;
        wlo = std::max(wlo, w0);
        umin = vmin = INFINITY;
        umax = vmax = -INFINITY;
        const double w[2] = {wlo, whi};
        for (int e = 0; e < 8; e++) {
            double x = ((e & 1) ? hi[a1] : lo[a1]) - S[a1];
            double y = ((e & 2) ? hi[a2] : lo[a2]) - S[a2];
            double t = w[e >> 2];
            umin = std::min(umin, x / t);
            umax = std::max(umax, x / t);
            vmin = std::min(vmin, y / t);
            vmax = std::max(vmax, y / t);
        }
    } else if (whi < -nah) {
        return false;  // close by but wholly behind this face
    }
    // (Close to S every direction of the face counts: a hit may be reported a hair behind S.)
    // The ray's own quotient and cell are worked in float: a millionth covers their rounding.
    const double eps = 1e-6;
    umin -= eps;
    vmin -= eps;
    umax += eps;
    vmax += eps;
    if (umin > 1 || vmin > 1 || umax < -1 || vmax < -1) return false;
    double halb = 0.5 * seite;
    auto index = [&](double x) {
        double i = std::floor((std::max(-1.0, std::min(1.0, x)) + 1) * halb);
        return static_cast<uint32_t>(std::min(i, static_cast<double>(seite - 1)));
    };
    spalten[0] = index(umin);
    spalten[1] = index(umax);
    zeilen[0] = index(vmin);
    zeilen[1] = index(vmax);
    return true;
}

// The directions from S that meet a sphere grown by its hit tolerance and the ray's margin p:
// a cone around the way to its centre.
struct kegel {
    double achse[3];  // unit
    double sinus, kosinus;  // of the cone's half angle
    bool setze(const sphere* s, float p, const double* S, double nah) {
        double r = static_cast<double>(s->radius) + kugelzugabe(s) + p;
        double w[3] = {s->mitte.x - S[0], s->mitte.y - S[1], s->mitte.z - S[2]};
        double d = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        // Close by, or wide: the box will do.
        if (!(d > 2 * (r + nah))) return false;
        for (int a = 0; a < 3; a++) achse[a] = w[a] / d;
        sinus = r / d;
        kosinus = std::sqrt(1 - sinus * sinus);
        return true;
    }
    // Whether a direction within cell (u, v) of face f can lie in the cone. No direction of a
    // cell is farther from its centre's than half the cell's diagonal on the face (the cube's
    // faces only ever stretch angles), and the ray's own cell is off by at most a millionth.
    // sb, cb: sine and cosine of that half diagonal, as an angle.
    bool trifft(int f, uint32_t u, uint32_t v, uint32_t seite, double sb, double cb) const {
        int m = f / 2;
        double h = 2.0 / seite;
        double e[3];
        e[m] = f % 2 ? -1.0 : 1.0;
        e[(m + 1) % 3] = (u + 0.5) * h - 1;
        e[(m + 2) % 3] = (v + 0.5) * h - 1;
        double l = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        // cos(half angle + half diagonal)
        double grenze = kosinus * cb - sinus * sb;
        return (e[0] * achse[0] + e[1] * achse[1] + e[2] * achse[2]) / l >= grenze - 1e-9;
    }
};

}  // namespace

float blattabstand(vector S, const suchbaum::gruppe& k, unsigned j, float p) {
    const float s[3] = {S.x, S.y, S.z};
    float summe = 0;
    for (int a = 0; a < 3; a++) {
        float x = std::max({k.lo[a][j] - p - s[a], s[a] - k.hi[a][j] - p, 0.0f});
        summe += x * x;
    }
    return std::sqrt(summe);
}

const suchbaum::maske* suchbaum::zaehle(vector S) {
    uint32_t s[3];
    std::memcpy(s, &S, sizeof s);
    auto gleich = [&](const uint32_t* t) { return t[0] == s[0] && t[1] == s[1] && t[2] == s[2]; };
    ++uhr;
    // Count the origin; the few most frequent keep their places, the rest wear each other out.
    quelle* k = nullptr;
    for (quelle& c : quellen)
        if (c.zahl > 0 && gleich(c.s)) k = &c;
    if (k == nullptr)
        for (quelle& c : quellen)
            if (c.zahl == 0) {
                k = &c;
                std::memcpy(k->s, s, sizeof s);
                break;
            }
    if (k == nullptr) {
        for (quelle& c : quellen) c.zahl--;
        return nullptr;
    }
    // Worth building once the origin has sent some rays per box.
    if (++k->zahl < 64 + eintragzahl / 2) return nullptr;
    k->zahl = 0;
    maske* m = &masken[0];
    for (maske& x : masken)
        if (x.alter < m->alter) m = &x;
    maskebauen(m, S);
    return m->seite != 0 ? m : nullptr;
}

void suchbaum::maskebauen(maske* m, vector S) {
    auto zellbytes = [](uint32_t seite) { return 6 * static_cast<size_t>(seite) * seite / 8; };
    auto listenbytes = [&](const maske& x) {
        if (x.anfang == nullptr) return size_t(0);
        uint32_t g = x.seite / maske::GROB;
        size_t n = 6 * static_cast<size_t>(g) * g + 1;
        return (n + x.anfang[n - 1]) * sizeof(uint32_t);
    };
    bytes -= listenbytes(*m);
    delete[] m->anfang;
    delete[] m->blaetter;
    m->anfang = m->blaetter = nullptr;
    uint32_t seite = 64;
    while (seite < 1024 && static_cast<double>(seite) * seite < 16.0 * eintragzahl) seite *= 2;
    size_t woerter = zellbytes(seite) / 8;
    if (m->seite != seite) {
        if (m->bits != nullptr) bytes -= zellbytes(m->seite);
        delete[] m->bits;
        m->bits = new (std::nothrow) uint64_t[woerter];
        m->seite = 0;
        if (m->bits == nullptr) return;  // no mask then: the search goes on without
        bytes += woerter * 8;
    }
    m->seite = seite;
    std::memcpy(m->s, &S, sizeof m->s);
    m->alter = ++uhr;
    std::fill(m->bits, m->bits + woerter, uint64_t(0));
    float pa, pq;
    suchrand(ursprungweite(S), weite, &pa, &pq);
    const double so[3] = {S.x, S.y, S.z};
    // Boxes this close to the plane through S on a face's axis count as across it: a hit
    // reported a hair behind S goes with every direction.
    const double nah = 1e-4 * (1 + std::max({std::fabs(so[0]), std::fabs(so[1]), std::fabs(so[2])}));
    const uint32_t B = BREITE;
    const double beta = (1.0 / seite + 2e-6) * std::sqrt(2.0), sb = std::sin(beta), cb = std::cos(beta);
    // Every leaf with its box grown by the origin's margin, and the cells of each face it may be
    // seen in: fn(group, place, face, columns, rows, cones, number of cones).
    auto blaetterdurch = [&](auto fn) {
        for (uint32_t g = 0; gruppen != nullptr && g < gruppenzahl; g++) {
            const gruppe& gr = gruppen[g];
            float p = pa + pq * gruppenkehrr[g];
            for (uint32_t j = 0; j < B; j++) {
                if (!(gr.kind[j] & BLATT)) continue;
                double lo[3], hi[3];
                for (int a = 0; a < 3; a++) {
                    lo[a] = static_cast<double>(gr.lo[a][j]) - p;
                    hi[a] = static_cast<double>(gr.hi[a][j]) + p;
                }
                // A leaf of spheres seen from outside covers only the cells that its cones of
                // directions reach; anything else its box's cells.
                kegel k[8];
                uint32_t kegelzahl = 0;
                uint32_t erster = (gr.kind[j] & ~BLATT) >> 3, n = gr.kind[j] & 7;
                for (uint32_t e = erster; e < erster + n; e++) {
                    const obj* o = eintraege[e].o;
                    const sphere* kugel = o->typ == 1 ? static_cast<const sphere*>(o->geometrie) : nullptr;
                    if (kugel == nullptr || !k[kegelzahl].setze(kugel, p, so, nah)) {
                        kegelzahl = 0;
                        break;
                    }
                    kegelzahl++;
                }
                for (int f = 0; f < 6; f++) {
                    uint32_t sp[2], ze[2];
                    if (flecken(lo, hi, so, f / 2, f % 2 ? -1.0 : 1.0, nah, seite, sp, ze))
                        fn(g, j, f, sp, ze, k, kegelzahl);
                }
            }
        }
    };
    blaetterdurch([&](uint32_t, uint32_t, int f, const uint32_t* sp, const uint32_t* ze, const kegel* k,
                      uint32_t kegelzahl) {
        for (uint32_t z = ze[0]; z <= ze[1]; z++) {
            uint64_t zeile = (static_cast<uint64_t>(f) * seite + z) * seite;
            if (kegelzahl > 0) {
                for (uint32_t u = sp[0]; u <= sp[1]; u++) {
                    bool ja = false;
                    for (uint32_t c = 0; c < kegelzahl && !ja; c++) ja = k[c].trifft(f, u, z, seite, sb, cb);
                    if (ja) m->bits[(zeile + u) >> 6] |= uint64_t(1) << ((zeile + u) & 63);
                }
                continue;
            }
            for (uint64_t i = zeile + sp[0]; i <= zeile + sp[1];) {
                uint64_t ende = std::min(zeile + sp[1], (i | 63));
                uint64_t breite = ende - i + 1;
                uint64_t maske = breite == 64 ? ~uint64_t(0) : ((uint64_t(1) << breite) - 1) << (i & 63);
                m->bits[i >> 6] |= maske;
                i = ende + 1;
            }
        }
    });
    // The leaves per coarse cell, counted, then placed; left out when they would hold more than a
    // few entries per object.
    const uint32_t gs = seite / maske::GROB;
    const size_t grobzahl = 6 * static_cast<size_t>(gs) * gs;
    uint32_t* anfang = new (std::nothrow) uint32_t[grobzahl + 1];
    if (anfang == nullptr) return;
    std::fill(anfang, anfang + grobzahl + 1, 0u);
    auto rechteck = [&](int f, const uint32_t* sp, const uint32_t* ze, auto fn) {
        for (uint32_t z = ze[0] / maske::GROB; z <= ze[1] / maske::GROB; z++)
            for (uint32_t u = sp[0] / maske::GROB; u <= sp[1] / maske::GROB; u++)
                fn((static_cast<uint64_t>(f) * gs + z) * gs + u);
    };
    const uint64_t grenze = 8 * static_cast<uint64_t>(eintragzahl) + 4096;
    uint64_t summe = 0;
    blaetterdurch([&](uint32_t, uint32_t, int f, const uint32_t* sp, const uint32_t* ze, const kegel*,
                      uint32_t) {
        rechteck(f, sp, ze, [&](uint64_t c) {
            anfang[c]++;
            summe++;
        });
    });
    uint32_t* liste = summe <= grenze ? new (std::nothrow) uint32_t[summe > 0 ? summe : 1] : nullptr;
    if (liste == nullptr) {
        delete[] anfang;
        return;
    }
    // Each count becomes the end of its list; filling from the back leaves the starts.
    uint32_t lauf = 0;
    for (size_t c = 0; c < grobzahl; c++) {
        lauf += anfang[c];
        anfang[c] = lauf;
    }
    anfang[grobzahl] = lauf;
    blaetterdurch([&](uint32_t g, uint32_t j, int f, const uint32_t* sp, const uint32_t* ze, const kegel*,
                      uint32_t) {
        rechteck(f, sp, ze, [&](uint64_t c) { liste[--anfang[c]] = g << 3 | j; });
    });
    // Each list nearest first, by the distance from S to the leaf's grown box, so that a search
    // can stop at the first leaf beyond its best hit.
    std::vector<std::pair<float, uint32_t>> reihe;
    for (size_t c = 0; c < grobzahl; c++) {
        reihe.clear();
        for (uint32_t i = anfang[c]; i < anfang[c + 1]; i++) {
            uint32_t g = liste[i] >> 3, j = liste[i] & 7;
            reihe.emplace_back(blattabstand(S, gruppen[g], j, pa + pq * gruppenkehrr[g]), liste[i]);
        }
        std::sort(reihe.begin(), reihe.end());
        for (size_t i = 0; i < reihe.size(); i++) liste[anfang[c] + i] = reihe[i].second;
    }
    m->anfang = anfang;
    m->blaetter = liste;
    bytes += listenbytes(*m);
    spitze = std::max(spitze, bytes);
}

suchbaum::~suchbaum() {
    delete[] baumknoten;
    delete[] kugeln;
    delete[] marke;
    delete[] geprueft;
    delete[] teilbaeume;
    delete[] gruppen;
    delete[] gruppenkehrr;
    for (maske& m : masken) {
        delete[] m.bits;
        delete[] m.anfang;
        delete[] m.blaetter;
    }
    delete[] eintraege;
    delete[] immer;
    delete[] knotenobjekte;
    for (blick& f : blicke) gibfrei(&f);
}

double sichtkegel(vector S, vector C, float r) {
    // The test solves with coefficients rounded to float: it takes a line at distance q from C
    // for one that meets the sphere while q^2 < r^2 + 2.5e-9 / |D|^2 + 18 u |C - S|^2 (u the
    // float rounding unit, r below |C - S| / 2). The room here is twice the first term (for
    // |D|^2 >= BLICKMASS) and ten times the second.
    double l[3] = {static_cast<double>(C.x) - S.x, static_cast<double>(C.y) - S.y,
                   static_cast<double>(C.z) - S.z};
    double l2 = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
    double rr = static_cast<double>(r) * r + 1e-5 * l2 + 2e-8;
    double s = std::sqrt(rr / l2) * (1 + 1e-12);
    if (!(s < 0.5)) return -1;
    return std::asin(s) + 1e-9;
}

double sichtkern(vector S, vector C, float r) {
    // A line at distance q from C with q^2 <= r^2 - 18 u |C - S|^2 leaves the test a positive
    // discriminant whatever it rounds; the room here is ten times that.
    double l[3] = {static_cast<double>(C.x) - S.x, static_cast<double>(C.y) - S.y,
                   static_cast<double>(C.z) - S.z};
    double l2 = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
    double rr = static_cast<double>(r) * r - 1e-5 * l2;
    if (!(rr > 0) || !(rr < 0.25 * l2)) return -1;
    return std::asin(std::sqrt(rr / l2) * (1 - 1e-12)) - 1e-9;
}

namespace {

// The direction through (u, v) of face f: the face holds the directions whose largest part is
// along axis f, at the point where they meet the plane at distance 1 across that axis.
void zellrichtung(int f, double u, double v, double m[3]) {
    if (f == 0) {
        m[0] = 1;
        m[1] = u;
        m[2] = v;
    } else if (f == 1) {
        m[0] = v;
        m[1] = 1;
        m[2] = u;
    } else {
        m[0] = u;
        m[1] = v;
        m[2] = 1;
    }
}

// A node's cone: its axis (unit, from the origin to the centre), its half angle and that of
// its kernel (negative: none).
struct sichtkegelbau {
    double w[3];
    double winkel;
    double kernwinkel;
    uint32_t nr;
};

// The cone as the cells of one level are sorted in: per level down to it the cosine of the
// widest angle at which a cell's centre may lie from the axis and the cell still hold a
// direction of the cone (0 or less: every cell); at that level also the cosine of the widest
// angle at which every direction of the cell meets the sphere for sure (above 1: none).
struct raster {
    const sichtkegelbau* k;
    unsigned ziel;
    double grenze[suchbaum::MAXSTUFE + 1];
    double kern;
};

// Marks a pair whose node a line in its cell may miss.
const uint32_t UNSICHER = 0x80000000u;

// Half the angle that a cell of a level spans from its centre, with room for the rounding of
// the search's cell: points of the plane at distance 1 lie at least 1 from the origin, so
// directions are no farther apart than the chord between their points.
double zellwinkel(unsigned stufe) {
    double h = std::sqrt(2.0) / static_cast<double>(1u << stufe);
    return 2 * std::asin(std::min(1.0, h / 2)) + 1e-9;
}

// The level at which a cone of half angle a is sorted in when the finest is stufe: three
// levels coarser at a time while it spans more than BLICKWEIT cells across.
unsigned kegelstufe(double a, unsigned stufe) {
    while (stufe >= 3 && a > suchbaum::BLICKWEIT / (1u << stufe)) stufe -= 3;
    return stufe;
}

raster rasterfuer(const sichtkegelbau& k, unsigned stufe) {
    raster r;
    r.k = &k;
    r.ziel = kegelstufe(k.winkel, stufe);
    for (unsigned s = 0; s <= r.ziel; s++) {
        double g = k.winkel + zellwinkel(s);
        r.grenze[s] = g < 1.5 ? std::cos(g) : 0;
    }
    // Near 0 the cosine tells angles apart only to about 1e-16 over the angle.
    double g = k.kernwinkel - zellwinkel(r.ziel) - 1e-9;
    r.kern = g > 1e-6 ? std::cos(g) : 2;
    return r;
}

// The number of a cell: its level, face and place.
uint32_t zellnummer(unsigned stufe, uint32_t f, uint32_t iu, uint32_t iv) {
    return stufe << 26 | f << (2 * stufe) | iv << stufe | iu;
}

// The cells are built band by band, a band being a 1/BAENDER of the rows of every face and
// level, so that the pairs of cell and node need not all be held at once.
const uint32_t BAENDER = 32;
uint32_t band(uint32_t zeile, unsigned stufe) {
    return static_cast<uint32_t>((uint64_t(zeile) * BAENDER) >> stufe);
}

// The cells at level r.ziel below cell (iu, iv) of face f at level stufe that the cone reaches,
// in the rows of bands von..bis: nimm(cell, sure) for each, until it answers false.
template <class F>
bool rastere(const raster& r, uint32_t f, unsigned stufe, uint32_t iu, uint32_t iv, uint32_t von,
             uint32_t bis, F& nimm) {
    const unsigned tiefer = r.ziel - stufe;
    if (band(iv << tiefer, r.ziel) > bis || band(((iv + 1) << tiefer) - 1, r.ziel) < von) return true;
    double n = static_cast<double>(1u << stufe);
    double m[3];
    zellrichtung(static_cast<int>(f), -1 + (2.0 * iu + 1) / n, -1 + (2.0 * iv + 1) / n, m);
    const double* w = r.k->w;
    double d = m[0] * w[0] + m[1] * w[1] + m[2] * w[2];
    double mm = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    double c = r.grenze[stufe];
    if (c > 0 && d * d < c * c * mm) return true;
    if (stufe == r.ziel) return nimm(zellnummer(stufe, f, iu, iv), r.kern <= 1 && d * d >= r.kern * r.kern * mm, iv);
    for (uint32_t j = 0; j < 4; j++)
        if (!rastere(r, f, stufe + 1, 2 * iu + (j & 1), 2 * iv + (j >> 1), von, bis, nimm))
            return false;
    return true;
}

template <class F>
bool rastere(const raster& r, uint32_t von, uint32_t bis, F& nimm) {
    for (uint32_t f = 0; f < 3; f++)
        if (!rastere(r, f, 0, 0, 0, von, bis, nimm)) return false;
    return true;
}

uint32_t streuung(uint32_t nr, uint32_t bits) { return (nr * 0x9E3779B1u) >> (32 - bits); }

bool gleicherort(vector a, vector b) {
    return std::memcmp(&a, &b, sizeof(vector)) == 0;
}

// The lists and cells of view f of b at finest level stufe, from the cones and the nodes tested
// for every line; false when they would take more than grenze bytes (or the cones give more than
// hoechstens pairs of cell and node). bau: the memory the build holds besides.
bool baueraster(suchbaum* b, suchbaum::blick* f, const std::vector<sichtkegelbau>& kegel,
                const std::vector<uint32_t>& immer, unsigned stufe, size_t hoechstens, size_t grenze,
                size_t bau) {
    using blick = suchbaum::blick;
    // Count the pairs of cell and node first, and the bands each cone reaches.
    std::vector<uint32_t> baender(2 * kegel.size());
    bau += baender.capacity() * sizeof(uint32_t);
    b->spitze = std::max(b->spitze, b->bytes + bau);
    size_t paare = 0, je[BAENDER] = {};
    for (size_t j = 0; j < kegel.size(); j++) {
        raster r = rasterfuer(kegel[j], stufe);
        uint32_t von = BAENDER, bis = 0;
        auto zaehle = [&](uint32_t, bool, uint32_t zeile) {
            uint32_t bd = band(zeile, r.ziel);
            von = std::min(von, bd);
            bis = std::max(bis, bd);
            je[bd]++;
            return ++paare <= hoechstens;
        };
        if (!rastere(r, 0, BAENDER - 1, zaehle)) return false;
        baender[2 * j] = von;
        baender[2 * j + 1] = bis;
    }
    // A band's pairs are held at once.
    const size_t meiste = *std::max_element(je, je + BAENDER);
    if (meiste * sizeof(uint64_t) > grenze) return false;
    f->knoten = new (std::nothrow) uint32_t[immer.size() + paare + 1];
    f->werte = new (std::nothrow) blick::vorab[b->knotenzahl];
    allocerror(f->knoten);
    allocerror(f->werte);
    f->bytes = sizeof(uint32_t) * (immer.size() + paare + 1) + sizeof(blick::vorab) * b->knotenzahl;
    b->bytes += f->bytes;
    for (uint32_t i : immer) f->offenzahl += b->teilbaeume[i].anzahl != 1;
    std::copy(immer.begin(), immer.end(), f->knoten);
    f->immerzahl = static_cast<uint32_t>(immer.size());
    // Band by band: the pairs sorted by cell, the sure ones first, the nodes in walk order.
    std::vector<blick::zelle> zellen;
    std::vector<uint64_t> teil;
    teil.reserve(meiste);
    uint32_t* ziel = f->knoten + f->immerzahl;
    for (uint32_t bd = 0; bd < BAENDER; bd++) {
        teil.clear();
        for (size_t j = 0; j < kegel.size(); j++) {
            if (bd < baender[2 * j] || bd > baender[2 * j + 1]) continue;
            raster r = rasterfuer(kegel[j], stufe);
            f->stufen |= 1u << r.ziel;
            auto sammle = [&](uint32_t nr, bool sicher, uint32_t) {
                teil.push_back(uint64_t(nr) << 32 | (sicher ? 0 : UNSICHER) | kegel[j].nr);
                return true;
            };
            rastere(r, bd, bd, sammle);
        }
        b->spitze = std::max(b->spitze, b->bytes + bau + teil.capacity() * sizeof(uint64_t) +
                                      zellen.capacity() * sizeof(blick::zelle));
        std::sort(teil.begin(), teil.end());
        for (size_t j = 0; j < teil.size();) {
            blick::zelle z{static_cast<uint32_t>(teil[j] >> 32),
                           static_cast<uint32_t>(ziel - f->knoten), 0, 0, 0};
            for (; j < teil.size() && static_cast<uint32_t>(teil[j] >> 32) == z.nr; j++, z.zahl++) {
                uint32_t k = static_cast<uint32_t>(teil[j]);
                *ziel++ = k & ~UNSICHER;
                if ((k & UNSICHER) == 0) {
                    z.sicher++;
                    z.summe += b->knotenobjekte[k];
                }
            }
            zellen.push_back(z);
        }
        // Their places in the hash will not fit: a coarser level then.
        if (f->bytes + 2 * sizeof(blick::zelle) * zellen.size() > grenze) return false;
    }
    bau += teil.capacity() * sizeof(uint64_t);
    std::vector<uint64_t>().swap(teil);
    f->zellzahl = static_cast<uint32_t>(zellen.size());
    f->bits = 1;
    while ((1u << f->bits) < 2 * static_cast<uint64_t>(f->zellzahl)) f->bits++;
    if (f->bytes + (sizeof(blick::zelle) << f->bits) > grenze) return false;
    f->zellen = new (std::nothrow) blick::zelle[size_t(1) << f->bits];
    allocerror(f->zellen);
    f->bytes += sizeof(blick::zelle) << f->bits;
    b->bytes += sizeof(blick::zelle) << f->bits;
    b->spitze = std::max(b->spitze, b->bytes + bau + zellen.capacity() * sizeof(blick::zelle));
    for (uint32_t j = 0; j < (1u << f->bits); j++) f->zellen[j].nr = blick::LEER;
    for (const blick::zelle& z : zellen) {
        uint32_t platz = streuung(z.nr, f->bits);
        while (f->zellen[platz].nr != blick::LEER) platz = (platz + 1) & ((1u << f->bits) - 1);
        f->zellen[platz] = z;
    }
    return true;
}

}  // namespace

void suchbaum::gibfrei(blick* f) {
    delete[] f->knoten;
    delete[] f->zellen;
    delete[] f->werte;
    bytes -= f->bytes;
    *f = blick();
}

bool suchbaum::baueblick(blick* f, vector S, size_t grenze) {
    gibfrei(f);
    // The cones; the finite node spheres with objects only (the others are never met or have
    // no objects to mark).
    std::vector<sichtkegelbau> kegel;
    std::vector<uint32_t> immer;
    std::vector<double> winkel;
    for (uint32_t i = 0; i < knotenzahl; i++) {
        if (teilbaeume[i].anzahl == 0) continue;
        double a = teilbaeume[i].anzahl == 1 ? sichtkegel(S, kugeln[i].mitte, kugeln[i].radius) : -1;
        if (a < 0) {
            immer.push_back(i);
            continue;
        }
        sichtkegelbau k;
        double l[3] = {static_cast<double>(kugeln[i].mitte.x) - S.x,
                       static_cast<double>(kugeln[i].mitte.y) - S.y,
                       static_cast<double>(kugeln[i].mitte.z) - S.z};
        double b = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        for (int j = 0; j < 3; j++) k.w[j] = l[j] / b;
        k.winkel = a;
        k.kernwinkel = sichtkern(S, kugeln[i].mitte, kugeln[i].radius);
        k.nr = i;
        kegel.push_back(k);
        winkel.push_back(a);
    }
    size_t bau = kegel.capacity() * sizeof(sichtkegelbau) + winkel.capacity() * sizeof(double) +
                 immer.capacity() * sizeof(uint32_t);
    // Cells a few times narrower than the typical cone, but no finer than the memory allows by
    // an estimate; coarser while the lists do not fit.
    size_t fest = knotenzahl * sizeof(blick::vorab) + immer.size() * sizeof(uint32_t);
    if (fest >= grenze) return false;
    unsigned stufe = 1;
    if (!winkel.empty()) {
        std::nth_element(winkel.begin(), winkel.begin() + winkel.size() / 2, winkel.end());
        double typisch = winkel[winkel.size() / 2];
        while (stufe < MAXSTUFE && 2.0 / (1u << stufe) > typisch / BLICKFEIN) stufe++;
        for (; stufe > 1; stufe--) {
            double c = 2.0 / (1u << stufe), zellen = 0;
            for (const sichtkegelbau& k : kegel) {
                unsigned s = kegelstufe(k.winkel, stufe);
                double r = k.winkel / (c * (1u << (stufe - s))) + 0.71;
                zellen += std::min(3.14 * r * r, 3.0 * (1u << s) * (1u << s));
            }
            if (fest + 6 * zellen <= grenze) break;
        }
    }
    std::vector<double>().swap(winkel);
    // The spheres that are not bounded first.
    std::sort(immer.begin(), immer.end(), [this](uint32_t x, uint32_t y) {
        bool ox = teilbaeume[x].anzahl != 1, oy = teilbaeume[y].anzahl != 1;
        return ox != oy ? ox : x < y;
    });
    const size_t hoechstens = (grenze - fest) / sizeof(uint32_t);
    for (;; stufe--) {
        if (baueraster(this, f, kegel, immer, stufe, hoechstens, grenze, bau) && f->bytes <= grenze) break;
        gibfrei(f);
        if (stufe == 0) return false;
    }
    // What the sphere test computes from the origin alone, as it computes it.
    for (uint32_t i = 0; i < knotenzahl; i++) {
        vector L = kugeln[i].mitte - S;
        f->werte[i] = blick::vorab{L, dot(L, L) - kugeln[i].radius * kugeln[i].radius};
    }
    f->ursprung = S;
    f->belegt = true;
    f->stufe = stufe;
    f->nutzen = 0;
    return true;
}

unsigned suchbaum::zellenvon(const blick& f, vector D, const blick::zelle** aus) const {
    float ax = std::fabs(D.x), ay = std::fabs(D.y), az = std::fabs(D.z);
    uint32_t fl;
    double u, v;
    if (ax >= ay && ax >= az) {
        fl = 0;
        u = static_cast<double>(D.y) / D.x;
        v = static_cast<double>(D.z) / D.x;
    } else if (ay >= az) {
        fl = 1;
        u = static_cast<double>(D.z) / D.y;
        v = static_cast<double>(D.x) / D.y;
    } else {
        fl = 2;
        u = static_cast<double>(D.x) / D.z;
        v = static_cast<double>(D.y) / D.z;
    }
    // The place at the finest level; a coarser level's is a part of its bits.
    const uint32_t g = 1u << f.stufe;
    auto stelle = [g](double t) {
        double s = (t + 1) * 0.5 * g;
        uint32_t i = s > 0 ? static_cast<uint32_t>(s) : 0;
        return i < g ? i : g - 1;
    };
    const uint32_t iu = stelle(u), iv = stelle(v);
    const uint32_t maske = (1u << f.bits) - 1;
    unsigned n = 0;
    for (uint32_t stufen = f.stufen; stufen != 0; stufen &= stufen - 1) {
        unsigned s = static_cast<unsigned>(__builtin_ctz(stufen));
        uint32_t nr = zellnummer(s, fl, iu >> (f.stufe - s), iv >> (f.stufe - s));
        for (uint32_t platz = streuung(nr, f.bits);; platz = (platz + 1) & maske) {
            const blick::zelle& z = f.zellen[platz];
            if (z.nr == nr) {
                aus[n++] = &z;
                break;
            }
            if (z.nr == blick::LEER) break;
        }
    }
    return n;
}

const suchbaum::blick* suchbaum::blickvon(vector S) {
    // Counts fade, so that a view no longer used makes room for a new origin.
    if (seitbau < 0xffffffffu) seitbau++;
    if (++anfragen >= std::max<uint64_t>(4096, 16 * uint64_t(schwelle))) {
        anfragen = 0;
        for (blick& f : blicke) f.nutzen /= 2;
        for (anwaerter& k : kandidaten) k.zahl /= 2;
    }
    for (blick& f : blicke)
        if (f.belegt && f.ursprung.x == S.x && f.ursprung.y == S.y && f.ursprung.z == S.z &&
            gleicherort(f.ursprung, S)) {
            f.nutzen++;
            return &f;
        }
    anwaerter* k = nullptr;
    for (anwaerter& a : kandidaten)
        if (a.zahl > 0 && gleicherort(a.ursprung, S)) k = &a;
    if (k == nullptr) {
        // In place of the least counted, which it inherits (so a frequent origin gets in).
        k = &kandidaten[0];
        for (anwaerter& a : kandidaten)
            if (a.zahl < k->zahl) k = &a;
        k->vergeblich = false;
        k->ursprung = S;
    }
    k->zahl++;
    if (k->zahl < schwelle || k->vergeblich) return nullptr;
    blick* f = &blicke[0];
    for (blick& b : blicke)
        if (!b.belegt || (f->belegt && b.nutzen < f->nutzen)) f = &b;
    // A view in use gives way only to an origin searched from twice as often, and not soon
    // after the last build, so that origins taking turns cannot make every search pay for one.
    if (f->belegt && (f->nutzen >= k->zahl / 2 || seitbau / 4 < schwelle)) return nullptr;
    // The first view may hold the most memory, the others a sixth of that each.
    bool erster = true;
    for (const blick& b : blicke) erster = erster && (!b.belegt || &b == f);
    if (!baueblick(f, S, erster ? blickgrenze : blickgrenze / 6)) {
        k->vergeblich = true;
        return nullptr;
    }
    f->nutzen = k->zahl;
    seitbau = 0;
    *k = anwaerter();
    return f;
}
