#include "radiosity/patches.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>

#include "geometry/obj.h"
#include "geometry/polygon.h"

float minA = 0;
const float KLEINSTEFLAECHE = 0.01f;
const unsigned MAXTEILTIEFE = 40;
const unsigned long MAXELEMENTE = 1ul << 22;

namespace {

unsigned long lebend = 0;   // live elements
unsigned long stand = 0;    // elements made or freed so far
unsigned bautiefe = 0;      // halvings of the element being built below the outermost one

const float ZWEIPI = 6.2831855f;
const float SECHSTEL = 1.0471976f;  // pi/3, the sector of the frustum

template <class T, class... A>
T* neu(A... args) {
    T* p = new (std::nothrow) T(args...);
    allocerror(p);
    return p;
}

float gueltig(float m) { return m > 0 ? m : KLEINSTEFLAECHE; }

// Length that counts a squared length of at most 0.00001 as 0.
float glaenge(vector v) {
    float s = v.x * v.x + v.y * v.y + v.z * v.z;
    if (s <= 0.00001f) return 0;
    return std::sqrt(s);
}

vector schwerpunkt(vector a, vector b, vector c) {
    vector s = a + b + c;
    return vector(s.x / 3.0f, s.y / 3.0f, s.z / 3.0f);
}

color mittel2(color a, color b) { return color((a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2); }

color mittel3(color a, color b, color c) {
    return color((a.r + b.r + c.r) / 3, (a.g + b.g + c.g) / 3, (a.b + b.b + c.b) / 3);
}

color klemme(color c) { return color(c.r, c.g, c.b); }

// Mean colour of a vertex; black while nothing has been added.
color punktfarbe(const pointlist* v) {
    if (v->anzahl == 0) return color(0, 0, 0);
    float n = static_cast<float>(v->anzahl);
    return color(v->summe.r / n, v->summe.g / n, v->summe.b / n);
}

// Distance of c from the line through a and b.
float hoehe(vector a, vector b, vector c) { return abs(absgeradepunkt(a, unit(b - a), c)); }

// A count truncated toward zero into sixteen bits, as an int conversion would leave it.
uint16_t zahl16(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return 0;
    return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(x)));
}

dreieckskasten kastenvon(vector A, vector B, vector C);

// Takes every leaf below t into the layer s.
void nimmblaetter(schicht* s, const patchtree* t) {
    if (t == nullptr) return;
    if (t->blatt()) {
        if (t->p1 != nullptr)
            schichtnimm(s, t->ebene, t->p1->punkt, t->kasten.lo, t->kasten.hi, t->kasten.rand);
        else
            schichtnimm(s, vector(0, 0, 0), vector(0, 0, 0), t->kasten.lo, t->kasten.hi, 0);
        return;
    }
    nimmblaetter(s, t->teil1);
    nimmblaetter(s, t->teil2);
}

void faerbe(patchtree* t, color c) {
    if (t == nullptr) return;
    t->farbe = c;
    faerbe(t->teil1, c);
    faerbe(t->teil2, c);
}

}  // namespace

unsigned long lebendeelemente() { return lebend; }

unsigned long netzstand() { return stand; }

// ---- pointlist ----

// Iteratively: a fine mesh has far more vertices than the stack has frames.
pointlist::~pointlist() {
    pointlist* rest = naechst;
    naechst = nullptr;
    loescheliste(rest, &pointlist::naechst);
}

pointlist* pointlist::add(vector v, color c) {
    pointlist* letzter = this;
    while (letzter->naechst != nullptr) letzter = letzter->naechst;
    letzter->naechst = neu<pointlist>(v, c);
    return letzter->naechst;
}

pointlist* pointlist::add(pointlist* liste, vector v, color c) {
    if (liste == nullptr) return neu<pointlist>(v, c);
    return liste->add(v, c);
}

void pointlist::listpointlist() {
    unsigned long i = 1;
    for (pointlist* v = this; v != nullptr; v = v->naechst, i++)
        std::cerr << "Liste: P = " << i << "; " << v->punkt.x << " " << v->punkt.y << " "
                  << v->punkt.z << "\n";
}

void pointlist::printpoint() {
    std::cerr << "Point = " << punkt.x << " " << punkt.y << " " << punkt.z;
}

// ---- patchtree ----

patchtree::patchtree(float minflaeche, float e, patchtree* slot, patch* besitzer_, pointlist* a,
                     pointlist* b, pointlist* c, vector normale_)
    : p1(a), p2(b), p3(c), normale(normale_), besitzer(besitzer_) {
    ++stand;
    if (++lebend > MAXELEMENTE) allocerror(nullptr);
    minA = gueltig(minflaeche);
    if (a != nullptr && b != nullptr && c != nullptr) {
        vector ab = b->punkt - a->punkt;
        flaeche = 0.5f * abs(ab) * hoehe(a->punkt, b->punkt, c->punkt);
        kante = cross(b->punkt - a->punkt, c->punkt - a->punkt);
        ebene = unit(kante);
        kasten = kastenvon(a->punkt, b->punkt, c->punkt);
        kern = schwerpunkt(a->punkt, b->punkt, c->punkt);
        vector ka = a->punkt - kern, kb = b->punkt - kern, kc = c->punkt - kern;
        kernweite = std::max(dot(ka, ka), std::max(dot(kb, kb), dot(kc, kc)));
    }
    energie = flaeche * e;
    if (slot != nullptr) fputs("Fehler maketri: Zeiger nicht Null!\n", stderr);
    if (a != nullptr && b != nullptr && c != nullptr) teile();
    schichtanfang(&lage, ebene, a != nullptr ? a->punkt : vector(0, 0, 0));
    nimmblaetter(&lage, this);
}

patchtree::~patchtree() {
    delete teil1;
    delete teil2;
    delete mitte;
    lebend--;
    ++stand;
}

void patchtree::teile() {
    // NaN areas count as small enough; the depth limit stops what rounding would not.
    if (!(flaeche > minA) || bautiefe >= MAXTEILTIEFE) {
        mitte = neu<vector>(schwerpunkt(p1->punkt, p2->punkt, p3->punkt));
        return;
    }
    teilelaengste();
}

// Halves the longest edge; ties go to p1-p2 first, then p2-p3.
void patchtree::teilelaengste() {
    float l12 = glaenge(p1->punkt - p2->punkt);
    float l23 = glaenge(p2->punkt - p3->punkt);
    float l31 = glaenge(p3->punkt - p1->punkt);
    if (l12 >= l23 && l12 >= l31)
        elem2(p1, p2, p3);
    else if (l23 >= l12 && l23 >= l31)
        elem2(p2, p3, p1);
    else
        elem2(p3, p1, p2);
}

void patchtree::elem2(pointlist* a, pointlist* b, pointlist* c) {
    pointlist* M = besitzer->neuerpunkt((a->punkt + b->punkt) * 0.5f, mittel2(a->summe, b->summe));
    float dichte = flaeche != 0 ? energie / flaeche : 0;
    bautiefe++;
    // A child that was already there is replaced; free it rather than lose it.
    patchtree* alt = teil1;
    teil1 = neu<patchtree>(minA, dichte, alt, besitzer, a, M, c, normale);
    delete alt;
    teil1->oben = this;
    alt = teil2;
    teil2 = neu<patchtree>(minA, dichte, alt, besitzer, M, b, c, normale);
    delete alt;
    teil2->oben = this;
    bautiefe--;
}

void patchtree::teileff() {
    teilelaengste();
    // This element and every one above it now hold the new leaves.
    for (patchtree* t = this; t != nullptr; t = t->oben) {
        nimmblaetter(&t->lage, teil1);
        nimmblaetter(&t->lage, teil2);
    }
    nimmblaetter(&besitzer->lage, teil1);
    nimmblaetter(&besitzer->lage, teil2);
    delete mitte;
    mitte = nullptr;
    // The halves carry their own centroids from construction.
    color f = klemme(farbe);
    faerbe(teil1, f);
    faerbe(teil2, f);
}

namespace {

// Angle between u and v; 0 when either is too short or the cosine leaves [-1, 1].
float winkel(vector u, vector v) {
    float l = abs(u) * abs(v);
    if (l <= 1e-5f) return 0;
    float c = dot(u, v) / l;
    if (c > 1 || c < -1) return 0;
    return static_cast<float>(std::acos(static_cast<double>(c)));
}

}  // namespace

namespace {

// X lies beyond the triangle's box by more than a tenth of its size on some axis. Then every
// vertex is seen from X within a cone narrower than a half-space by a clear angle, so the angle
// sum falls short of 2*pi by far more than the tolerance and the rounding of the arc cosines:
// the answer is known without them. Not a number on any side decides nothing.
dreieckskasten kastenvon(vector A, vector B, vector C) {
    const float a[3] = {A.x, A.y, A.z}, b[3] = {B.x, B.y, B.z}, c[3] = {C.x, C.y, C.z};
    dreieckskasten k;
    float groesse = 0;
    for (int i = 0; i < 3; i++) {
        k.lo[i] = std::min(a[i], std::min(b[i], c[i]));
        k.hi[i] = std::max(a[i], std::max(b[i], c[i]));
        groesse = std::max(groesse, k.hi[i] - k.lo[i]);
    }
    k.rand = 0.1f * groesse + 1e-4f;
    return k;
}

bool weitaussen(const dreieckskasten& k, vector X) {
    const float x[3] = {X.x, X.y, X.z};
    for (int i = 0; i < 3; i++)
        if (x[i] > k.hi[i] + k.rand || x[i] < k.lo[i] - k.rand) return true;
    return false;
}

// X lies beyond the plane through an edge upright on the triangle, by more than a twentieth of
// its distance from the farthest vertex: the vertices are then seen within a cone at least
// 0.1 radian narrower than a half-space, and the angle sum falls short of 2*pi by 0.2 at least.
// n is (B - A) x (C - A).
bool jenseitskante(vector A, vector B, vector C, vector n, vector X) {
    const vector ecke[3] = {A, B, C};
    float D2 = -1;  // only needed beyond an edge: mostly not at all
    for (int k = 0; k < 3; k++) {
        vector a = ecke[k], e = ecke[(k + 1) % 3] - a;
        vector m = cross(e, n);  // away from the third vertex
        float s = dot(X - a, m);
        if (!(s > 0)) continue;
        if (D2 < 0)
            D2 = std::max(dot(X - A, X - A), std::max(dot(X - B, X - B), dot(X - C, X - C)));
        if (s * s > 0.0025f * D2 * dot(m, m)) return true;
    }
    return false;
}

// The angle sum's answer where it is sure to be yes, without arc cosines: X lies inside the
// triangle (on the inner side of each edge, seen along the normal), within 1e-4 of the nearest
// vertex's distance from the plane, and sees each edge under an angle whose cosine is at most
// 0.85 in magnitude (sine above 0.52). The exact angles of such an X add up to 2 pi but for far
// less than 1e-7. winkel() forms each cosine from the float differences to within about 6.5e-7,
// which moves its angle by at most 1.3e-6; the three casts to float and the two float sums add at
// most 8.4e-7: the float sum stays within 5e-6 of 2 pi, well inside the tolerance of 1e-5. Each
// |u| |v| is at least 3e-5, above winkel()'s 1e-5 by far more than its rounding.
bool sicherinnen(vector A, vector B, vector C, vector X) {
    const vector fa = A - X, fb = B - X, fc = C - X;
    const double a[3] = {fa.x, fa.y, fa.z}, b[3] = {fb.x, fb.y, fb.z}, c[3] = {fc.x, fc.y, fc.z};
    auto skalar = [](const double* u, const double* v) {
        return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    };
    auto kreuz = [](const double* u, const double* v, double* w) {
        w[0] = u[1] * v[2] - u[2] * v[1];
        w[1] = u[2] * v[0] - u[0] * v[2];
        w[2] = u[0] * v[1] - u[1] * v[0];
    };
    const double la = skalar(a, a), lb = skalar(b, b), lc = skalar(c, c);
    if (!(la * lb >= 1e-9 && lb * lc >= 1e-9 && lc * la >= 1e-9)) return false;
    if (!(la <= 1e30 && lb <= 1e30 && lc <= 1e30)) return false;
    const double ab = skalar(a, b), bc = skalar(b, c), ca = skalar(c, a);
    const double g = 0.85 * 0.85;
    if (!(ab * ab <= g * la * lb && bc * bc <= g * lb * lc && ca * ca <= g * lc * la))
        return false;
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3], w[3];
    kreuz(e1, e2, n);
    const double nn = skalar(n, n);
    // Off the plane by h, the angles fall short of 2 pi by about (h / r)^2 only.
    const double h = skalar(a, n);
    if (!(h * h <= 1e-8 * nn * std::min(la, std::min(lb, lc)))) return false;
    // Inside: each pair of vertex directions turns the way the normal says, clearly.
    kreuz(a, b, w);
    if (!(skalar(w, n) > 1e-6 * std::sqrt(la * lb * nn))) return false;
    kreuz(b, c, w);
    if (!(skalar(w, n) > 1e-6 * std::sqrt(lb * lc * nn))) return false;
    kreuz(c, a, w);
    return skalar(w, n) > 1e-6 * std::sqrt(lc * la * nn);
}

// The angles under which X sees the edges add up to a full turn.
bool winkelsumme(vector A, vector B, vector C, vector X) {
    vector a = A - X, b = B - X, c = C - X;
    float summe = winkel(a, b);
    summe = summe + winkel(b, c);
    summe = summe + winkel(c, a);
    return feq(summe, ZWEIPI, 1e-5f);
}

}  // namespace

bool patchtree::hitinpoly(vector A, vector B, vector C, vector X) {
    if (weitaussen(kastenvon(A, B, C), X) || jenseitskante(A, B, C, cross(B - A, C - A), X))
        return false;
    return sicherinnen(A, B, C, X) || winkelsumme(A, B, C, X);
}

bool patchtree::sicherinnen(vector A, vector B, vector C, vector X) {
    return ::sicherinnen(A, B, C, X);
}

void patchtree::ebenenpunkt(vector* x, vector o, vector d) {
    *x = ::ebenenpunkt(ebene, p1->punkt, o, d);
}

bool patchtree::hit_in(vector* x, vector o, vector d) {
    ebenenpunkt(x, o, d);
    if (weitaussen(kasten, *x) || jenseitskante(p1->punkt, p2->punkt, p3->punkt, kante, *x))
        return false;
    return ::sicherinnen(p1->punkt, p2->punkt, p3->punkt, *x) ||
           winkelsumme(p1->punkt, p2->punkt, p3->punkt, *x);
}

bool patchtree::hit_inplus(vector* x, vector o, vector d) {
    ebenenpunkt(x, o, d);
    vector g = schwerpunkt(p1->punkt, p2->punkt, p3->punkt);
    vector a = p1->punkt + (p1->punkt - g) * 0.001f;
    vector b = p2->punkt + (p2->punkt - g) * 0.001f;
    vector c = p3->punkt + (p3->punkt - g) * 0.001f;
    return hitinpoly(a, b, c, *x);
}

void patchtree::colmittelwert(color* out, color c1, color c2, color c3, vector e1, vector e2,
                              vector e3, vector p, uint8_t tiefe) {
    if (tiefe > 2) {
        *out = mittel3(c1, c2, c3);
        return;
    }
    vector m12 = (e1 + e2) * 0.5f, m23 = (e2 + e3) * 0.5f, m31 = (e3 + e1) * 0.5f;
    color c12 = mittel2(c1, c2), c23 = mittel2(c2, c3), c31 = mittel2(c3, c1);
    uint8_t t = tiefe + 1;
    if (hitinpoly(e1, m12, m31, p))
        colmittelwert(out, c1, c12, c31, e1, m12, m31, p, t);
    else if (hitinpoly(m12, e2, m23, p))
        colmittelwert(out, c12, c2, c23, m12, e2, m23, p, t);
    else if (hitinpoly(m23, e3, m31, p))
        colmittelwert(out, c23, c3, c31, m23, e3, m31, p, t);
    else if (hitinpoly(m12, m23, m31, p))
        colmittelwert(out, c12, c23, c31, m12, m23, m31, p, t);
    else
        *out = mittel3(c1, c2, c3);
}

color patchtree::getpatchcolor(vector p) {
    if (!blatt()) return color(0, 0, 0);
    color c;
    colmittelwert(&c, punktfarbe(p1), punktfarbe(p2), punktfarbe(p3), p1->punkt, p2->punkt,
                  p3->punkt, p, 1);
    return c;
}

void patchtree::setpatchtreecolor(float k) {
    for (pointlist* v : {p1, p2, p3}) {
        if (v == nullptr || v->anzahl >= 4294967295u) continue;
        v->anzahl++;
        v->summe.r = v->summe.r + k * farbe.r;
        v->summe.g = v->summe.g + k * farbe.g;
        v->summe.b = v->summe.b + k * farbe.b;
    }
}

void patchtree::addpatchtreecolor(color c) { addpatchtreecff(c, energie); }

void patchtree::addpatchtreecff(color c, float x) {
    // An element without area receives nothing rather than NaN.
    if (flaeche == 0) return;
    float q = x / flaeche;
    farbe.r = farbe.r + c.r * q;
    farbe.g = farbe.g + c.g * q;
    farbe.b = farbe.b + c.b * q;
}

void patchtree::scantreecolor(color* c, float* dist, bool* found, patchtree* node, vector o,
                              vector d) {
    if (node == nullptr) return;
    vector x;
    if (!node->hit_in(&x, o, d)) return;
    if (node->blatt()) {
        *c = klemme(node->getpatchcolor(x));
        *dist = glaenge(x - o);
        *found = true;
        return;
    }
    scantreecolor(c, dist, found, node->teil1, o, d);
    scantreecolor(c, dist, found, node->teil2, o, d);
}

bool patchtree::getpatchtreecolor(color* c, float* dist, vector o, vector d) {
    vector x;
    if (!hit_in(&x, o, d)) return false;
    if (blatt()) {
        *c = klemme(getpatchcolor(x));
        *dist = glaenge(x - o);
        return true;
    }
    color c1, c2;
    float d1 = 0, d2 = 0;
    bool f1 = false, f2 = false;
    scantreecolor(&c1, &d1, &f1, teil1, o, d);
    scantreecolor(&c2, &d2, &f2, teil2, o, d);
    bool genommen = false;
    if (f1) {
        *c = c1;
        *dist = d1;
        genommen = true;
    }
    if (f2 && (d1 == 0 || d1 > d2)) {
        *c = c2;
        *dist = d2;
        genommen = true;
    }
    return genommen;
}

void patchtree::listtree(patchtree* node) {
    if (node == nullptr) return;
    const char* fehlt[3] = {"Tree: P1 = NULL\n", "Tree: P2 = NULL\n", "Tree: P3 = NULL\n"};
    pointlist* p[3] = {node->p1, node->p2, node->p3};
    for (int i = 0; i < 3; i++) {
        if (p[i] != nullptr)
            p[i]->printpoint();
        else
            std::cerr << fehlt[i];
    }
    listtree(node->teil1);
    listtree(node->teil2);
}

// ---- patchtreelist ----

patchtreelist::~patchtreelist() {
    delete baum;
    patchtreelist* rest = naechst;
    naechst = nullptr;
    loescheliste(rest, &patchtreelist::naechst);
}

// ---- patch ----

patch::patch(vector a, vector b, vector c, float e) : eigenstrahlung(e) {
    neuerpunkt(a);
    neuerpunkt(b);
    neuerpunkt(c);
}

patch::~patch() {
    delete baeume;
    delete punkte;
}

vector patch::korrektur(vector p) { return p; }

pointlist* patch::neuerpunkt(vector v) { return neuerpunkt(v, color(0, 0, 0)); }

pointlist* patch::neuerpunkt(vector v, color c) {
    // Appending behind the known last vertex spares the walk down the whole list.
    pointlist* p = pointlist::add(punkteende, v, c);
    if (punkte == nullptr) punkte = p;
    punkteende = p;
    return p;
}

void patch::maketri(float minflaeche, pointlist* a, pointlist* b, pointlist* c, vector normale) {
    patchtreelist* l = neu<patchtreelist>();
    if (baeumeende == nullptr)
        baeume = l;
    else
        baeumeende->naechst = l;
    baeumeende = l;
    l->baum = neu<patchtree>(minflaeche, eigenstrahlung, static_cast<patchtree*>(nullptr), this,
                             a, b, c, normale);
    patchtree* t = l->baum;
    if (t == baeume->baum) schichtanfang(&lage, t->ebene, a != nullptr ? a->punkt : vector(0, 0, 0));
    nimmblaetter(&lage, t);
    wurzeln.push_back(wurzelkern{t->kern, t->kernweite, t});
}

void patch::maketrivon(vector ref, pointlist* a, pointlist* b, pointlist* c) {
    if (a == nullptr || b == nullptr || c == nullptr) return;
    maketri(minA, a, b, c, unit(schwerpunkt(a->punkt, b->punkt, c->punkt) - ref));
}

void patch::makezelle(vector ref, pointlist* a, pointlist* p, pointlist* q, pointlist* b) {
    maketrivon(ref, a, p, b);
    maketrivon(ref, p, q, b);
}

void patch::getnahestpt(float* best, color* col, vector* pt, patchtree* node, vector p) {
    if (node == nullptr) return;
    if (!node->blatt()) {
        getnahestpt(best, col, pt, node->teil1, p);
        getnahestpt(best, col, pt, node->teil2, p);
        return;
    }
    if (node->mitte == nullptr) return;
    float d = glaenge(p - *node->mitte);
    if (*best == 0 || d < *best) {
        *best = d;
        *col = klemme(node->getpatchcolor(*node->mitte));
        *pt = *node->mitte;
    }
}

namespace {
// Each retry halves the way to the nearest leaf; after this many the ray has all but reached it.
const int ANNAEHERUNGEN = 64;
}  // namespace

color patch::getpatchcolor(vector, vector p, vector d) {
    vector s = p - d;
    vector zurueck = -d;
    color naechste(0, 0, 0);
    for (int runde = 0;; runde++) {
        color ergebnis(0, 0, 0);
        float best = 0;
        bool gefunden = false;
        bool vorne = false;
        for (patchtreelist* l = baeume; l != nullptr; l = l->naechst) {
            patchtree* t = l->baum;
            if (t == nullptr || !(dot(zurueck, t->normale) > 0)) continue;
            vorne = true;
            color c;
            float dist = 0;
            if (t->getpatchtreecolor(&c, &dist, s, d) && (best == 0 || dist < best)) {
                ergebnis = klemme(c);
                best = dist;
                gefunden = true;
            }
        }
        if (gefunden) return ergebnis;
        // Nothing faces the viewer: nothing to move towards.
        if (!vorne) return ergebnis;
        if (runde == ANNAEHERUNGEN) return naechste;
        float nah = 0;
        vector q;
        for (patchtreelist* l = baeume; l != nullptr; l = l->naechst) {
            patchtree* t = l->baum;
            if (t == nullptr || !(dot(zurueck, t->normale) > 0)) continue;
            getnahestpt(&nah, &naechste, &q, t, p);
        }
        s = (q + s) * 0.5f;
    }
}

patchtreelist* netzliste(patch* netz) { return netz != nullptr ? netz->baeume : nullptr; }

color netzfarbe(patch* netz, vector a, vector b, vector d) {
    return netz != nullptr ? netz->getpatchcolor(a, b, d) : color(0, 0, 0);
}

// ---- polypatch ----

polypatch::polypatch(float minflaeche, float e, uint8_t anzahl_, vector P1, vector P2, vector P3,
                     vector P4)
    : patch(P1, P2, P3, e), anzahl(anzahl_), punkt4(P4) {
    minA = gueltig(minflaeche);
    normale = unit(cross(P2 - P1, P3 - P1));
    genelem();
}

polypatch::~polypatch() {}

void polypatch::elementpaar(pointlist* a, pointlist* b, pointlist* c, vector n) {
    maketri(minA, a, b, c, n);
    maketri(minA, a, b, c, -n);
}

void polypatch::genelem() {
    pointlist* a = punkte;
    pointlist* b = a->naechst;
    pointlist* c = b->naechst;
    if (anzahl == 4) {
        pointlist* d = neuerpunkt(punkt4);
        testvier(a, b, c, d, normale);
    } else if (anzahl == 3) {
        testtri(a, b, c, normale);
    } else {
        fputs("Fehler Polygon mit <> 3 oder 4 Punkte!\n", stderr);
    }
}

namespace {

// The unit normal of the triangle a b c, turned to the side of n.
vector eigennormale(vector a, vector b, vector c, vector n) {
    vector m = unit(cross(b - a, c - a));
    return dot(m, n) < 0 ? -m : m;
}

// Where the lines through the edges a b and c d meet: the point midway between their nearest
// points, which is the crossing where the two lie in one plane.
vector kreuzung(vector a, vector b, vector c, vector d) {
    double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {d.x - c.x, d.y - c.y, d.z - c.z};
    double r[3] = {a.x - c.x, a.y - c.y, a.z - c.z};
    double uu = 0, uv = 0, vv = 0, ur = 0, vr = 0;
    for (int i = 0; i < 3; i++) {
        uu += u[i] * u[i];
        uv += u[i] * v[i];
        vv += v[i] * v[i];
        ur += u[i] * r[i];
        vr += v[i] * r[i];
    }
    double nenner = uu * vv - uv * uv;
    double s = nenner != 0 ? (uv * vr - vv * ur) / nenner : 0.5;
    double t = nenner != 0 ? (uu * vr - uv * ur) / nenner : 0.5;
    double x[3];
    for (int i = 0; i < 3; i++) {
        double p = (i == 0 ? a.x : i == 1 ? a.y : a.z) + s * u[i];
        double q = (i == 0 ? c.x : i == 1 ? c.y : c.z) + t * v[i];
        x[i] = (p + q) / 2;
    }
    return vector(static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2]));
}

}  // namespace

void polypatch::testvier(pointlist* a, pointlist* b, pointlist* c, pointlist* d, vector n) {
    vector A = a->punkt, B = b->punkt, C = c->punkt, D = d->punkt;
    // The quadrilateral as the tracer draws it: a dart split at its reflex vertex, a bow tie as
    // the two lobes that meet where its edges cross, a bent one as two triangles, each in its own
    // plane, along the diagonal from teilecke. Meshed as a b c + a c d, a dart's notch or a bow
    // tie's crossed parts, which the tracer never shows, would receive and give light.
    polygon form;
    form.set(&A, &B, &C, &D, nullptr);
    if (form.innenform != 0) {
        const int k = form.teilecke;
        pointlist* p[4] = {a, b, c, d};
        pointlist *p0 = p[k], *p1 = p[(k + 1) & 3], *p2 = p[(k + 2) & 3], *p3 = p[(k + 3) & 3];
        const bool gebogen = (form.innenform & polygon::KAPPE) != 0;
        auto dreieck = [&](pointlist* x, pointlist* y, pointlist* z) {
            testtri(x, y, z, gebogen ? eigennormale(x->punkt, y->punkt, z->punkt, n) : n);
        };
        if (form.innenform & polygon::FLIEGE) {
            // Edges k + 1 and k + 3 cross; the lobes lie on edges k and k + 2.
            pointlist* x = neuerpunkt(kreuzung(p1->punkt, p2->punkt, p3->punkt, p0->punkt));
            dreieck(p0, p1, x);
            dreieck(p2, p3, x);
        } else {
            dreieck(p0, p1, p2);
            dreieck(p0, p2, p3);
        }
        return;
    }
    float s1 = abs(B - A), s2 = abs(C - B), s3 = abs(D - C), s4 = abs(A - D);
    bool streifen = feq(s1, s3, 0.0001f) && feq(s2, s4, 0.0001f) && !feq(s1, s4, 0.0001f);
    if (!streifen) {
        testtri(a, b, c, n);
        testtri(a, c, d, n);
    } else if (s1 < s2) {
        teilevier(a, b, c, d, A, B, C, D, s1, n);
    } else {
        teilevier(d, a, b, c, D, A, B, C, s2, n);
    }
}

void polypatch::teilevier(pointlist* p0, pointlist* p1, pointlist* p2, pointlist* p3, vector P0,
                          vector P1, vector P2, vector P3, float s, vector n) {
    float rest = std::numeric_limits<float>::infinity();
    for (;;) {
        float L = abs(P3 - P0);
        // A square too small to shorten the strip ends the cutting as well.
        if (!(s > 0) || !(L >= 1.5f * s) || !(L < rest)) {
            testtri(p0, p1, p2, n);
            testtri(p0, p2, p3, n);
            return;
        }
        rest = L;
        vector Q1 = P1 + unit(P2 - P1) * s;
        vector Q0 = P0 + unit(P3 - P0) * s;
        pointlist* q1 = neuerpunkt(Q1);
        elementpaar(p0, p1, q1, n);
        pointlist* q0 = neuerpunkt(Q0);
        elementpaar(p0, q1, q0, n);
        p0 = q0;
        p1 = q1;
        P0 = Q0;
        P1 = Q1;
    }
}

void polypatch::testtri(pointlist* a, pointlist* b, pointlist* c, vector n) {
    vector A = a->punkt, B = b->punkt, C = c->punkt;
    float lab = glaenge(B - A), lbc = glaenge(C - B), lca = glaenge(A - C);
    float hc = hoehe(A, B, C), ha = hoehe(B, C, A), hb = hoehe(C, A, B);
    float F = 0.5f * abs(B - A) * hc;
    if (hc > 2 * lab && F > minA)
        abtrage(a, b, c, n);
    else if (ha > 2 * lbc && F > minA)
        abtrage(b, c, a, n);
    else if (hb > 2 * lca && F > minA)
        abtrage(c, a, b, n);
    else
        elementpaar(a, b, c, n);
}

namespace {

// The smallest multiple k*t0 (k = 1, 2, ...) whose square reaches minA.
float streifenbreite(float t0) {
    double k = std::ceil(std::sqrt(static_cast<double>(minA)) / t0);
    if (!(k >= 1)) k = 1;
    if (k >= 16777216.0) return static_cast<float>(k) * t0;
    float kf = static_cast<float>(k);
    while (kf > 1 && ((kf - 1) * t0) * ((kf - 1) * t0) >= minA) kf -= 1;
    while ((kf * t0) * (kf * t0) < minA) kf += 1;
    return kf * t0;
}

}  // namespace

void polypatch::abtrage(pointlist* a, pointlist* b, pointlist* c, vector n) {
    float vorher = std::numeric_limits<float>::infinity();
    for (;;) {
        vector A = a->punkt, B = b->punkt, C = c->punkt;
        float t0 = glaenge(B - A);
        float F = 0.5f * abs(B - A) * hoehe(A, B, C);
        // A base too short to measure strips by, or a slice that took nothing off: the rest
        // becomes one pair.
        if (F < 2 * minA || !(t0 > 0) || !(F < vorher)) {
            elementpaar(a, b, c, n);
            return;
        }
        vorher = F;
        float t = streifenbreite(t0);
        pointlist* b2 = neuerpunkt(B + unit(C - B) * t);
        elementpaar(a, b, b2, n);
        pointlist* a2 = neuerpunkt(A + unit(C - A) * t);
        elementpaar(b2, a2, a, n);
        a = a2;
        b = b2;
    }
}

// ---- blockpatch ----

blockpatch::blockpatch(float minflaeche, float e, vector c0, vector c1, vector c2, vector c3,
                       vector c4, vector c5, vector c6, vector c7)
    : ecke{c0, c1, c2, c3, c4, c5, c6, c7} {
    eigenstrahlung = e;
    minA = gueltig(minflaeche);
    genelem();
}

blockpatch::~blockpatch() {}

void blockpatch::genelem() {
    pointlist* C[8];
    for (int i = 0; i < 8; i++) C[i] = neuerpunkt(ecke[i]);
    const vector* E = ecke;
    testvier(C[0], C[1], C[2], C[3], unit(E[1] - E[5]));
    testvier(C[4], C[5], C[6], C[7], unit(E[5] - E[1]));
    testvier(C[1], C[5], C[6], C[2], unit(E[1] - E[0]));
    testvier(C[3], C[2], C[6], C[7], unit(E[2] - E[1]));
    testvier(C[4], C[0], C[3], C[7], unit(E[0] - E[1]));
    testvier(C[0], C[1], C[5], C[4], unit(E[1] - E[2]));
}

// ---- ellippatch ----

ellippatch::ellippatch(float minflaeche, float e, vector M, vector radien_, vector drehung_)
    : mitte(M), radien(radien_), drehung(drehung_) {
    minA = gueltig(minflaeche);
    eigenstrahlung = e;
    genelem();
}

ellippatch::~ellippatch() {}

void ellippatch::fehler() { fputs("Interner Fehler in void ellippatch::genelem(void)\n", stderr); }

bool ellippatch::calc_obj(vector* out, vector S, vector D) {
    vector L = mitte - S, Dd = D;
    rotation(&L, vector(0, 0, 0), drehung);
    rotation(&Dd, vector(0, 0, 0), drehung);
    float A = radien.x * radien.x, B = radien.y * radien.y, C = radien.z * radien.z;
    float BC = B * C, AC = A * C, AB = A * B;
    float a = BC * (Dd.x * Dd.x) + AC * (Dd.y * Dd.y) + AB * (Dd.z * Dd.z);
    float b = 2 * (BC * L.x * Dd.x + AC * L.y * Dd.y + AB * L.z * Dd.z);
    float c = BC * (L.x * L.x) + AC * (L.y * L.y) + AB * (L.z * L.z) - AB * C;
    float x1 = 0, x2 = 0;
    int n = solve_quad(a, b, c, &x1, &x2);
    if (n == 0) return false;
    if (n == 1) x2 = x1;  // a touching line: both intersections coincide
    if (x1 > 0 && x2 > 0) return false;
    *out = S + D * std::fabs(x1);
    return true;
}

vector ellippatch::korrektur(vector p) {
    vector q;
    if (!calc_obj(&q, mitte, unit(p - mitte))) return p;
    return q;
}

void ellippatch::genelem() {
    float rbar = abs(radien) / 3.0f;
    float kugel = 12.566371f * (rbar * rbar) / 3.0f;
    uint16_t n = zahl16(std::sqrt(kugel / minA));
    n = static_cast<uint16_t>(n + 2);
    if (n <= 11) n = 12;
    float sigma = ZWEIPI / n;

    // Missing surface points are reported and left out, with the elements that need them.
    auto punkt = [this](vector S, vector D) -> pointlist* {
        vector v;
        if (!calc_obj(&v, S, D)) {
            fehler();
            return nullptr;
        }
        return neuerpunkt(v);
    };
    pointlist* T = punkt(mitte, vector(0, 1, 0));
    pointlist* U = punkt(mitte, vector(0, -1, 0));
    if (T == nullptr || U == nullptr) return;  // no axis to hang the rings on
    float d = abs(U->punkt - T->punkt) / n;
    vector u = unit(U->punkt - T->punkt);
    auto ring = [&](unsigned j) { return T->punkt + u * (static_cast<float>(j) * d); };
    auto richtung = [sigma](unsigned k) {
        vector r(1, 0, 0);
        rotation(&r, vector(0, 0, 0), vector(0, static_cast<float>(k) * sigma, 0));
        return r;
    };

    pointlist* links = punkt(ring(1), richtung(0));
    pointlist* rechts = nullptr;
    for (unsigned k = 0; k < n; k++) {
        if (k > 0) links = rechts != nullptr ? neuerpunkt(rechts->punkt) : nullptr;
        rechts = punkt(ring(1), richtung(k + 1));
        maketrivon(mitte, T, links, rechts);
        pointlist* ol = links;
        pointlist* orr = rechts;
        for (unsigned j = 2; j <= static_cast<unsigned>(n) - 1; j++) {
            pointlist* ul = punkt(ring(j), richtung(k));
            pointlist* ur = punkt(ring(j), richtung(k + 1));
            maketrivon(mitte, ol, orr, ul);
            maketrivon(mitte, orr, ur, ul);
            ol = ul;
            orr = ur;
        }
        maketrivon(mitte, ol, orr, U);
    }
}

spherepatch::spherepatch(float minflaeche, float e, vector M, float r)
    : ellippatch(minflaeche, e, M, vector(r, r, r), vector(0, 0, 0)) {}

spherepatch::~spherepatch() {}

// ---- toruspatch ----

toruspatch::toruspatch(float minflaeche, float e, vector M, float R, float r, vector drehung_)
    : mitte(M), drehung(drehung_), ringradius(R), rohrradius(r) {
    minA = gueltig(minflaeche);
    eigenstrahlung = e;
    genelem();
}

toruspatch::~toruspatch() {}

vector toruspatch::transform(vector v) {
    rotation(&v, vector(0, 0, 0), drehung);
    return v + mitte;
}

vector toruspatch::korrektur(vector p) {
    // Into the torus's own axes: the turns of rotation undone in reverse order.
    vector q = p - mitte;
    rotation(&q, vector(0, 0, 0), vector(0, 0, -drehung.z));
    rotation(&q, vector(0, 0, 0), vector(0, -drehung.y, 0));
    rotation(&q, vector(0, 0, 0), vector(-drehung.x, 0, 0));
    vector kreis = unit(vector(q.x, 0, q.z)) * ringradius;
    return transform(kreis + unit(q - kreis) * rohrradius);
}

void toruspatch::genelem() {
    float F = 39.478418f * ringradius * rohrradius / (6.0f * minA);
    uint16_t nu = zahl16(0.66 * F), nv = zahl16(0.33 * F);
    if (nu <= 10 || nv <= 4) {
        nu = 12;
        nv = 6;
    }
    float su = ZWEIPI / nu, sv = ZWEIPI / nv;
    auto punkt = [&](float phi, unsigned i) {
        vector rohr(1, 0, 0);
        rotation(&rohr, vector(0, 0, 0), vector(0, 0, static_cast<float>(i) * sv));
        vector v = vector(ringradius, 0, 0) + rohr * rohrradius;
        rotation(&v, vector(0, 0, 0), vector(0, phi, 0));
        return neuerpunkt(transform(v));
    };
    pointlist* unten = punkt(0, 0);
    for (unsigned i = 1; i <= nv; i++) {
        pointlist* W = punkt(0, i);
        pointlist* a = unten;
        pointlist* b = W;
        for (unsigned j = 1; j <= nu; j++) {
            float phi = static_cast<float>(j) * su;
            pointlist* p = punkt(phi, i - 1);
            pointlist* q = punkt(phi, i);
            vector ref(ringradius, 0, 0);
            rotation(&ref, vector(0, 0, 0), vector(0, (static_cast<float>(j) - 0.5f) * su, 0));
            makezelle(transform(ref), a, p, q, b);
            a = p;
            b = q;
        }
        unten = W;
    }
}

// ---- zylinderpatch ----

zylinderpatch::zylinderpatch(float minflaeche, float e, vector A, vector B, float ra, float rb)
    : punkta(A), punktb(B), achse(B - A), radiusa(0), radiusb(0), hoehe(abs(achse)),
      radiusdiff(0) {
    if (hoehe < 0.0001f) fehler("hoehe=0!");
    achse = unit(achse);
    radiusa = ra;
    radiusb = rb;
    minA = gueltig(minflaeche);
    eigenstrahlung = e;
    radiusdiff = radiusb - radiusa;
    genelem();
}

zylinderpatch::~zylinderpatch() {}

void zylinderpatch::fehler(const char* str) {
    fputs("Fehler: zylinderpatch::fehler(char *str)", stderr);
    fputs(str, stderr);
    fputs("\n", stderr);
    exit(255);
}

vector zylinderpatch::transform(vector v) {
    rotationVN(&v, achse);
    return v + punkta;
}

vector zylinderpatch::korrektur(vector p) {
    vector v = p - punkta;
    float z = dot(v, achse);
    vector radial = v - achse * z;
    float r = radiusdiff * z / hoehe + radiusa;
    return punkta + achse * z + unit(radial) * r;
}

void zylinderpatch::genelem() {
    float rho = (radiusa + radiusb) * 0.5f;
    uint16_t nz = static_cast<uint16_t>(zahl16(hoehe / (rho * SECHSTEL)) + 1);
    float dz = hoehe / nz;
    auto punkt = [&](unsigned i, unsigned k) {
        float z = static_cast<float>(i) * dz;
        vector v(radiusdiff * z / hoehe + radiusa, 0, z);
        rotation(&v, vector(0, 0, 0), vector(0, 0, static_cast<float>(k) * SECHSTEL));
        return neuerpunkt(transform(v));
    };
    pointlist* unten = punkt(0, 0);
    for (unsigned i = 1; i <= nz; i++) {
        vector ref = transform(vector(0, 0, (static_cast<float>(i) - 0.5f) * dz));
        pointlist* W = punkt(i, 0);
        pointlist* a = unten;
        pointlist* b = W;
        for (unsigned k = 1; k <= 6; k++) {
            pointlist* p = punkt(i - 1, k);
            pointlist* q = punkt(i, k);
            makezelle(ref, a, p, q, b);
            a = p;
            b = q;
        }
        unten = W;
    }
}
