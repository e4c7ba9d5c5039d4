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
    suchrand(S, weite, &pa, &pq);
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
}
