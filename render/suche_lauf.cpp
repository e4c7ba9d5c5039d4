// The index's search: the group tests, the walk of an object hierarchy front to back, and the
// search itself, which tests the candidates in the walk's order of precedence. Its statistics
// live in suche_zaehlung.cpp.
#include "render/suche.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define QUOLVE_AVX 1
#endif

#include "geometry/obj.h"
#include "render/ray.h"
#include "render/suche_daten.h"
#include "render/suche_ebenenwache.h"
#include "render/suche_wache.h"
#include "render/suche_strahl.h"
#include "render/suche_zaehlung.h"

namespace {

// The ray as the group test takes it, every figure in all lanes of V, a vector of L floats
// (the compiler's vector extension: four lanes in SSE, eight in AVX, plain floats elsewhere),
// and per axis where the near and far corners of a box lie in a group.
template <class V>
struct bahnen {
    V s[3], kehr[3], betrag[3];
    int nah[3], fern[3];
    float laenge;
    zugabe z;
    V ab;
    explicit bahnen(const strahl& r) : laenge(r.laenge), z(r.z), ab(V{} + r.ab) {
        for (int a = 0; a < 3; a++) {
            s[a] = V{} + r.s[a];
            kehr[a] = V{} + r.kehr[a];
            betrag[a] = V{} + std::fabs(r.kehr[a]);
            nah[a] = suchdaten::BREITE * r.nah[a];
            fern[a] = suchdaten::BREITE * r.fern[a];
        }
    }
};
typedef float achtbahnen __attribute__((vector_size(32)));

// Box j of group k alone.
inline bool blattbox(const strahl& r, const suchdaten::gruppe& k, unsigned j, float p, float* tein) {
    return einzelbox(r, &k.lo[0][j], &k.hi[0][j], suchdaten::BREITE, p, tein);
}

// One bit per lane of a comparison's result (lanes all ones or all zeros), lane 0 lowest.
template <class M>
inline __attribute__((always_inline)) unsigned lanebits(const M& ja) {
    unsigned r = 0;
#if defined(__SSE__)
    for (size_t h = 0; h < sizeof(M) / 16; h++) {
        __m128 q;
        std::memcpy(&q, reinterpret_cast<const char*>(&ja) + 16 * h, 16);
        r |= static_cast<unsigned>(_mm_movemask_ps(q)) << (4 * h);
    }
#else
    for (size_t i = 0; i < sizeof(M) / sizeof(float); i++) r |= (static_cast<unsigned>(ja[i]) & 1u) << i;
#endif
    return r;
}

// The boxes of group k, each grown by its margin (a slab's margin p becomes p * |1/D| in t):
// per box a bit when the line meets it not only behind S, and its entry parameter. The boxes
// hold every hit with room to spare, so the rounding of these few operations cannot lose one.
// No figure is NaN but those of a place not in use, and those stay NaN through every max and
// min, where they are the second operand. In the lanes of V at a time.
template <class V>
inline __attribute__((always_inline)) unsigned gruppentreffer(const bahnen<V>& v, const suchdaten::gruppe& k,
                                                              const suchdaten::rand& gr, float* tein) {
    const int L = sizeof(V) / sizeof(float);
    const V p = V{} + v.z.um(gr);
    unsigned treffer = 0;
    for (int l = 0; l < static_cast<int>(suchdaten::BREITE); l += L) {
        const float* ecke = &k.lo[0][0] + l;
        V t0, t1;
        for (int a = 0; a < 3; a++) {
            V lo, hi;
            std::memcpy(&lo, ecke + v.nah[a], sizeof lo);
            std::memcpy(&hi, ecke + v.fern[a], sizeof hi);
            V rand = p * v.betrag[a];
            V u = (lo - v.s[a]) * v.kehr[a] - rand;
            V o = (hi - v.s[a]) * v.kehr[a] + rand;
            t0 = a == 0 ? u : (t0 > u ? t0 : u);
            t1 = a == 0 ? o : (t1 < o ? t1 : o);
        }
        std::memcpy(tein + l, &t0, sizeof t0);
        treffer |= lanebits((t0 <= t1) & (t1 >= v.ab)) << l;
    }
    return treffer;
}

// One hierarchy: its groups, their margins and its entries.
struct ebene {
    const suchdaten::gruppe* gruppen;
    const suchdaten::rand* gruppenrand;
    const suchdaten::eintrag* eintraege;
};

// Groups of h front to back from the root: every entry of a leaf whose box the ray meets goes
// to pruefe, unless the box's entry lies beyond the best hit (bo, bd) found so far. The stack lives
// here, not in the index, so that its stores cannot alias the boxes. The nearer children lie on
// top; a group's nearest hit child goes on at once, past the stack. Ends early once halt is set.
template <class Strahl, class Pruefe>
inline __attribute__((always_inline)) void durchlaufe(const ebene& h, const Strahl& v, Pruefe& pruefe,
                                                      obj* const& bo, const float& bd, const bool& halt) {
    // A hit in a box is no nearer than the box's entry (Margins, 5).
    uint32_t stapel[suchdaten::STAPEL];
    float stapelt[suchdaten::STAPEL];
    unsigned sp = 0;
    uint32_t kind = 0;
    for (;;) {
        if (suchdaten::istblatt(kind)) {
            uint32_t erster = suchdaten::blatterster(kind);
            for (uint32_t j = erster; j < erster + suchdaten::blattzahl(kind); j++) pruefe(h.eintraege[j]);
            if (halt) return;
        } else {
            const suchdaten::gruppe& k = h.gruppen[kind];
            alignas(32) float tein[suchdaten::BREITE];
            unsigned treffer = gruppentreffer(v, k, h.gruppenrand[kind], tein);
            if (treffer != 0) {
                unsigned i = static_cast<unsigned>(__builtin_ctz(treffer));
                treffer &= treffer - 1;
                if (treffer == 0) {
                    kind = k.kind[i];
                    continue;
                }
                unsigned j = static_cast<unsigned>(__builtin_ctz(treffer));
                treffer &= treffer - 1;
                if (tein[j] < tein[i]) std::swap(i, j);
                if (treffer == 0) {
                    stapel[sp] = k.kind[j];
                    stapelt[sp++] = tein[j];
                    kind = k.kind[i];
                    continue;
                }
                // More: all onto the stack, sorted, and the nearest taken off.
                unsigned unten = sp;
                stapel[sp] = k.kind[j];
                stapelt[sp++] = tein[j];
                stapel[sp] = k.kind[i];
                stapelt[sp++] = tein[i];
                for (; treffer != 0; treffer &= treffer - 1) {
                    unsigned c = static_cast<unsigned>(__builtin_ctz(treffer));
                    unsigned m = sp++;
                    for (; m > unten && stapelt[m - 1] < tein[c]; m--) {
                        stapel[m] = stapel[m - 1];
                        stapelt[m] = stapelt[m - 1];
                    }
                    stapel[m] = k.kind[c];
                    stapelt[m] = tein[c];
                }
                kind = stapel[--sp];
                continue;
            }
        }
        // The next box from the stack whose entry lies not beyond the best hit.
        for (;;) {
            if (sp == 0) return;
            --sp;
            float g = stapelt[sp] * v.laenge;
            if (bo == nullptr || !jenseits(g, bd)) break;
        }
        kind = stapel[sp];
    }
}

#if defined(QUOLVE_AVX)
// The same with all eight boxes of a group in one register, where the processor has it.
#pragma GCC push_options
#pragma GCC target("avx")
template <class Pruefe>
__attribute__((noinline)) void durchlaufeavx(const ebene& h, const strahl& r, Pruefe& pruefe,
                                             obj* const& bo, const float& bd, const bool& halt) {
    durchlaufe(h, bahnen<achtbahnen>(r), pruefe, bo, bd, halt);
}
#pragma GCC pop_options

#endif

}  // namespace

bool suchbaum::nimmt(vector S, vector D) {
    float a = dot(D, D);
    // x - x is 0 for a finite x and NaN for any other; one NaN makes the sum NaN.
    const float endlich = ((S.x - S.x) + (S.y - S.y)) + ((S.z - S.z) + (D.x - D.x)) + ((D.y - D.y) + (D.z - D.z));
    if (endlich != endlich) return false;
    if (!(a >= 1e-6f && a <= 1e12f)) return false;
    return std::max({std::fabs(S.x), std::fabs(S.y), std::fabs(S.z)}) <= 1e6f;
}

bool suchbaum::suche(ray* strahler, vector S, vector D, bool statistik, vector* P, vector* N, float* dist,
                     obj** ergebnis, obj* ziel, zielfrage frage) {
    suchdaten* b = innen;
    if (!nimmt(S, D)) return false;
    const float a = dot(D, D);
    const strahl r = bereite(b, S, D, a);
    const uint32_t stempel = b->stempel;

    // What the index keeps for this origin: a mask, and for the statistics a view.
    const bool mitblick = statistik && a >= suchdaten::BLICKMASS;
    const suchdaten::ort* herkunft = b->ortvon(S, mitblick);
    const suchdaten::maske* m = herkunft != nullptr ? herkunft->fertigemaske : nullptr;
    const suchdaten::blick* f = mitblick && herkunft != nullptr ? herkunft->fertigerblick : nullptr;
    // With the statistics, every node sphere the line meets is marked first and its objects
    // counted (suche_zaehlung); without, a node's sphere is tested when its first candidate
    // comes up.
    const uint64_t getroffen = statistik ? linientreffer(b, r, f, S, D, a) : 0;

    // Candidates front to back; among equal distances the earlier in the walk wins.
    obj* bo = nullptr;
    float bd = 0;
    uint32_t brang = 0;
    vector bp, bn;
    bool nan = false;
    // A search for whether ziel comes first ends once another object is shown to come before it.
    bool halt = false;
    // Object tests, counted once the search answers: a ray left to the walk is counted there.
    unsigned long long tests = 0;
    const suchdaten::eintrag* z = frage == NAECHSTES ? nullptr : b->zielvon(ziel);
    if (z == nullptr) {
        // Not to be found by its entry: the walk's answer does for every question.
        frage = NAECHSTES;
        ziel = nullptr;
    }
    vector sr, sn;
    // The walk tests the objects of a node only when the line meets the node's sphere.
    auto knotenda = [&](uint32_t blatt) {
        if (b->marke[blatt] == stempel) return true;
        // Without statistics a node's sphere is tested once its first candidate comes up.
        if (statistik || b->geprueft[blatt] == stempel) return false;
        b->geprueft[blatt] = stempel;
        if (!knotentreffer(b, blatt, S, D, a)) return false;
        b->marke[blatt] = stempel;
        return true;
    };
    auto pruefe = [&](const suchdaten::eintrag& e) {
        if (!knotenda(e.blatt) || e.o == ziel) return;
        ++tests;
        if (!strahler->hit(e.o, S, D, &sr, &sn)) return;
        float d = distanz(sr, S);
        if (d != d) {
            nan = true;
            return;
        }
        if (bo == nullptr || d < bd || (d == bd && e.rang < brang)) {
            halt = frage == ZUERST;
            bo = e.o;
            bd = d;
            brang = e.rang;
            bp = sr;
            bn = sn;
        }
    };
    if (frage == ZUERST || frage == MITZIEL) {
        // ziel first, so that everything beyond its hit is left out from the start; it is not
        // tested again where it comes up. Without its hit it is not the first object.
        if (knotenda(z->blatt)) {
            ++tests;
            if (strahler->hit(ziel, S, D, &sr, &sn)) {
                bd = distanz(sr, S);
                if (bd != bd) return false;
                bo = ziel;
                brang = z->rang;
                bp = sr;
                bn = sn;
            }
        }
        halt = frage == ZUERST && bo == nullptr;
    }
    for (uint32_t i = 0; i < b->immerzahl && !halt; i++) pruefe(b->immer[i]);
    // The clipped cylinders and cones whose boxes do not hold this ray's hits (Margins, 12, 14).
    if (!halt) b->wache->fuer(S, D, pruefe, halt);
    // A hierarchy front to back; with beste null nothing is left out for lying beyond a hit.
    auto lauf = [&](const ebene& h, const strahl& u, obj* const& beste) {
#if defined(QUOLVE_AVX)
        if (breitsuche)
            durchlaufeavx(h, u, pruefe, beste, bd, halt);
        else
#endif
            durchlaufe(h, bahnen<vierbahnen>(u), pruefe, beste, bd, halt);
    };
    obj* const keins = nullptr;
    // The clipped objects of the bundles of planes that this ray runs nearly along (Margins,
    // 15): their boxes hold the lines that can hit them, on the whole line, but not where.
    if (!halt && b->ebenen->buendel() > 0) {
        strahl u = r;
        u.ab = -HUGE_VALF;
        b->ebenen->fuer(
            D,
            [&](uint32_t k) {
                const suchdaten::umrissbaum& t = b->ebenenbaeume[k];
                if (t.eintragzahl > 0) lauf(ebene{t.gruppen, t.gruppenrand, t.eintraege}, u, keins);
            },
            halt);
    }
    // The objects whose boxes hold only the lines that can hit them, many those of node spheres
    // (Margins, 3 and 11): every box met.
    if (b->umrisse.eintragzahl > 0 && !halt) {
        strahl u = r;
        u.z.pa += r.knotenpa;
        // A node's sphere may lie wholly behind S and still let the walk find the object ahead
        // (Margins, 11): the whole line.
        u.ab = -HUGE_VALF;
        lauf(ebene{b->umrisse.gruppen, b->umrisse.gruppenrand, b->umrisse.eintraege}, u, keins);
    }
    // From an origin with a mask: nothing where the mask has no box, else the leaves listed
    // for the ray's coarse cell whose box it meets, or the hierarchy where that list is long.
    // From anywhere else: the hierarchy.
    uint64_t zelle = m != nullptr ? m->zelle(D) : 0;
    const bool frei = m == nullptr || m->frei(zelle);
    bool listen = m != nullptr && m->blaetter != nullptr && maskenlisten;
    // The coarse cell, worked out once: its list's length decides, then its list is walked.
    const uint64_t grob = listen && frei ? m->grob(zelle) : 0;
    if (listen && frei && m->listenlaenge(grob) > suchdaten::maske::LANG) listen = false;
    const bool hierarchie = b->eintragzahl > 0 && !listen && frei;
    // The leaves of a mask's list and its large leaves, one at a time.
    auto blatt = [&](uint32_t g, uint32_t j, float p) __attribute__((always_inline)) {
        const suchdaten::gruppe& k = b->gruppen[g];
        float tein;
        if (!blattbox(r, k, j, p, &tein)) return;
        // A hit in the box is no nearer than its entry (Margins, 5).
        if (bo != nullptr && jenseits(tein * r.laenge, bd)) return;
        uint32_t erster = suchdaten::blatterster(k.kind[j]);
        for (uint32_t e = erster; e < erster + suchdaten::blattzahl(k.kind[j]) && !halt; e++)
            pruefe(b->eintraege[e]);
    };
    // The mask's large leaves are in no cell; the hierarchy has them anyway.
    if (m != nullptr && !hierarchie)
        for (uint32_t i = 0; i < m->grossezahl && !halt; i++) {
            const suchdaten::maske::listenblatt& e = m->grosse[i];
            blatt(e.ort.gruppe(), e.ort.platz(), e.rand);
        }
    if (halt) {
    } else if (listen && frei) {
        for (uint32_t i = m->anfang[grob]; i < m->anfang[grob + 1] && !halt; i++) {
            const suchdaten::maske::listenblatt& e = m->blaetter[i];
            if (bo != nullptr && jenseits(e.grenze, bd)) break;
            blatt(e.ort.gruppe(), e.ort.platz(), e.rand);
        }
    } else if (hierarchie) {
        lauf(ebene{b->gruppen, b->gruppenrand, b->eintraege}, r, bo);
    }
    // A hit at an undefined distance decides by the walk's order alone: leave it to the walk.
    if (nan) return false;
    if (frage == ZULETZT && bo != nullptr && knotenda(z->blatt)) {
        // ziel last, against the first of the others.
        ++tests;
        if (strahler->hit(ziel, S, D, &sr, &sn)) {
            float d = distanz(sr, S);
            if (d != d) return false;
            if (d < bd || (d == bd && z->rang < brang)) bo = nullptr;
        }
    }

    if (statistik) buchen(strahler, *b, getroffen);
    if (bo != nullptr) {
        *P = bp;
        *N = bn;
        *dist = bd;
    }
    *ergebnis = bo == nullptr && (frage == ZULETZT || frage == MITZIEL) ? ziel : bo;
    objekttests += tests;
    return true;
}

const suchdaten::eintrag* suchdaten::zielvon(obj* o) {
    // The lights of one point ask one after another about the same object.
    if (o == letztesziel.o) return letztesziel.blatt < knotenzahl ? &letztesziel : nullptr;
    if (ziele.empty() && objektzahl > 0) {
        ziele.reserve(objektzahl);
        ziele.insert(ziele.end(), eintraege, eintraege + eintragzahl);
        ziele.insert(ziele.end(), immer, immer + immerzahl);
        ziele.insert(ziele.end(), umrisse.eintraege, umrisse.eintraege + umrisse.eintragzahl);
        std::sort(ziele.begin(), ziele.end(),
                  [](const eintrag& x, const eintrag& y) { return x.o != y.o ? x.o < y.o : x.rang < y.rang; });
        // An object kept twice has no one place in the walk: it is searched for as any other.
        for (size_t i = 1; i < ziele.size(); i++)
            if (ziele[i].o == ziele[i - 1].o) ziele[i].blatt = ziele[i - 1].blatt = knotenzahl;
        bytes += ziele.capacity() * sizeof(eintrag);
    }
    auto i = std::lower_bound(ziele.begin(), ziele.end(), o,
                              [](const eintrag& x, const obj* y) { return x.o < y; });
    letztesziel = i != ziele.end() && i->o == o ? *i : eintrag{nullptr, knotenzahl, 0};
    letztesziel.o = o;
    return zielvon(o);
}

#if defined(QUOLVE_AVX)
// (The processor's features are read here at start-up, maybe before the library would.)
static bool mitavx() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
bool breitsuche = mitavx();
#else
bool breitsuche = false;
#endif
