// The index's build: the node spheres' subtree boxes, the object hierarchy and its groups.
#include "render/suche_daten.h"
#include "render/suche_ebenenwache.h"
#include "render/suche_wache.h"
#include "render/suche.h"
#include "render/suche_teilung.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "geometry/block.h"
#include "geometry/cone.h"
#include "geometry/elipsoid.h"
#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "geometry/torus.h"

namespace {

// Beyond this size a box is not worth sorting in: such objects are tested for every ray.
const float GROSS = 1e6f;

bool endlich(vector a, vector b) {
    const float w[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    for (float v : w)
        if (!(std::fabs(v) <= GROSS)) return false;
    return true;
}

// Memory of a build: what stays, what goes at its end, and the most of both at once.
struct bauspeicher {
    size_t* bleibt;
    size_t geht = 0;
    size_t spitze = 0;
    void merke() { spitze = std::max(spitze, *bleibt + geht); }
};

// Hierarchy over t[0..n): nodes into a new array (root 0) of *bytes, counted as going at the
// end of the build, t reordered to the leaves' order; their number into *zahl.
suchdaten::knoten* hierarchie(bauteil* t, uint32_t n, bauspeicher* m, uint32_t* zahl, size_t* bytes) {
    size_t gross = n > 0 ? 2 * size_t(n) - 1 : 1;
    size_t vorher = m->geht;
    suchdaten::knoten* k = neuefelder<suchdaten::knoten>(gross, &m->geht);
    *bytes = m->geht - vorher;
    m->merke();
    *zahl = teilen(k, t, n);
    return k;
}

// Per node of the binary hierarchy k (zahl nodes, children behind their parent), its leaves,
// counted up to BREITE + 1: more do not change how a group is made.
std::vector<uint8_t> blaetter(const suchdaten::knoten* k, uint32_t zahl) {
    std::vector<uint8_t> b(zahl);
    for (uint32_t i = zahl; i-- > 0;) {
        if (k[i].anzahl > 0) {
            b[i] = 1;
        } else {
            const unsigned n = unsigned(b[k[i].erster]) + b[k[i].erster + 1];
            b[i] = static_cast<uint8_t>(std::min(n, suchdaten::BREITE + 1));
        }
    }
    return b;
}

// The members of the group made from node i of the binary hierarchy: its children, then again
// and again the two children of the inner member with the largest surface in place of it, up to
// BREITE; i itself when it is a leaf. A member with few leaves is opened only when all of them
// then fit: split over two groups they would leave both half empty. zaehler: blaetter's counts.
uint32_t glieder(const suchdaten::knoten* k, const uint8_t* zaehler, uint32_t i, uint32_t* glied) {
    const uint32_t B = suchdaten::BREITE;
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
            const suchdaten::knoten& u = k[glied[j]];
            if (u.anzahl > 0) continue;
            float f = flaeche(u.box, u.box + 3);
            if (f <= groesste) continue;
            uint32_t n = zaehler[glied[j]];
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
uint32_t gruppenzaehlen(const suchdaten::knoten* k, const uint8_t* zaehler, uint32_t i) {
    uint32_t glied[suchdaten::BREITE];
    uint32_t zahl = glieder(k, zaehler, i, glied);
    uint32_t n = 1;
    for (uint32_t j = 0; j < zahl; j++)
        if (k[glied[j]].anzahl == 0) n += gruppenzaehlen(k, zaehler, glied[j]);
    return n;
}

// Group n from node i of the binary hierarchy; later groups go behind *frei.
void gruppiere(const suchdaten::knoten* k, const uint8_t* zaehler, uint32_t i, suchdaten::gruppe* g,
               suchdaten::rand* gk, uint32_t n, uint32_t* frei) {
    uint32_t glied[suchdaten::BREITE];
    uint32_t zahl = glieder(k, zaehler, i, glied);
    suchdaten::gruppe& gr = g[n];
    for (uint32_t j = 0; j < suchdaten::BREITE; j++) {
        for (int a = 0; a < 3; a++) gr.lo[a][j] = gr.hi[a][j] = NAN;
        gr.kind[j] = 0;
    }
    gk[n] = k[i].r;
    for (uint32_t j = 0; j < zahl; j++) {
        const suchdaten::knoten& u = k[glied[j]];
        for (int a = 0; a < 3; a++) {
            gr.lo[a][j] = u.box[a];
            gr.hi[a][j] = u.box[3 + a];
        }
    }
    for (uint32_t j = 0; j < zahl; j++) {
        const suchdaten::knoten& u = k[glied[j]];
        if (u.anzahl > 0) {
            gr.kind[j] = suchdaten::blattkind(u.erster, u.anzahl);
        } else {
            uint32_t m = (*frei)++;
            gr.kind[j] = m;
            gruppiere(k, zaehler, glied[j], g, gk, m, frei);
        }
    }
}

void nummeriere(tree* t, tree** liste, uint32_t* k) {
    liste[(*k)++] = t;
    for (tree* c : t->kinder)
        if (c != nullptr) nummeriere(c, liste, k);
}

// The hierarchy over t[0..n) (alle: the entries by rank): its groups, root first, and its
// entries in the leaves' order, into memory that stays; the binary hierarchy serves the build
// only.
void baueebene(bauteil* t, uint32_t n, const suchdaten::eintrag* alle, suchdaten::gruppe** gruppen,
          suchdaten::rand** gruppenrand, uint32_t* gruppenzahl, suchdaten::eintrag** eintraege,
          bauspeicher* m) {
    uint32_t knotenzahl = 0;
    size_t binaer = 0;
    suchdaten::knoten* objknoten = hierarchie(t, n, m, &knotenzahl, &binaer);
    *eintraege = neuefelder<suchdaten::eintrag>(n, m->bleibt);
    m->merke();
    for (uint32_t i = 0; i < n; i++) (*eintraege)[i] = alle[t[i].nr];
    if (n > 0) {
        uint32_t frei = 1;
        const std::vector<uint8_t> zaehler = blaetter(objknoten, knotenzahl);
        m->geht += knotenzahl;
        *gruppenzahl = gruppenzaehlen(objknoten, zaehler.data(), 0);
        *gruppen = neuefelder<suchdaten::gruppe>(*gruppenzahl, m->bleibt);
        *gruppenrand = neuefelder<suchdaten::rand>(*gruppenzahl, m->bleibt);
        m->merke();
        gruppiere(objknoten, zaehler.data(), 0, *gruppen, *gruppenrand, 0, &frei);
        m->geht -= knotenzahl;
    }
    delete[] objknoten;
    m->geht -= binaer;
}

uint32_t knotenzaehlen(const tree* t) {
    uint32_t n = 1;
    for (const tree* c : t->kinder)
        if (c != nullptr) n += knotenzaehlen(c);
    return n;
}

}  // namespace

bool knotenbox(const tree* t, float box[6], suchdaten::rand* r) {
    vector q(t->radius, t->radius, t->radius);
    vector lo = t->mitte - q, hi = t->mitte + q;
    float l = abs(t->mitte) + t->radius;
    float z = std::min(2e-3f * l, 1e-6f * l * l / t->radius);
    if (!(z >= 0)) z = 2e-3f * l;
    lo = lo - vector(z, z, z);
    hi = hi + vector(z, z, z);
    if (!endlich(lo, hi)) return false;
    const float b[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    std::copy(b, b + 6, box);
    *r = suchdaten::rand{t->radius > 1e-30f ? 1 / t->radius : 1e30f};
    return true;
}

namespace {

// The padded box of a polygon without partners (Margins, 2): false when it has none.
bool vieleckbox(polygon* p, vector* lo, vector* hi) {
    if (p->ebene != 0) return false;
    p->testgrobj(lo, hi, vector(0, 0, 0), vector(0, 0, 0));
    if (!endlich(*lo, *hi)) return false;
    float z = 0.01f * abs(*hi - *lo) + 1e-5f * abs((*lo + *hi) * 0.5f);
    *lo = *lo - vector(z, z, z);
    *hi = *hi + vector(z, z, z);
    return true;
}

// Where the world's axes go in the own axes of an object turned by the angles w: z[i] is the
// turn of axis i, as the hit tests make it.
void eigenezeilen(vector w, vector z[3]) {
    const drehsatz h(w);
    for (int i = 0; i < 3; i++) {
        z[i] = vector(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
        h.dreh(&z[i], vector(0, 0, 0));
    }
}

// The box that holds every point the hit test of o's own primitive can report, with a margin
// for the rounding of the hit point, or the ray's origin (Margins, 1a); false when that hit may
// land anywhere (unbounded, solver-made). Partners are not looked at (Margins, 3).
bool suchbox(obj* o, bauteil* b) {
    vector lo, hi;
    b->r = suchdaten::rand{0};
    if (o->typ == 1) {
        sphere* s = static_cast<sphere*>(o->geometrie);
        s->testgrobj(&lo, &hi, vector(0, 0, 0), vector(0, 0, 0));
        if (!endlich(lo, hi)) return false;
        float m = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x),
                            std::fabs(hi.y), std::fabs(hi.z)});
        if (!(s->radius > 1e-5f * (1 + m))) return false;
        // Margins, 1.
        b->r = suchdaten::rand{1 / s->radius};
        float z = kugelzugabe(s);
        lo = lo - vector(z, z, z);
        hi = hi + vector(z, z, z);
    } else if (o->typ == 0) {
        if (!vieleckbox(static_cast<polygon*>(o->geometrie), &lo, &hi)) return false;
    } else if (o->typ == 11) {
        // Margins, 8: the faces' boxes.
        block* k = static_cast<block*>(o->geometrie);
        if (k->fertig == 0) return false;
        for (int i = 0; i < 6; i++) {
            vector l, h;
            if (!vieleckbox(&k->seite[i], &l, &h)) return false;
            lo = i == 0 ? l : vector(std::fmin(lo.x, l.x), std::fmin(lo.y, l.y), std::fmin(lo.z, l.z));
            hi = i == 0 ? h : vector(std::fmax(hi.x, h.x), std::fmax(hi.y, h.y), std::fmax(hi.z, h.z));
        }
    } else if (o->typ == 8) {
        elipsoid* e = static_cast<elipsoid*>(o->geometrie);
        vector r = e->radien;
        float g = std::max({r.x, r.y, r.z});
        if (!(std::min({r.x, r.y, r.z}) > 0) || !(g > 1e-5f * (1 + abs(e->mitte)))) return false;
        // Margins, 9: the box of the turned ellipsoid.
        vector zeile[3];
        eigenezeilen(e->drehung, zeile);
        vector h;
        for (int i = 0; i < 3; i++) {
            const vector q = zeile[i];
            const double a = static_cast<double>(q.x) * r.x, b = static_cast<double>(q.y) * r.y,
                         c = static_cast<double>(q.z) * r.z;
            (&h.x)[i] = static_cast<float>(std::fmin(g, std::sqrt(a * a + b * b + c * c)));
        }
        lo = e->mitte - h;
        hi = e->mitte + h;
        if (!endlich(lo, hi)) return false;
        float l = abs(e->mitte) + g;
        float z = 1e-5f * l;
        if (r.x == r.y && r.y == r.z) {
            z += 4e-6f * l * l / g;
            b->r = suchdaten::rand{4 / g};
        }
        lo = lo - vector(z, z, z);
        hi = hi + vector(z, z, z);
    } else if (o->typ == 10) {
        torus* t = static_cast<torus*>(o->geometrie);
        float g = std::fabs(t->ringradius) + std::fabs(t->rohrradius);
        if (!(t->ringradius > 0) || !(g > 1e-5f * (1 + abs(t->mitte)))) return false;
        // Margins, 10: the bounding sphere of radius R + r, or where smaller, for a tube no
        // thicker than half the ring radius, the box of the turned torus.
        const float rand = 1e-5f * (abs(t->mitte) + g);
        const float kugel = g + 0.01f * g + rand;
        vector h(kugel, kugel, kugel);
        if (std::fabs(t->rohrradius) <= 0.5f * t->ringradius) {
            vector z[3];
            eigenezeilen(t->drehung, z);
            for (int i = 0; i < 3; i++) {
                const double a = z[i].y;  // the axis is the own y
                const double ring = t->ringradius * std::sqrt(std::fmax(0.0, 1 - a * a));
                const double eng = ring + std::fabs(t->rohrradius) + 0.08 * g + rand;
                (&h.x)[i] = static_cast<float>(std::fmin(kugel, eng));
            }
        }
        lo = t->mitte - h;
        hi = t->mitte + h;
        if (!endlich(lo, hi)) return false;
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

// Margins 15: the room a plane's hit needs beyond what holds the points its primitive reports,
// in units of the float unit over the guard's least angle. P: the farthest point of a clip plane
// from the world's origin, m: the reach of what holds those points.
const double KAPPA = 6e-8 / ebenenwache::FLACH;
// The band about a plane in which the segment between the primitive's points is met.
double ebenenband(double P, double m) { return KAPPA * (8 * P + 40 * m); }
// How far the computed hit lies from the true crossing.
double ebenenpunkt(double P, double m) { return KAPPA * (8 * P + 6 * m); }
// The origin's share of both, per |S|; g: how much a band as wide grows the box along the
// axis (1 for the box of the primitive's own points).
double ebenenursprung(double g) { return KAPPA * (46 + 32 * g); }

// Whether the clip planes of o are such as Margins 15 takes: whole planes whose normal is 0 or
// a unit one, through finite points; with P the farthest of those points from the origin. A
// polygon with a bound, a normal of another length or a point not finite: false.
bool ebenenvon(const obj* o, double* P) {
    *P = 0;
    for (const obj* p = o->partner; p != nullptr; p = p->partner) {
        if (p->typ != 0 || p->rolle != 1) continue;
        polygon* q = static_cast<polygon*>(p->geometrie);
        if (q->ebene != 1) return false;
        const vector N = q->getnormal(), V = *q->getvector(0);
        const double nn = dot(N, N);
        // A normal 0 or not finite cuts nothing.
        if (!(nn > 0 && nn < HUGE_VAL)) continue;
        if (!(std::fabs(nn - 1) < 1e-5) || !endlich(V, V)) return false;
        *P = std::max(*P, static_cast<double>(abs(V)));
    }
    return true;
}

// The normals of o's clip planes that cut something, into n.
void ebenennormalen(const obj* o, std::vector<vector>* n) {
    for (const obj* p = o->partner; p != nullptr; p = p->partner)
        if (p->typ == 0 && p->rolle == 1) {
            const vector N = static_cast<polygon*>(p->geometrie)->getnormal();
            const double nn = dot(N, N);
            if (nn > 0 && nn < HUGE_VAL) n->push_back(N);
        }
}

// The reach of box b from the world's origin, at least 1 (the origin's share below rests on it).
double reichweite(const bauteil& b) {
    double q = 0;
    for (int a = 0; a < 3; a++) {
        const double x = std::max(std::fabs(b.lo[a]), std::fabs(b.hi[a]));
        q += x * x;
    }
    return std::max(1.0, std::sqrt(q));
}

// Grows the box b of the points that the primitive of an object with clip planes reports, P as
// ebenenvon gives it, by the room of Margins 15; the origin's share k |S| is at most k m / 2 +
// k |S|^2 / 2m, the latter the ray's through the box's 1/r. False when the box is not finite.
bool ebenenbox(bauteil* b, double P) {
    const double m = reichweite(*b), k = ebenenursprung(1);
    const float z = static_cast<float>(ebenenband(P, m) + ebenenpunkt(P, m) + k * m / 2);
    vector lo(b->lo[0] - z, b->lo[1] - z, b->lo[2] - z), hi(b->hi[0] + z, b->hi[1] + z, b->hi[2] + z);
    if (!endlich(lo, hi)) return false;
    b->lo[0] = lo.x, b->lo[1] = lo.y, b->lo[2] = lo.z;
    b->hi[0] = hi.x, b->hi[1] = hi.y, b->hi[2] = hi.z;
    b->r.kehrr += static_cast<float>(k / (2e-6 * m));
    return true;
}

// A clip plane p of an object about the axis through A along a: its normal's square, part
// along the axis and length across it, and its offset from A along the normal; false for a
// partner of another kind, or a plane that cuts nothing.
bool schnittebene(const obj* p, vector A, vector a, double* nn, double* al, double* mm, double* g0) {
    if (p->typ != 0 || p->rolle != 1) return false;
    polygon* q = static_cast<polygon*>(p->geometrie);
    vector N = q->getnormal();
    *nn = dot(N, N);
    if (*nn == 0) return false;
    *al = dot(a, N);
    *mm = std::sqrt(std::fmax(0.0, *nn - *al * *al));
    *g0 = dot(*q->getvector(0) - A, N);
    return true;
}

// The box of the axis stretch lo to hi from A along a, grown by rand on every side, into b. The
// margins rest on the reach m, first worked out without them (runde 0); the reach they take is a
// little beyond that, which they do not exceed (they are some 1e-2 of it at most): false on the
// second round when it does, or when the box is not finite.
bool streckenbox(vector A, vector a, double lo, double hi, double rand, int runde, double* m, bauteil* b) {
    float r = static_cast<float>(rand);
    vector e0 = A + static_cast<float>(lo) * a, e1 = A + static_cast<float>(hi) * a, R(r, r, r);
    vector l = vector(std::fmin(e0.x, e1.x), std::fmin(e0.y, e1.y), std::fmin(e0.z, e1.z)) - R;
    vector h = vector(std::fmax(e0.x, e1.x), std::fmax(e0.y, e1.y), std::fmax(e0.z, e1.z)) + R;
    if (!endlich(l, h)) return false;
    double neu = abs(l) + abs(h);
    if (runde == 1 && neu > *m) return false;
    *m = 1.1 * neu + 0.1;
    b->lo[0] = l.x, b->lo[1] = l.y, b->lo[2] = l.z;
    b->hi[0] = h.x, b->hi[1] = h.y, b->hi[2] = h.z;
    return true;
}

// The box around the stretch of a cylinder o (grown by its solver's rounding) that its clip planes
// keep, and around where they cross it, for rays that the guard lets by (Margins, 12); false
// when the planes leave the stretch open, or one runs along the axis.
bool zylinderbox(obj* o, bauteil* b) {
    const cone* z = static_cast<const cone*>(o->geometrie);
    if (z->kegel != 0) return false;
    const vector A = z->punkta, a = z->achse;
    double P;
    if (!ebenenvon(o, &P)) return false;
    // The reach from the world's origin (m), first without the margins, which rest on it.
    double inf = HUGE_VAL, von = -inf, bis = inf, lo = inf, hi = -inf;
    double r = z->radius, m = 0, ursprung = 0;
    for (int runde = 0; runde < 2; runde++) {
        double F = 2.5e-9 / suchdaten::WACHE + 4.8e-6 * m * m;
        // The crossings, and no mirrored one: a ray from inside is stopped by the guard.
        double rr = r + std::min(std::sqrt(F), F / (2 * r));
        double eps = 1e-6 * m, band = ebenenband(P, m);
        // The least slope of a plane to the axis, for the origin's share of the band (15).
        double steil = inf;
        von = -inf, bis = inf, lo = inf, hi = -inf;
        for (const obj* p = o->partner; p != nullptr; p = p->partner) {
            double nn, al, mm, g0;
            if (!schnittebene(p, A, a, &nn, &al, &mm, &g0)) continue;
            double w = rr * mm + (eps + band) * std::sqrt(nn);
            // Where the plane (within its rounding, and the band of 15) crosses the grown
            // cylinder.
            if (!(std::fabs(al) > 1e-3 * std::sqrt(nn))) return false;
            steil = std::min(steil, std::fabs(al) / std::sqrt(nn));
            lo = std::min({lo, (g0 - w) / al, (g0 + w) / al});
            hi = std::max({hi, (g0 - w) / al, (g0 + w) / al});
            // The kept side: s al <= g0 + w.
            if (al > 0)
                bis = std::min(bis, (g0 + w) / al);
            else
                von = std::max(von, (g0 + w) / al);
        }
        if (!(von > -inf && bis < inf)) return false;
        if (von <= bis) {
            lo = std::min(lo, von);
            hi = std::max(hi, bis);
        }
        // Margins 15: the plane's hit within the band's and its own room of that crossing.
        const double k = ebenenursprung(1 / steil), m1 = std::max(m, 1.0);
        ursprung = k / (2e-6 * m1);
        const double rand = rr + eps + band + ebenenpunkt(P, m) + k * m1 / 2;
        if (!streckenbox(A, a, lo, hi, rand, runde, &m, b)) return false;
    }
    b->r = suchdaten::rand{static_cast<float>(4 / z->radius + ursprung)};
    return true;
}

// The box around the stretches of a double cone o, grown as Margins 14 says, that its clip
// planes keep, and around where they cross it, for rays that its guard lets by; false when the
// planes leave a stretch open, or one is not clearly across the cone.
bool kegelbox(obj* o, bauteil* b) {
    const cone* z = static_cast<const cone*>(o->geometrie);
    const vector A = z->punkta, a = z->achse;
    const double kk = double(z->rquadrat) / double(z->lquadrat), k = std::sqrt(kk), f = 1 + kk;
    const double c = std::sqrt(4.8e-6 * f);
    const double inf = HUGE_VAL;
    double P;
    if (!ebenenvon(o, &P)) return false;
    double m = 0;
    for (int runde = 0; runde < 2; runde++) {
        // How far the reported crossings may lie outside the cone; the origin's share, c |S|,
        // is at most c m / 2 + c |S|^2 / 2m, the latter the ray's through the box's 1/r.
        const double delta = std::sqrt(2.5e-9 / suchdaten::WACHE) + 1.5 * c * m, eps = 1e-6 * m;
        const double band = ebenenband(P, m);
        // The least slope of a plane to either nappe, for the origin's share of the band (15).
        double steil = inf;
        // Per nappe (s >= 0, s <= 0): the stretch where the grown solid has points kept.
        double von[2] = {0, -inf}, bis[2] = {inf, 0}, lo = inf, hi = -inf;
        for (const obj* p = o->partner; p != nullptr; p = p->partner) {
            double nn, al, mm, g0;
            if (!schnittebene(p, A, a, &nn, &al, &mm, &g0)) continue;
            double w = delta * mm + (eps + band) * std::sqrt(nn);
            if (!(std::fabs(al) > k * mm + 1e-3 * std::sqrt(nn))) return false;
            steil = std::min(steil, (std::fabs(al) - k * mm) / std::sqrt(nn));
            for (int i = 0; i < 2; i++) {
                // At s the grown solid's points X have X.N - A.N within s al -+ (k |s| + delta) mm.
                const double sg = i == 0 ? 1 : -1, b1 = al - sg * k * mm, b2 = al + sg * k * mm;
                // Kept: s b1 <= g0 + w; b1 and b2 have the sign of al.
                if (al > 0)
                    bis[i] = std::min(bis[i], (g0 + w) / b1);
                else
                    von[i] = std::max(von[i], (g0 + w) / b1);
                // On the plane within its rounding: s b1 <= g0 + w and s b2 >= g0 - w.
                double u0 = al > 0 ? (g0 - w) / b2 : (g0 + w) / b1;
                double u1 = al > 0 ? (g0 + w) / b1 : (g0 - w) / b2;
                if (i == 0) u0 = std::max(u0, 0.0);
                if (i == 1) u1 = std::min(u1, 0.0);
                if (u0 <= u1) lo = std::min(lo, u0), hi = std::max(hi, u1);
            }
        }
        for (int i = 0; i < 2; i++) {
            if (!(von[i] <= bis[i])) continue;
            if (!(von[i] > -inf && bis[i] < inf)) return false;
            lo = std::min(lo, von[i]);
            hi = std::max(hi, bis[i]);
        }
        if (!(lo <= hi)) return false;
        // Margins 15: the plane's hit within the band's and its own room of that crossing; a
        // band wider by the origin's share reaches farther along the axis, and the cone is
        // wider there.
        const double ku = ebenenursprung((1 + k) / steil), m1 = std::max(m, 1.0);
        // The ray's share with the m the margins were worked out with.
        if (runde == 1) b->r = suchdaten::rand{static_cast<float>(c / (2e-6 * m) + ku / (2e-6 * m1))};
        double rand = k * std::max(std::fabs(lo), std::fabs(hi)) + delta + eps + band + ebenenpunkt(P, m) +
                      ku * m1 / 2;
        if (!streckenbox(A, a, lo, hi, rand, runde, &m, b)) return false;
    }
    return true;
}

// Whether a partner of o may move its hit off its primitive's span: a clip plane (Margins, 3).
bool schneidet(const obj* o) {
    for (const obj* p = o->partner; p != nullptr; p = p->partner)
        if (p->typ == 0 && p->rolle == 1) return true;
    return false;
}

}  // namespace

float kugelzugabe(const sphere* s) {
    float l = abs(s->mitte) + s->radius;
    return 1e-6f * l * l * (1 / s->radius);
}

suchdaten::suchdaten(tree* w) {
    knotenzahl = knotenzaehlen(w);
    baumknoten = neuefelder<tree*>(knotenzahl, &bytes);
    marke = neuefelder<uint32_t>(knotenzahl, &bytes);
    geprueft = neuefelder<uint32_t>(knotenzahl, &bytes);
    uint32_t nr = 0;
    nummeriere(w, baumknoten, &nr);
    kugeln = neuefelder<kugel>(knotenzahl, &bytes);
    for (uint32_t i = 0; i < knotenzahl; i++) kugeln[i] = kugel{baumknoten[i]->mitte, baumknoten[i]->radius};
    std::fill(marke, marke + knotenzahl, 0u);
    std::fill(geprueft, geprueft + knotenzahl, 0u);

    uint32_t zahl = 0;
    for (uint32_t i = 0; i < knotenzahl; i++) {
        objektzahl += baumknoten[i]->anzahl;
        for (obj* o = baumknoten[i]->objekte; o != nullptr; o = o->naechst) zahl++;
    }
    // The statistics' subtree boxes (suche_zaehlung.cpp).
    baueteilbaeume();
    bytes += sizeof(suchdaten);
    bauspeicher m{&bytes};
    bauteil* teile = neuefelder<bauteil>(zahl, &m.geht);
    bauteil* umrissteile = neuefelder<bauteil>(zahl, &m.geht);

    // Objects, ranked in the walk's order.
    eintrag* immerbau = neuefelder<eintrag>(zahl, &m.geht);
    eintrag* wachbau = neuefelder<eintrag>(zahl, &m.geht);
    uint32_t wachzahl = 0;
    eintrag* alle = neuefelder<eintrag>(zahl, &m.geht);
    uint32_t rang = 0, umrisszahl = 0;
    // The guard of the clip planes (Margins, 15): each clipped object in the hierarchy with its
    // box, and its planes' normals.
    std::vector<bauteil> ebenenbau;
    std::vector<uint32_t> ebenenwer;
    std::vector<vector> ebenennormal;
    auto ebenenwachen = [&](const obj* o, const bauteil& t) {
        const uint32_t n = static_cast<uint32_t>(ebenenbau.size());
        ebenenbau.push_back(t);
        ebenennormalen(o, &ebenennormal);
        ebenenwer.resize(ebenennormal.size(), n);
    };

    for (uint32_t i = 0; i < knotenzahl; i++)
        for (obj* o = baumknoten[i]->objekte; o != nullptr; o = o->naechst, rang++) {
            alle[rang] = eintrag{o, i, rang};
            bauteil b;
            b.nr = rang;
            if (std::max(eintragzahl, umrisszahl) >= EINTRAEGE) {
                immerbau[immerzahl++] = alle[rang];
            } else if (!suchbox(o, &b)) {
                bauteil c;
                float box[6];
                if (o->typ == 9 && (static_cast<const cone*>(o->geometrie)->kegel != 0 ? kegelbox(o, &c)
                                                                                       : zylinderbox(o, &c))) {
                    // Margins, 12, 14 and 15: the box alone holds the hits of the rays that
                    // neither guard stops; it need not lie in the node's box, so the two are not
                    // intersected.
                    c.nr = rang;
                    wachbau[wachzahl++] = alle[rang];
                    ebenenwachen(o, c);
                    teile[eintragzahl++] = c;
                } else if (knotenbox(baumknoten[i], box, &b.r)) {
                    // Margins, 11.
                    std::copy(box, box + 3, b.lo);
                    std::copy(box + 3, box + 6, b.hi);
                    umrissteile[umrisszahl++] = b;
                } else {
                    immerbau[immerzahl++] = alle[rang];
                }
            } else if (schneidet(o)) {
                // Margins, 3 and 15: with the planes' room, or else holding the lines alone.
                double P;
                if (ebenenvon(o, &P) && ebenenbox(&b, P)) {
                    ebenenwachen(o, b);
                    teile[eintragzahl++] = b;
                } else {
                    umrissteile[umrisszahl++] = b;
                }
            } else {
                teile[eintragzahl++] = b;
                mitkugeln = mitkugeln || o->typ == 1;
            }
        }
    immer = neuefelder<eintrag>(immerzahl, &bytes);
    m.merke();
    std::copy(immerbau, immerbau + immerzahl, immer);
    wache = new (std::nothrow) wachen;
    allocerror(wache);
    wache->baue(wachbau, wachzahl);
    bytes += sizeof(wachen) + wache->bytes();
    m.merke();
    ebenen = new (std::nothrow) ebenenwache;
    allocerror(ebenen);
    ebenen->baue(ebenenwer.data(), ebenennormal.data(), static_cast<uint32_t>(ebenennormal.size()));
    bytes += sizeof(ebenenwache) + ebenen->bytes();
    m.merke();
    // Each bundle's objects in a hierarchy of their own.
    ebenenbaeume = neuefelder<umrissbaum>(ebenen->buendel(), &bytes);
    m.merke();
    for (uint32_t k = 0; k < ebenen->buendel(); k++) {
        std::vector<bauteil> t;
        for (uint32_t i = ebenen->anfang(k); i < ebenen->ende(k); i++) t.push_back(ebenenbau[ebenen->glied(i)]);
        umrissbaum& u = ebenenbaeume[k];
        u.eintragzahl = static_cast<uint32_t>(t.size());
        baueebene(t.data(), u.eintragzahl, alle, &u.gruppen, &u.gruppenrand, &u.gruppenzahl, &u.eintraege, &m);
    }
    delete[] immerbau;
    delete[] wachbau;
    m.geht -= 2 * sizeof(eintrag) * (zahl > 0 ? zahl : 1);
    baueebene(teile, eintragzahl, alle, &gruppen, &gruppenrand, &gruppenzahl, &eintraege, &m);
    baueebene(umrissteile, umrisszahl, alle, &umrisse.gruppen, &umrisse.gruppenrand, &umrisse.gruppenzahl,
              &umrisse.eintraege, &m);
    umrisse.eintragzahl = umrisszahl;
    delete[] alle;
    delete[] teile;
    delete[] umrissteile;
    m.geht -= (sizeof(eintrag) + 2 * sizeof(bauteil)) * (zahl > 0 ? zahl : 1);
    knotenobjekte = neuefelder<uint32_t>(knotenzahl, &bytes);
    for (uint32_t i = 0; i < knotenzahl; i++) knotenobjekte[i] = baumknoten[i]->anzahl;
    // The cache of origins counts time in searches by schwelle. A view may hold three fifths of
    // the memory the index holds; the masks and views of all origins together, room for two
    // of the largest masks and a view and a half.
    schwelle = 32 + knotenzahl;
    blickgrenze = bytes / 5 * 3 + 32768;
    const uint32_t seite = maskeseite(eintragzahl), grob = seite / maske::GROB;
    const size_t maskegrenze = 6 * static_cast<size_t>(seite) * seite / 8 +
                               (6 * static_cast<size_t>(grob) * grob + 1) * sizeof(uint32_t) +
                               maskelisten(eintragzahl) * sizeof(maske::listenblatt);
    vorrat = 2 * maskegrenze + blickgrenze / 2 * 3;
    spitze = std::max(m.spitze, bytes);
}

suchdaten::~suchdaten() {
    delete[] baumknoten;
    delete[] kugeln;
    delete[] marke;
    delete[] geprueft;
    delete[] teilbaeume;
    delete[] gruppen;
    delete[] gruppenrand;
    delete[] eintraege;
    delete[] immer;
    delete wache;
    for (uint32_t k = 0; ebenen != nullptr && k < ebenen->buendel(); k++) {
        delete[] ebenenbaeume[k].gruppen;
        delete[] ebenenbaeume[k].gruppenrand;
        delete[] ebenenbaeume[k].eintraege;
    }
    delete[] ebenenbaeume;
    delete ebenen;
    delete[] umrisse.gruppen;
    delete[] umrisse.gruppenrand;
    delete[] umrisse.eintraege;
    delete[] knotenobjekte;
    for (ort& o : orte) raeume(&o);
}

suchbaum* psuche = nullptr;

suchbaum::suchbaum(tree* w) : innen(new (std::nothrow) suchdaten(w)), wurzel(w), stand(baumbauten) {
    allocerror(innen);
}

suchbaum::~suchbaum() { delete innen; }

uint32_t suchbaum::objekte() const { return innen->objektzahl; }
size_t suchbaum::bytes() const { return innen->bytes; }
size_t suchbaum::spitze() const { return innen->spitze; }
size_t suchbaum::vorrat() const { return innen->vorrat; }
