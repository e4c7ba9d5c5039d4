#include "radiosity/radiosity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "geometry/obj.h"
#include "geometry/sphere.h"
#include "geometry/tree.h"
#include "radiosity/patches.h"
#include "render/lamp.h"
#include "render/lichtpoly.h"
#include "render/ray.h"
#include "render/screen.h"
#include "render/spot.h"
#include "render/suche.h"
#include "scene/world.h"

const float ABBEPS = 0.001f;
const float RAYFAK = 25.0f;
const char AUSGABE = 10;
const size_t SICHTSPEICHER = size_t(64) << 20;

namespace {

const double PI = 3.14159265358979323846;

radios::fflist* neuereintrag() {
    radios::fflist* e = new (std::nothrow) radios::fflist;
    allocerror(e);
    return e;
}

// Fills the entry at the cursor and moves the cursor on, appending a free entry at the end.
void push(radios::fflist** akt, uint32_t* anzahl, float ff, patchtree* t, obj* o, vector x,
          vector n) {
    radios::fflist* e = *akt;
    if (e->empfaenger != nullptr) {
        std::cerr << "Fehler: Zeiger steht am Ende!\n";
        return;
    }
    e->ff = ff;
    e->empfaenger = t;
    e->objekt = o;
    e->punkt = x;
    e->normale = n;
    ++*anzahl;
    if (e->naechst == nullptr) e->naechst = neuereintrag();
    *akt = e->naechst;
}

// Entries behind the first free one are free already.
void pop(radios::fflist* liste, radios::fflist** akt, uint32_t* anzahl) {
    for (radios::fflist* e = liste; e != nullptr && e->empfaenger != nullptr; e = e->naechst) {
        e->ff = 0;
        e->empfaenger = nullptr;
    }
    *akt = liste;
    *anzahl = 0;
}

// Reference point of an element; an element split since it was recorded has lost its own, and
// the centroid of its vertices is where it was.
vector bezugspunkt(const patchtree* t) {
    if (t->mitte != nullptr) return *t->mitte;
    vector s = t->p1->punkt + t->p2->punkt + t->p3->punkt;
    return vector(s.x / 3.0f, s.y / 3.0f, s.z / 3.0f);
}

// Every leaf below t, the first half before the second.
template <class F>
void jedesblatt(patchtree* t, const F& f) {
    if (t == nullptr) return;
    if (t->blatt()) {
        f(t);
        return;
    }
    jedesblatt(t->teil1, f);
    jedesblatt(t->teil2, f);
}

// The line p + s*d passes the element farther from its centroid than one and a half times the
// distance of the farthest vertex: every point of the line sees the three vertices within a cone
// far narrower than a half-space, so the element's inside test fails there. Most elements of a
// mesh are far off a ray; this spares them the plane point and the arc cosines. d is of unit
// length or zero.
bool weitweg(vector m, float r, vector p, vector d) {
    if (!(dot(d, d) > 0.5f)) return false;
    // The distance from the line is computed to within a millionth of |q|: that much is added.
    vector q = m - p;
    vector v = q - dot(q, d) * d;
    return dot(v, v) > 4.5f * r + 2e-12f * dot(q, q) + 1e-8f;
}

bool weitweg(const patchtree* t, vector p, vector d) { return weitweg(t->kern, t->kernweite, p, d); }

// The distance below which an element hides the receiver at dist, as the layer test takes it:
// below dist - 0.001, or at one that distanz() counts as 0 (|x - p| up to about 0.0031623).
double verdeckweite(float dist) {
    const double D = dist - 0.001;
    return (D > 0.0031623 ? D : 0.0031623) * (1 + 1e-5) + 1e-9;
}

// Radiosity of an element; one without area holds none.
float dichte(const patchtree* t) { return t->flaeche != 0 ? t->energie / t->flaeche : 0.0f; }

}  // namespace

radios::fflist::~fflist() {
    fflist* rest = naechst;
    naechst = nullptr;
    loescheliste(rest, &fflist::naechst);
}

radios::radios(uint16_t ax1, uint16_t ay1, uint16_t ax2, uint16_t ay2, uint16_t s, uint16_t p,
               bool t, bool d)
    : teilen(t), direktlicht(d), x1(ax1), y1(ay1), x2(ax2), y2(ay2), pixskala(s), maxschritt(p) {
    spliste = spakt = neuereintrag();
    spanzahl = 0;
    ffliste = ffakt = neuereintrag();
    ffanzahl = 0;
    gesehen.assign(3 * GESEHEN, 0xffffffffu);
    createpatches(ptree);
}

radios::~radios() {
    delete ffliste;
    delete spliste;
}

void radios::createpatches(tree* node) {
    if (node == nullptr) return;
    for (obj* o = node->objekte; o != nullptr; o = o->naechst) {
        abbruchpunkt();
        o->createpatches();
    }
    for (tree* k : node->kinder) createpatches(k);
}

// ---- the shooting loop ----

void radios::lichtschuss(vector p, vector n, float winkel, float I, color c) {
    abbruchpunkt();
    ffpop();
    scan_tree(ptree, p, n, winkel, nullptr);
    verteileffminA(I, c);
    verteileffsp(p);
}

void radios::verteile() {
    scan_objs(ptree, nullptr, nullptr, nullptr, 2);

    world* w = pwelt;
    if (direktlicht) {
        std::cerr << "Durchsuche Lichtquellen: " << static_cast<const void*>(w->lampen) << "\n";
        for (lamp* l = w->lampen; l != nullptr; l = l->naechst)
            lichtschuss(l->ort, vector(0, 0, 0), 0, l->staerke * RAYFAK, l->farbe);
        std::cerr << "Durchsuche Strahlerquellen: " << static_cast<const void*>(w->strahler)
                  << "\n";
        for (spot* s = w->strahler; s != nullptr; s = s->snaechst)
            lichtschuss(s->ort, s->achse, s->winkel, s->staerke * RAYFAK, s->farbe);
        std::cerr << "Durchsuche Lichtpolygon: " << static_cast<const void*>(w->lichtflaechen)
                  << "\n";
        for (lichtpoly* l = w->lichtflaechen; l != nullptr; l = l->naechst) {
            // Negative counts leave the light without a grid.
            if (l->gitter != nullptr) {
                const long long spalten = static_cast<long long>(l->nx) + 2;
                for (long long i = 0; i < static_cast<long long>(l->ny) + 2; i++)
                    for (long long j = 0; j < spalten; j++) {
                        long long k = spalten * i + j;
                        std::cerr << k << " ";
                        lichtschuss(l->gitter[k], l->normale, l->winkel, l->staerke * RAYFAK,
                                    l->farbe);
                    }
            }
            std::cerr << "\n";
        }
    }

    std::cerr << "Durchsuche Patches\n";
    float prev = 0, max = 0, sum = 0, de = 0;
    uint32_t n = 0;
    bool ok = true;
    for (;;) {
        abbruchpunkt();
        obj* o = nullptr;
        patchtree* t = maxenergie(ptree, &max, &sum, &o);
        if (t == nullptr) {
            // Energy that the shots have used up completes the solve; none at all is fatal.
            if (n > 0) break;
            std::cerr << "keine Energie gefunden!\n";
            std::exit(1);
        }
        verteile_groesstes(t, max, o);
        ok = n == 0 || sum <= prev + ABBEPS;
        de = sum - prev;
        prev = sum;
        n++;
        if ((n - 1) % AUSGABE == 0) {
            std::cout << "PID: " << w->pid << " I: " << n << " sum= " << sum << " de =" << de
                      << "\n";
            std::cout.flush();
        }
        if (!(max >= ABBEPS && n < abbanz && ok)) break;
    }
    schritte = n;
    if (max < ABBEPS) std::cout << " env<eps3 = " << max << " Energie zu klein, ";
    if (n >= abbanz) std::cout << " anz>abbanz = " << n << " Max Anzahl erreicht, ";
    if (!ok) std::cout << " env>alte = " << de << " Energie wird mehr, ";
    std::cout << "Iteration beendet!\n";

    scan_objs(ptree, nullptr, nullptr, nullptr, 1);
}

void radios::verteile_groesstes(patchtree* t, float E, obj* o) {
    // A leaf without vertices is never gathered and so never holds energy; nothing to shoot.
    if (t->mitte == nullptr) {
        t->energie = 0;
        return;
    }
    vector m = *t->mitte;
    ffpop();
    {
        // The element's rays leave its body.
        startvon vono(o);
        scan_tree(ptree, m, t->normale, 0, t);
    }
    // A flat element's reference point lies on its surface already, and the primitives do not
    // meet a ray at its own start: then the colour is taken there.
    vector P, N1, H2, N2;
    {
        startaufkoerper eigen(true);
        if (!o->geometrie->hit_object(m, -t->normale, false, &P, &N1, &H2, &N2)) P = m;
    }
    color c = getobjcolor(o, P, t);
    verteileff(t->flaeche != 0 ? E / t->flaeche : 0.0f, o->diffus, c);
    if (direktlicht) verteileffsp(m);
    t->energie = 0;
}

patchtree* radios::maxenergie(tree* node, float* max, float* sum, obj** o) {
    *max = 0;
    *sum = 0;
    if (!sichtsparen || node != ptree || node == nullptr) return scan_objs(node, max, sum, o, 0);
    // The same leaves in the same order as scan_objs visits them: the same sum to the bit.
    const std::vector<blattzeile>& z = folge.fuer(node);
    patchtree* best = nullptr;
    const size_t n = z.size();
    for (size_t i = 0; i < n; i++) {
        if (i + 16 < n) __builtin_prefetch(&z[i + 16].t->energie);
        const float e = z[i].t->energie;
        *sum += e;
        if (e > *max) {
            *max = e;
            best = z[i].t;
            *o = z[i].o;
        }
    }
    return best;
}

patchtree* radios::scan_objs(tree* node, float* max, float* sum, obj** o, char modus) {
    if (node == nullptr) return nullptr;
    patchtree* best = nullptr;
    for (obj* q = node->objekte; q != nullptr; q = q->naechst) {
        for (patchtreelist* l = q->geometrie->getpatchlist(); l != nullptr; l = l->naechst) {
            switch (modus) {
            case 0:
                suche_max_patch(l->baum, &best, o, q, max, sum);
                break;
            case 1:
                verteile_color(l->baum, q);
                break;
            case 2:
                eigen_color(l->baum, q);
                break;
            default:
                std::cerr << "Fehler: Switch Wert falsch!\n";
                break;
            }
        }
    }
    // A child answers a leaf only when it beat everything found before it.
    for (tree* k : node->kinder) {
        patchtree* b = scan_objs(k, max, sum, o, modus);
        if (b != nullptr) best = b;
    }
    return best;
}

void radios::suche_max_patch(patchtree* t, patchtree** best, obj** o, obj* owner, float* max,
                             float* sum) {
    jedesblatt(t, [&](patchtree* b) {
        *sum += b->energie;
        if (b->energie > *max) {
            *max = b->energie;
            *best = b;
            *o = owner;
        }
    });
}

void radios::verteile_color(patchtree* t, obj* owner) {
    jedesblatt(t, [owner](patchtree* b) { b->setpatchtreecolor(owner->diffus); });
}

void radios::eigen_color(patchtree* t, obj* owner) {
    jedesblatt(t, [owner](patchtree* b) { b->addpatchtreecolor(owner->farbe); });
}

// ---- transfer lists ----

void radios::ffpush(float ff, patchtree* t, obj* o, vector x, vector n) {
    push(&ffakt, &ffanzahl, ff, t, o, x, n);
}

void radios::sppush(float ff, patchtree* t, obj* o, vector x, vector n) {
    push(&spakt, &spanzahl, ff, t, o, x, n);
}

void radios::ffpop() { pop(ffliste, &ffakt, &ffanzahl); }

void radios::sppop() { pop(spliste, &spakt, &spanzahl); }

// ---- gathering ----

namespace {

// Bookkeeping of a kept gathering besides its leaves: list and table entries.
const size_t BLICKKOSTEN = 128;

}  // namespace

size_t radios::ortshash::operator()(const uint32_t* k) const {
    uint64_t h = k[0];
    h = h * 0x9E3779B97F4A7C15ull ^ k[1];
    h = h * 0x9E3779B97F4A7C15ull ^ k[2];
    return static_cast<size_t>(h ^ (h >> 29));
}

bool radios::ortsgleich::operator()(const uint32_t* a, const uint32_t* b) const {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Only an element's gathering without a cone is kept: which leaves it sees depends on the point
// and the meshes alone, the sender's normal entering only the form factors. Elements shoot again
// and mirror elements bounce light from the same point many times; lights shoot once.
void radios::scan_tree(tree* node, vector p, vector n, float winkel, patchtree* sender) {
    if (!zwischenspeicher || node != ptree || node == nullptr || sender == nullptr ||
        winkel > 0) {
        durchlaufe(node, p, n, winkel, sender);
        return;
    }
    if (blickstand != netzstand()) vergiss();
    uint32_t ort[3];
    std::memcpy(&ort[0], &p.x, 4);
    std::memcpy(&ort[1], &p.y, 4);
    std::memcpy(&ort[2], &p.z, 4);
    auto f = orte.find(ort);
    if (f != orte.end()) {
        blicke.splice(blicke.begin(), blicke, f->second);
        if (wiederhole(*f->second, sender, p, n)) return;
    }
    // Most points are gathered from once: a gathering is kept only from a point seen before,
    // else copying it would cost more than all repeats save.
    uint32_t* frueher = &gesehen[3 * (ortshash()(ort) % GESEHEN)];
    if (f == orte.end() && !ortsgleich()(frueher, ort)) {
        std::memcpy(frueher, ort, sizeof ort);
        durchlaufe(node, p, n, winkel, sender);
        return;
    }
    const uint32_t gespart = pray.gespart, mehr = pray.mehr;
    notizen.clear();
    aufzeichnung = &notizen;
    durchlaufe(node, p, n, winkel, sender);
    aufzeichnung = nullptr;
    // A split during the gathering changed what later leaves saw.
    if (blickstand != netzstand()) return;
    if (f != orte.end()) {
        belegt -= f->second->sichten.size() * sizeof(sicht) + BLICKKOSTEN;
        blicke.erase(f->second);
        orte.erase(f);
    }
    behalte(ort, pray.gespart - gespart, pray.mehr - mehr);
}

void radios::durchlaufe(tree* node, vector p, vector n, float winkel, patchtree* sender) {
    if (node == nullptr) return;
    if (sichtsparen && node == ptree) {
        // The rows stay valid through the gathering: only the leaf in hand is ever halved.
        if (sender != nullptr && sender->mitte != nullptr)
            absender = {*sender->mitte, sender->normale, ausdehnung(sender)};
        const std::vector<blattzeile>& zeilen = folge.fuer(node);
        laeufefuer(node, zeilen);
        buendel.loese();
        size_t lauf = 0;
        for (size_t i = 0; i < zeilen.size(); i++) {
            const blattzeile& z = zeilen[i];
            abbruchpunkt();
            if (i == laeufe[lauf].von) {
                const buendellauf& l = laeufe[lauf];
                if (!l.mitkasten || !buendel.fasse(z.o, p, l.lo, l.hi)) buendel.loese();
                lauf++;
            }
            if (!z.mitmitte) continue;
            sicht s;
            if (!sieht(z.o, z.t, z.kern, z.ebene, z.ecken, p, n, winkel, &s)) continue;
            s.weite = z.weite;
            if (aufzeichnung != nullptr) aufzeichnung->push_back(s);
            const unsigned long vorher = netzstand();
            aufnehmen(s, &z, sender, p, n, winkel, 0);
            if (netzstand() != vorher) folge.geteilt(i, netzstand() - vorher);
        }
        buendel.loese();
        return;
    }
    for (obj* o = node->objekte; o != nullptr; o = o->naechst)
        for (patchtreelist* l = o->geometrie->getpatchlist(); l != nullptr; l = l->naechst)
            scan_patchtree(o, l->baum, sender, p, n, winkel);
    for (tree* k : node->kinder) durchlaufe(k, p, n, winkel, sender);
}

// Runs of up to BUENDEL rows of one object, near each other as the meshes' trees keep them,
// with the box of their leaves' vertices; they hold as long as the rows do.
void radios::laeufefuer(const tree* node, const std::vector<blattzeile>& zeilen) {
    if (laufwurzel == node && laufstand == netzstand() && laufzeilen == zeilen.size()) return;
    const size_t BUENDEL = 32;
    laeufe.clear();
    for (size_t i = 0; i < zeilen.size();) {
        obj* o = zeilen[i].o;
        buendelecken.clear();
        buendellauf l;
        l.von = i;
        for (; i < zeilen.size() && i < l.von + BUENDEL && zeilen[i].o == o; i++)
            if (zeilen[i].mitmitte)
                buendelecken.insert(buendelecken.end(), zeilen[i].ecken, zeilen[i].ecken + 3);
        l.mitkasten = sichtbuendel::kasten(buendelecken.data(),
                                           static_cast<unsigned>(buendelecken.size()), l.lo, l.hi);
        laeufe.push_back(l);
    }
    laeufe.push_back(buendellauf{zeilen.size(), {}, {}, false});
    laufwurzel = node;
    laufstand = netzstand();
    laufzeilen = zeilen.size();
}

bool radios::wiederhole(const blick& b, patchtree* sender, vector p, vector n) {
    formfaktoren.clear();
    if (sender != nullptr && sender->mitte != nullptr)
        absender = {*sender->mitte, sender->normale, ausdehnung(sender)};
    for (const sicht& s : b.sichten) {
        vector m = n;
        float ff, err;
        if (formfaktor(s, nullptr, sender, p, &m, 0, &ff, &err)) return false;
        formfaktoren.push_back(ff);
    }
    pray.gespart += b.gespart;
    pray.mehr += b.mehr;
    for (size_t i = 0; i < b.sichten.size(); i++) {
        const sicht& s = b.sichten[i];
        ffpush(formfaktoren[i], s.t, s.o, s.x, s.N);
    }
    return true;
}

// The least recently used gatherings make room for the new one.
void radios::behalte(const uint32_t* ort, uint32_t gespart, uint32_t mehr) {
    const size_t groesse = notizen.size() * sizeof(sicht) + BLICKKOSTEN;
    if (groesse > sichtgrenze) return;
    while (belegt + groesse > sichtgrenze) {
        blick& alt = blicke.back();
        belegt -= alt.sichten.size() * sizeof(sicht) + BLICKKOSTEN;
        orte.erase(alt.ort);
        blicke.pop_back();
    }
    blicke.push_front(blick{{ort[0], ort[1], ort[2]}, notizen, gespart, mehr});
    orte.emplace(blicke.front().ort, blicke.begin());
    belegt += groesse;
    spitze = std::max(spitze, belegt);
}

void radios::vergiss() {
    orte.clear();
    blicke.clear();
    belegt = 0;
    blickstand = netzstand();
}

void radios::scan_patchtree(obj* o, patchtree* t, patchtree* sender, vector p, vector n,
                            float winkel) {
    sammle(o, t, sender, p, n, winkel, 0);
}

// tiefe counts the splits of this gathering above t: an element whose area rounding keeps
// from shrinking must not be halved without end.
void radios::sammle(obj* o, patchtree* t, patchtree* sender, vector p, vector n, float winkel,
                    unsigned tiefe) {
    abbruchpunkt();
    if (t == nullptr) return;
    if (!t->blatt()) {
        sammle(o, t->teil1, sender, p, n, winkel, tiefe);
        sammle(o, t->teil2, sender, p, n, winkel, tiefe);
        return;
    }
    sicht s;
    if (!sichtbar(o, t, p, n, winkel, &s)) return;
    if (aufzeichnung != nullptr) aufzeichnung->push_back(s);
    aufnehmen(s, nullptr, sender, p, n, winkel, tiefe);
}

bool radios::sichtbar(obj* o, patchtree* t, vector p, vector n, float winkel, sicht* s) {
    // A leaf without vertices has no place to be seen at.
    if (t->mitte == nullptr) return false;
    // The centroid kept beside the vertices is the reference point, to the bit, and lies in
    // the element already in the cache.
    const vector ecken[3] = {t->p1->punkt, t->p2->punkt, t->p3->punkt};
    return sieht(o, t, sichtsparen ? t->kern : *t->mitte, t->ebene, ecken, p, n, winkel, s);
}

bool radios::sieht(obj* o, patchtree* t, vector m, vector e, const vector* ecken, vector p,
                   vector n, float winkel, sicht* s) {
    vector d = unit(m - p);
    if (winkel > 0 && winkel < kegelwinkel(d, n)) return false;

    // Visibility through the centre, else through a corner: then the leaf is seen in part.
    vector P, N;
    bool teilweise = false;
    if (!zuerst(o, p, d, &P, &N)) {
        int k = 0;
        for (; k < 3; k++) {
            if (sichtsparen) {
                if (eckenblick(o, p, ecken[k], &d, &P, &N)) break;
                continue;
            }
            d = unit(ecken[k] - p);
            if (zuerst(o, p, d, &P, &N)) break;
        }
        if (k == 3) return false;
        teilweise = true;
    }

    vector x;
    if (sichtsparen)
        x = ebenenpunkt(e, ecken[0], p, d);  // the inside answer is not wanted
    else
        t->hit_in(&x, p, d);
    float dist = distanz(p, x);
    if (sichtsparen) {
        // A leaf hides only at a distance below dist - 0.001 as distanz() computes it: nothing
        // does when that is not above 0. A line that stays out of the whole mesh's layer (a flat
        // mesh's is thin) meets no element nearer; else the roots far off the line are told from
        // the mesh's list of centroids alone.
        patchtreelist* l = o->geometrie->getpatchlist();
        if (l != nullptr && l->baum != nullptr && l->baum->besitzer != nullptr &&
            dist - 0.001 > 0) {
            const schichtlinie linie(p, d, verdeckweite(dist));
            if (!schichtfrei(l->baum->besitzer->lage, linie))
                for (const patch::wurzelkern& w : l->baum->besitzer->wurzeln)
                    if (!weitweg(w.kern, w.kernweite, p, d) && scan_down(dist, w.baum, t, linie))
                        return false;
        }
    } else {
        const schichtlinie linie(p, d, verdeckweite(dist));
        for (patchtreelist* l = o->geometrie->getpatchlist(); l != nullptr; l = l->naechst)
            if (scan_down(dist, l->baum, t, linie)) return false;
    }
    *s = sicht{t, o, x, N, d, teilweise, -1.0f};
    return true;
}

bool radios::eckenblick(obj* o, vector p, vector v, vector* d, vector* P, vector* N) {
    *d = unit(v - p);
    uint32_t k[3], q[3];
    std::memcpy(k, &v, sizeof k);
    std::memcpy(q, &p, sizeof q);
    if (eckenstempel == 0 || !ortsgleich()(q, eckenort) || startobjekt != eckenstart ||
        suchstatistik != eckenstatistik) {
        // Another point or another body left: the vertex rays found so far do not hold.
        ++eckenstempel;
        std::memcpy(eckenort, q, sizeof q);
        eckenstart = startobjekt;
        eckenstatistik = suchstatistik;
    }
    // The leaves that share a vertex come close together in the gathering: a small table that
    // keeps the latest ray per slot finds most of them again.
    eckeneintrag& e = ecken[(ortshash()(k) ^ (reinterpret_cast<uintptr_t>(o) >> 4)) % ECKEN];
    if (e.stempel == eckenstempel && e.o == o && ortsgleich()(e.k, k)) {
        pray.gespart += e.gespart;
        pray.mehr += e.mehr;
        if (e.zuerst) {
            *P = e.P;
            *N = e.N;
        }
        return e.zuerst;
    }
    const uint32_t gespart = pray.gespart, mehr = pray.mehr;
    e = eckeneintrag{{k[0], k[1], k[2]}, o, eckenstempel, zuerst(o, p, *d, P, N),
                     pray.gespart - gespart, pray.mehr - mehr, vector(), vector()};
    if (e.zuerst) {
        e.P = *P;
        e.N = *N;
    }
    return e.zuerst;
}

// The search answers o only where o's own test meets the ray. Without the statistics a search
// that the index answers counts nothing, one left to the walk counts: then it has to run. The
// index asked about o tests o first and then only what may lie nearer.
bool radios::zuerst(obj* o, vector p, vector d, vector* P, vector* N) {
    if (buendel.fuer() == o) {
        bool ja;
        if (buendel.entscheide(p, d, P, N, &ja)) return ja;
    }
    if (sichtsparen && ptree != nullptr && psuche != nullptr && psuche->von(ptree)) {
        obj* g;
        float weite;
        if (psuche->suche(&pray, p, d, suchstatistik, P, N, &weite, &g, o, suchbaum::ZUERST))
            return g == o;
    }
    if (sichtsparen && suchstatistik) {
        vector Q, M;
        if (!pray.hit(o, p, d, &Q, &M)) {
            pray.suchzaehlen(p, d);
            return false;
        }
    }
    float weite;
    return pray.show_trace(ptree, p, d, P, N, &weite) == o;
}

bool radios::formfaktor(const sicht& s, const blattzeile* z, patchtree* sender, vector p,
                        vector* n, unsigned tiefe, float* ff, float* err) {
    patchtree* t = s.t;
    const float A = z != nullptr ? z->flaeche : t->flaeche;
    if (n->x == 0 && n->y == 0 && n->z == 0) *n = s.d;  // a point lamp
    *ff = calcff(s.x, z != nullptr ? z->normale : t->normale, p, *n, s.d, A);
    *err = 0;
    if (*ff > 1e-8) {
        const bool mitsender = sender != nullptr && sender->mitte != nullptr;
        // A kept leaf brings its extent along; the sender's is worked out once per shot.
        if (z == nullptr && s.weite >= 0 && mitsender && t->mitte != nullptr)
            *err = fehlerwert(*t->mitte, t->normale, s.weite, absender.m, absender.n,
                              absender.weite);
        else if (z == nullptr)
            *err = fehler(t, sender);
        else if (mitsender)
            *err = fehlerwert(z->kern, z->normale, z->weite, absender.m, absender.n,
                              absender.weite);
        if (teilen && (*err > 0.2 || s.teilweise) && A > 0.01 && tiefe < MAXTEILTIEFE &&
            lebendeelemente() + 2 <= MAXELEMENTE)
            return true;
        *ff = *ff / (1 + *err);
    }
    return false;
}

void radios::aufnehmen(const sicht& s, const blattzeile* z, patchtree* sender, vector p,
                       vector n, float winkel, unsigned tiefe) {
    float ff, err;
    if (formfaktor(s, z, sender, p, &n, tiefe, &ff, &err)) {
        patchtree* t = s.t;
        float A1 = t->flaeche;
        t->teileff();
        if (t->blatt()) {
            std::cerr << "Fehler beim Teilen!\n";
            return;
        }
        std::cerr << "teile err= " << err << " A1 = " << A1 << "\n";
        sammle(s.o, t->teil1, sender, p, n, winkel, tiefe + 1);
        sammle(s.o, t->teil2, sender, p, n, winkel, tiefe + 1);
        return;
    }
    ffpush(ff, s.t, s.o, s.x, s.N);
}

bool radios::scan_down(float dist, patchtree* node, patchtree* ausser, const schichtlinie& l) {
    const vector p = l.p, d = l.d;
    if (node == nullptr || weitweg(node, p, d)) return false;
    if (sichtsparen && schichtfrei(node->lage, l)) return false;
    vector x;
    if (!node->hit_in(&x, p, d)) return false;
    if (!node->blatt()) {
        if (node->teil1 != ausser && scan_down(dist, node->teil1, ausser, l)) return true;
        if (node->teil2 != ausser) return scan_down(dist, node->teil2, ausser, l);
        return false;
    }
    return distanz(p, x) < dist - 0.001;
}

float radios::calcff(vector x, vector nr, vector p, vector ns, vector d, float A) {
    float cs = dot(ns, d);
    float cr = -dot(d, nr);
    if (cr <= 1e-8 || cs <= 1e-8) return 0;
    float r = distanz(x, p);
    // A mapped distance: always below 1, and r + 1 is never 0.
    float rs = r / (r + 1);
    if (std::fabs(rs) <= 1e-8) return 0;
    double f = cr * A * cs / (PI * rs * rs);
    return f < 1 ? static_cast<float>(f) : 1.0f;
}

float radios::ausdehnung(patchtree* t) {
    if (t->mitte == nullptr) return 0;
    float e = 0;
    for (pointlist* v : {t->p1, t->p2, t->p3}) {
        float a = distanz(*t->mitte, v->punkt);
        if (a > e) e = a;
    }
    return e;
}

float radios::fehler(patchtree* t, patchtree* s) {
    if (s == nullptr || t->mitte == nullptr || s->mitte == nullptr) return 0;
    return fehlerwert(*t->mitte, t->normale, ausdehnung(t), *s->mitte, s->normale,
                      ausdehnung(s));
}

// The error estimate of a receiver (reference point mt, normal nt, extent et) against a sender.
float radios::fehlerwert(vector mt, vector nt, float et, vector ms, vector ns, float es) {
    vector u = unit(ms - mt);
    float ct = dot(u, nt);
    float cs = -dot(u, ns);
    float r = distanz(mt, ms);
    // A cosine that rounding took past 1 has a sine of 0, not NaN.
    float st = 1 - ct * ct, ss = 1 - cs * cs;
    float den = r - std::sqrt(st > 0 ? st : 0.0f) * et - std::sqrt(ss > 0 ? ss : 0.0f) * es;
    if (std::fabs(den) < 1e-12) return 1;
    float q = (et * et + es * es) / (den * den);
    if (std::isinf(q)) return 1;
    return q / (q + 1);
}

// ---- distribution ----

void radios::verteileff(float B, float rho, color c) {
    for (fflist* e = ffliste; e != nullptr && e->empfaenger != nullptr; e = e->naechst) {
        patchtree* t = e->empfaenger;
        float A = t->flaeche;
        float k = B * e->ff / ffanzahl;
        // Without area the element takes up nothing (A * (E/A + ...) would be NaN).
        if (A != 0) t->energie = A * (t->energie / A + rho * k);
        t->addpatchtreecff(c, k);
    }
}

// The form factor grows with the receiver's area already: the energy taken up is I*ff, and the
// light, I*ff/A, is the same for a small element as for a large one, as in verteileff.
void radios::verteileffminA(float I, color c) {
    for (fflist* e = ffliste; e != nullptr && e->empfaenger != nullptr; e = e->naechst) {
        patchtree* t = e->empfaenger;
        // Without area the element takes up nothing.
        if (t->flaeche == 0) continue;
        float x = I * e->ff;
        t->energie += x;
        t->addpatchtreecff(c, x);
    }
}

void radios::verteileffsp(vector p) {
    sppop();
    for (fflist* e = ffliste; e != nullptr && e->empfaenger != nullptr; e = e->naechst)
        if (e->objekt->transmission > 0.00001 || e->objekt->reflexion > 0.00001)
            sppush(e->ff, e->empfaenger, e->objekt, e->punkt, e->normale);
    if (spanzahl == 0) return;

    unsigned i = 0;
    for (fflist* e = spliste; e != nullptr && e->empfaenger != nullptr; e = e->naechst, i++) {
        patchtree* t = e->empfaenger;
        obj* o = e->objekt;
        float diffus, spiegel, trans;
        calcenergie(&diffus, &spiegel, &trans, o, dichte(t));
        vector m = bezugspunkt(t);
        vector d = unit(m - p);
        // The bounced rays leave the receiving element's body.
        startvon vono(o);
        vector T;
        // Without a refracted direction nothing passes through.
        if (o->transmission > 0.01 && pray.trans_vector(o, e->punkt, e->normale, d, &T)) {
            ffpop();
            scan_tree(ptree, m, T, 0, t);
            verteileff(trans, o->transmission, getobjcolor(o, e->punkt, t));
        }
        if (o->reflexion > 0.01) {
            vector R;
            pray.ref_vector(o, e->punkt, e->normale, d, &R);
            ffpop();
            scan_tree(ptree, m, R, 0, t);
            verteileff(spiegel, o->reflexion, getobjcolor(o, e->punkt, t));
        }
        if (i % AUSGABE == 0) {
            std::cout << ".";
            std::cout.flush();
        }
    }
    std::cout << "\n";
}

void radios::calcenergie(float* diffus, float* spiegel, float* trans, obj* o, float E) {
    float s = o->diffus + o->reflexion + o->transmission;
    if (std::fabs(s) <= 1e-12) {
        *diffus = *spiegel = *trans = 0;
        return;
    }
    *diffus = E * o->diffus / s;
    *spiegel = E * o->reflexion / s;
    *trans = E * o->transmission / s;
}

color radios::getobjcolor(obj* o, vector P, patchtree* t) {
    color w(1, 1, 1);
    o->surfaceCol(&w, P);
    return w * t->farbe;
}
