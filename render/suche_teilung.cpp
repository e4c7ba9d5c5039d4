#include "render/suche_teilung.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// What the split needs of a list of parts: the box around their boxes, the largest kehrr and
// the box around their centres.
struct masse {
    float box[6];
    suchdaten::rand r;
    float clo[3], chi[3];
};

// The measures of t[0..n), n > 0, taken in order.
void messen(const bauteil* t, uint32_t n, masse* m) {
    for (int a = 0; a < 3; a++) {
        m->box[a] = t[0].lo[a];
        m->box[3 + a] = t[0].hi[a];
        m->clo[a] = m->chi[a] = t[0].mitte(a);
    }
    m->r = suchdaten::rand{0};
    for (uint32_t i = 0; i < n; i++) {
        for (int a = 0; a < 3; a++) {
            m->box[a] = std::min(m->box[a], t[i].lo[a]);
            m->box[3 + a] = std::max(m->box[3 + a], t[i].hi[a]);
            m->clo[a] = std::min(m->clo[a], t[i].mitte(a));
            m->chi[a] = std::max(m->chi[a], t[i].mitte(a));
        }
        groesser(&m->r, t[i].r);
    }
}

// Measures gathered bin by bin come out as those taken in order: the boxes are finite, so a
// least or greatest number has one bit pattern unless it is zero, whose sign the order decides.
bool ohnenull(const masse& m) {
    for (int a = 0; a < 3; a++)
        if (m.box[a] == 0 || m.box[3 + a] == 0 || m.clo[a] == 0 || m.chi[a] == 0) return false;
    return true;
}

// Gathers t[0..n) into bins by fach (0 to B - 1): per bin with parts its count and measures,
// and a bit in *belegt. Each bin's measures start from its first part and take the parts in
// order, as messen does.
template <int B, class Fach>
void binne(const bauteil* t, uint32_t n, const Fach& fach, uint32_t* zahl, masse* fm, unsigned* belegt) {
    // Four lanes at once (the compiler's vector extension): lo and hi load with a fourth lane
    // that is not kept. x < f ? x : f and x > f ? x : f are std::min(f, x) and std::max(f, x)
    // lane by lane, zeros' signs and all.
    typedef float vier __attribute__((vector_size(16)));
    static_assert(offsetof(bauteil, hi) == offsetof(bauteil, lo) + 3 * sizeof(float) &&
                      sizeof(bauteil) >= offsetof(bauteil, hi) + 4 * sizeof(float),
                  "a part's lo and hi load as four floats each");
    vier blo[B], bhi[B], bclo[B], bchi[B];
    for (uint32_t i = 0; i < n; i++) {
        const bauteil& x = t[i];
        const int b = fach(x);
        vier lo, hi;
        std::memcpy(&lo, x.lo, sizeof lo);
        std::memcpy(&hi, x.hi, sizeof hi);
        const vier c = (lo + hi) * 0.5f;
        if (!(*belegt >> b & 1u)) {
            *belegt |= 1u << b;
            zahl[b] = 0;
            blo[b] = lo;
            bhi[b] = hi;
            bclo[b] = bchi[b] = c;
            fm[b].r = suchdaten::rand{0};
        }
        zahl[b]++;
        blo[b] = lo < blo[b] ? lo : blo[b];
        bhi[b] = hi > bhi[b] ? hi : bhi[b];
        bclo[b] = c < bclo[b] ? c : bclo[b];
        bchi[b] = c > bchi[b] ? c : bchi[b];
        groesser(&fm[b].r, x.r);
    }
    for (int b = 0; b < B; b++) {
        if (!(*belegt >> b & 1u)) continue;
        for (int a = 0; a < 3; a++) {
            fm[b].box[a] = blo[b][a];
            fm[b].box[3 + a] = bhi[b][a];
            fm[b].clo[a] = bclo[b][a];
            fm[b].chi[a] = bchi[b][a];
        }
    }
}

// Binned surface-area split of t[0..n) below node k, down to single objects where their centres
// differ (an object tested without need costs more than a box); children come in pairs behind
// *frei. m: the measures of the parts, which the split hands on to the children.
void teile(suchdaten::knoten* knoten, uint32_t k, bauteil* t, uint32_t erster, uint32_t n,
           uint32_t* frei, unsigned tiefe, const masse& m) {
    suchdaten::knoten* kn = &knoten[k];
    for (int a = 0; a < 6; a++) kn->box[a] = m.box[a];
    kn->r = m.r;
    kn->erster = erster;
    kn->anzahl = n;
    if (n <= 1) return;
    const float *clo = m.clo, *chi = m.chi;
    int achse = 0;
    for (int a = 1; a < 3; a++)
        if (chi[a] - clo[a] > chi[achse] - clo[achse]) achse = a;
    float weite = chi[achse] - clo[achse];
    if (!(weite > 0)) {
        if (n <= 4) return;  // all centres alike: halve the list as it is
    }
    uint32_t links = n / 2;
    bool geteilt = false;  // by the surface heuristic; else at the median
    masse lm, rm;
    bool gemessen = false;
    if (weite > 0 && tiefe < suchdaten::TIEFE) {
        const int B = 12;
        uint32_t zahl[B];
        masse fm[B];
        unsigned belegt = 0;  // bins with parts, each measured from its first part on
        auto fach = [&](const bauteil& x) {
            int b = static_cast<int>((x.mitte(achse) - clo[achse]) / weite * B);
            return std::min(std::max(b, 0), B - 1);
        };
        binne<B>(t + erster, n, fach, zahl, fm, &belegt);
        // Cuts between bins with parts: the cuts beside an empty bin cost the same as the one
        // before it, and the first of equal costs wins.
        int voll[B], k = 0;
        for (int b = 0; b < B; b++)
            if (belegt >> b & 1u) voll[k++] = b;
        // Cost of each cut from the right, then the best from the left.
        float rkosten[B];
        float rlo[3] = {INFINITY, INFINITY, INFINITY}, rhi[3] = {-INFINITY, -INFINITY, -INFINITY};
        uint32_t rzahl = 0;
        for (int j = k - 1; j > 0; j--) {
            const masse& f = fm[voll[j]];
            rzahl += zahl[voll[j]];
            for (int a = 0; a < 3; a++) {
                rlo[a] = std::min(rlo[a], f.box[a]);
                rhi[a] = std::max(rhi[a], f.box[3 + a]);
            }
            rkosten[j] = rzahl * flaeche(rlo, rhi);
        }
        float llo[3] = {INFINITY, INFINITY, INFINITY}, lhi[3] = {-INFINITY, -INFINITY, -INFINITY};
        uint32_t lzahl = 0;
        float best = INFINITY;
        int schnitt = -1, bis = -1;
        for (int j = 0; j + 1 < k; j++) {
            const masse& f = fm[voll[j]];
            lzahl += zahl[voll[j]];
            for (int a = 0; a < 3; a++) {
                llo[a] = std::min(llo[a], f.box[a]);
                lhi[a] = std::max(lhi[a], f.box[3 + a]);
            }
            float c = lzahl * flaeche(llo, lhi) + rkosten[j + 1];
            if (c < best) {
                best = c;
                schnitt = voll[j];
                bis = j;
            }
        }
        if (schnitt >= 0) {
            bauteil* mitte = std::partition(t + erster, t + erster + n,
                                            [&](const bauteil& x) { return fach(x) <= schnitt; });
            links = static_cast<uint32_t>(mitte - (t + erster));
            geteilt = true;
            // The children's measures from their bins.
            lm = fm[voll[0]];
            rm = fm[voll[bis + 1]];
            for (int j = 1; j < k; j++) {
                if (j == bis + 1) continue;
                const masse& f = fm[voll[j]];
                masse& c = j <= bis ? lm : rm;
                for (int a = 0; a < 3; a++) {
                    c.box[a] = std::min(c.box[a], f.box[a]);
                    c.box[3 + a] = std::max(c.box[3 + a], f.box[3 + a]);
                    c.clo[a] = std::min(c.clo[a], f.clo[a]);
                    c.chi[a] = std::max(c.chi[a], f.chi[a]);
                }
                groesser(&c.r, f.r);
            }
            gemessen = ohnenull(lm) && ohnenull(rm);
        }
    }
    if (!geteilt && weite > 0) {
        std::nth_element(t + erster, t + erster + links, t + erster + n,
                         [&](const bauteil& x, const bauteil& y) {
                             return x.mitte(achse) < y.mitte(achse);
                         });
    }
    if (!gemessen) {
        messen(t + erster, links, &lm);
        messen(t + erster + links, n - links, &rm);
    }
    uint32_t kind = *frei;
    *frei += 2;
    kn->erster = kind;
    kn->anzahl = 0;
    teile(knoten, kind, t, erster, links, frei, tiefe + 1, lm);
    teile(knoten, kind + 1, t, erster + links, n - links, frei, tiefe + 1, rm);
}

}  // namespace

uint32_t teilen(suchdaten::knoten* knoten, bauteil* t, uint32_t n) {
    uint32_t frei = 1;
    if (n > 0) {
        masse m;
        messen(t, n, &m);
        teile(knoten, 0, t, 0, n, &frei, 0, m);
    }
    return frei;
}
