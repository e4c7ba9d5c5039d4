// The search statistics: the subtree boxes of the node spheres, the views of frequent origins
// (the node spheres sorted by direction into cells), and the node spheres a line meets, by the
// walk's test, through a view or the subtree boxes.
#include "render/suche_zaehlung.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "render/ray.h"
#include "render/suche.h"
#include "render/suche_daten.h"
#include "render/suche_strahl.h"
#include "render/suche_teilung.h"

double sichtkegel(vector S, vector C, float r) {
    // The test solves with coefficients rounded to float: it takes a line at distance q from C
    // for one that meets the sphere while q^2 < r^2 + 2.5e-9 / |D|^2 + 18 u |C - S|^2 (u the
    // float rounding unit, r below |C - S| / 2). The room here is twice the first term (for
    // |D|^2 >= BLICKMASS) and ten times the second.
    double l[3] = {static_cast<double>(C.x) - S.x, static_cast<double>(C.y) - S.y,
                   static_cast<double>(C.z) - S.z};
    double l2 = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
    double rr = static_cast<double>(r) * r + 1e-5 * l2 + 2e-8;
    double s = std::sqrt(rr / l2);
    if (!(s < 0.5)) return -1;
    return std::asin(s);
}

double sichtkern(vector S, vector C, float r) {
    // A line at distance q from C with q^2 <= r^2 - 18 u |C - S|^2 leaves the test a positive
    // discriminant whatever it rounds; the room here is ten times that.
    double l[3] = {static_cast<double>(C.x) - S.x, static_cast<double>(C.y) - S.y,
                   static_cast<double>(C.z) - S.z};
    double l2 = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
    double rr = static_cast<double>(r) * r - 1e-5 * l2;
    if (!(rr > 0) || !(rr < 0.25 * l2)) return -1;
    return std::asin(std::sqrt(rr / l2));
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
    double grenze[suchdaten::MAXSTUFE + 1];
    double kern;
};

// Marks a pair whose node a line in its cell may miss.
const uint32_t UNSICHER = 0x80000000u;

// Half the angle that a cell of a level spans from its centre, with room for the rounding of
// the search's cell: points of the plane at distance 1 lie at least 1 from the origin, so
// directions are no farther apart than the chord between their points.
double zellwinkel(unsigned stufe) {
    double h = std::sqrt(2.0) / static_cast<double>(1u << stufe);
    return 2 * std::asin(std::min(1.0, h / 2));
}

// The level at which a cone of half angle a is sorted in when the finest is stufe: three
// levels coarser at a time while it spans more than BLICKWEIT cells across.
unsigned kegelstufe(double a, unsigned stufe) {
    while (stufe >= 3 && a > suchdaten::BLICKWEIT / (1u << stufe)) stufe -= 3;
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
    double g = k.kernwinkel - zellwinkel(r.ziel);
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

// A cell's first place among n: its number scattered over 32 bits, scaled to n (any n, so that
// the table need not round up to a power of two).
uint32_t streuung(uint32_t nr, uint32_t n) {
    return static_cast<uint32_t>((uint64_t(nr * 0x9E3779B1u) * n) >> 32);
}

// The lists and cells of view f of b at finest level stufe, from the cones and the nodes tested
// for every line; false when they would take more than grenze bytes (or the cones give more than
// hoechstens pairs of cell and node). bau: the memory the build holds besides.
bool baueraster(suchdaten* b, suchdaten::blick* f, const std::vector<sichtkegelbau>& kegel,
                const std::vector<uint32_t>& immer, unsigned stufe, size_t hoechstens, size_t grenze,
                size_t bau) {
    using blick = suchdaten::blick;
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
    // Without the memory there is no view, as there is no mask: the search goes on without.
    f->knoten = new (std::nothrow) uint32_t[immer.size() + paare + 1];
    f->werte = new (std::nothrow) blick::vorab[b->knotenzahl];
    if (f->knoten == nullptr || f->werte == nullptr) return false;
    f->bytes = sizeof(uint32_t) * (immer.size() + paare + 1) + sizeof(blick::vorab) * b->knotenzahl;
    b->bytes += f->bytes;
    for (uint32_t i : immer) f->offenzahl += b->teilbaeume[i].eigen != suchdaten::ENDLICH;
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
    f->plaetze = 2 * f->zellzahl + 1;
    if (f->bytes + sizeof(blick::zelle) * f->plaetze > grenze) return false;
    f->zellen = new (std::nothrow) blick::zelle[f->plaetze];
    if (f->zellen == nullptr) return false;
    f->bytes += sizeof(blick::zelle) * f->plaetze;
    b->bytes += sizeof(blick::zelle) * f->plaetze;
    b->spitze = std::max(b->spitze, b->bytes + bau + zellen.capacity() * sizeof(blick::zelle));
    for (uint32_t j = 0; j < f->plaetze; j++) f->zellen[j].nr = blick::LEER;
    for (const blick::zelle& z : zellen) {
        uint32_t platz = streuung(z.nr, f->plaetze);
        while (f->zellen[platz].nr != blick::LEER) platz = platz + 1 < f->plaetze ? platz + 1 : 0;
        f->zellen[platz] = z;
    }
    return true;
}

}  // namespace

void suchdaten::baueteilbaeume() {
    // Node spheres; only those with objects matter to the search and its statistics. Children
    // follow their parent in the walk's order, so a backward pass sees them first.
    teilbaeume = neuefelder<teilbaum>(knotenzahl, &bytes);
    for (uint32_t i = knotenzahl; i-- > 0;) {
        tree* t = baumknoten[i];
        teilbaum& k = teilbaeume[i];
        k.nach = i + 1;
        for (const tree* c : t->kinder)
            if (c != nullptr) k.nach = teilbaeume[k.nach].nach;
        k.eigen = LEER;
        k.inhalt = LEER;
        k.r = rand{0};
        for (int a = 0; a < 3; a++) {
            k.box[a] = INFINITY;
            k.box[3 + a] = -INFINITY;
        }
        auto dazu = [&k](const float* box, rand r) {
            for (int a = 0; a < 3; a++) {
                k.box[a] = std::min(k.box[a], box[a]);
                k.box[3 + a] = std::max(k.box[3 + a], box[3 + a]);
            }
            groesser(&k.r, r);
            if (k.inhalt == LEER) k.inhalt = ENDLICH;
        };
        if (t->anzahl > 0) {
            float box[6];
            rand r;
            if (knotenbox(t, box, &r)) {
                k.eigen = ENDLICH;
                dazu(box, r);
            } else {
                k.eigen = OFFEN;
                k.inhalt = OFFEN;
            }
        }
        for (uint32_t c = i + 1; c < k.nach; c = teilbaeume[c].nach) {
            const teilbaum& u = teilbaeume[c];
            if (u.inhalt == LEER) continue;
            if (u.inhalt == OFFEN)
                k.inhalt = OFFEN;
            else
                dazu(u.box, u.r);
        }
    }
}

void suchdaten::gibfrei(blick* f) {
    delete[] f->knoten;
    delete[] f->zellen;
    delete[] f->werte;
    bytes -= f->bytes;
    *f = blick();
}

bool suchdaten::baueblick(blick* f, vector S, size_t grenze, ort* herkunft, bool gewaltsam, uint64_t* preis) {
    gibfrei(f);
    if (preis != nullptr) *preis = NIE;
    // The cones; the finite node spheres with objects only (the others are never met or have
    // no objects to mark).
    std::vector<sichtkegelbau> kegel;
    std::vector<uint32_t> ueberall;
    std::vector<double> winkel;
    for (uint32_t i = 0; i < knotenzahl; i++) {
        if (teilbaeume[i].eigen == LEER) continue;
        double a = teilbaeume[i].eigen == ENDLICH ? sichtkegel(S, kugeln[i].mitte, kugeln[i].radius) : -1;
        if (a < 0) {
            ueberall.push_back(i);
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
                 ueberall.capacity() * sizeof(uint32_t);
    // Cells a few times narrower than the typical cone, but no finer than the memory allows by
    // an estimate; coarser while the lists do not fit.
    size_t fest = knotenzahl * sizeof(blick::vorab) + ueberall.size() * sizeof(uint32_t);
    if (fest >= grenze) return false;
    // The pairs of cell and node the cones give at finest level st, by an estimate.
    auto paarevon = [&kegel](unsigned st) {
        double c = 2.0 / (1u << st), zellen = 0;
        for (const sichtkegelbau& k : kegel) {
            unsigned s = kegelstufe(k.winkel, st);
            double r = k.winkel / (c * (1u << (st - s))) + 0.71;
            zellen += std::min(3.14 * r * r, 3.0 * (1u << s) * (1u << s));
        }
        return zellen;
    };
    unsigned stufe = 1;
    if (!winkel.empty()) {
        std::nth_element(winkel.begin(), winkel.begin() + winkel.size() / 2, winkel.end());
        double typisch = winkel[winkel.size() / 2];
        while (stufe < MAXSTUFE && 2.0 / (1u << stufe) > typisch / BLICKFEIN) stufe++;
        for (; stufe > 1; stufe--)
            if (fest + 6 * paarevon(stufe) <= grenze) break;
    }
    std::vector<double>().swap(winkel);
    const double paare = paarevon(stufe);
    if (herkunft != nullptr && !gewaltsam) {
        // Paid for once the origin has sent 32 searches and one per node, or where the cones
        // give few pairs of cell and node per node (by the estimate that chose the level) 32
        // per pair and node if that is less: building costs about as much as placing the pairs,
        // a search without the view about as much as testing the nodes. That is well before
        // the searches repay the build, but an origin that comes up this often (the eye, a
        // lamp) almost always sends many more.
        const double jeknoten = 32 * paare / std::max(1u, knotenzahl);
        const uint64_t kosten = BLICKPREIS + static_cast<uint64_t>(std::min<double>(knotenzahl, jeknoten));
        if (herkunft->zahl < kosten) {
            *preis = kosten;
            return false;
        }
    }
    // Room for it by that estimate; what it then takes stays within what is free (when that
    // is too little: again later).
    const size_t voll = grenze;
    if (herkunft != nullptr) {
        const bool platz = raum(herkunft, fest + static_cast<size_t>(6 * paare), gewaltsam, true);
        grenze = platz ? std::min(grenze, vorrat - gehalten()) : 0;
        if (fest >= grenze) {
            *preis = herkunft->zahl + schwelle;
            return false;
        }
    }
    // The spheres that are not bounded first.
    std::sort(ueberall.begin(), ueberall.end(), [this](uint32_t x, uint32_t y) {
        bool ox = teilbaeume[x].eigen != ENDLICH, oy = teilbaeume[y].eigen != ENDLICH;
        return ox != oy ? ox : x < y;
    });
    const size_t hoechstens = (grenze - fest) / sizeof(uint32_t);
    for (;; stufe--) {
        if (baueraster(this, f, kegel, ueberall, stufe, hoechstens, grenze, bau) && f->bytes <= grenze) break;
        gibfrei(f);
        if (stufe == 0) {
            if (grenze < voll) *preis = herkunft->zahl + schwelle;
            return false;
        }
    }
    // What the sphere test computes from the origin alone, as it computes it.
    for (uint32_t i = 0; i < knotenzahl; i++) {
        vector L = kugeln[i].mitte - S;
        f->werte[i] = blick::vorab{L, dot(L, L) - kugeln[i].radius * kugeln[i].radius};
    }
    f->belegt = true;
    bauten++;
    f->stufe = stufe;
    return true;
}

unsigned suchdaten::zellenvon(const blick& f, vector D, const blick::zelle** aus) const {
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
    unsigned n = 0;
    for (uint32_t stufen = f.stufen; stufen != 0; stufen &= stufen - 1) {
        unsigned s = static_cast<unsigned>(__builtin_ctz(stufen));
        uint32_t nr = zellnummer(s, fl, iu >> (f.stufe - s), iv >> (f.stufe - s));
        for (uint32_t platz = streuung(nr, f.plaetze);; platz = platz + 1 < f.plaetze ? platz + 1 : 0) {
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


namespace {

// The walk's sphere test for the finite node spheres liste[0..n) of a view: marks those met
// and answers the number of their objects. Without a branch on the answer, which is as often
// yes as no.
uint64_t listentreffer(suchdaten* b, const suchdaten::blick& f, const uint32_t* liste, uint32_t n,
                       vector S, vector D, float a, uint32_t stempel) {
    uint64_t getroffen = 0;
    auto merke = [&](uint32_t i, bool ja) {
        uint32_t m = 0u - static_cast<uint32_t>(ja);
        b->marke[i] = (b->marke[i] & ~m) | (stempel & m);
        getroffen += b->knotenobjekte[i] & m;
    };
    uint32_t j = 0;
#if defined(__SSE2__)
    // Four at a time, each figure rounded as kugeltreffer rounds it; a node's four floats are
    // loaded at once from its vorab.
    static_assert(sizeof(vector) == 3 * sizeof(float) && offsetof(vector, x) == 0 &&
                      offsetof(vector, y) == sizeof(float) && offsetof(vector, z) == 2 * sizeof(float) &&
                      sizeof(suchdaten::blick::vorab) == 4 * sizeof(float) &&
                      offsetof(suchdaten::blick::vorab, l) == 0 &&
                      offsetof(suchdaten::blick::vorab, c) == 3 * sizeof(float),
                  "vorab: l.x, l.y, l.z and c, four floats in a row");
    const __m128 dx = _mm_set1_ps(D.x), dy = _mm_set1_ps(D.y), dz = _mm_set1_ps(D.z);
    const __m128d ad = _mm_set1_pd(static_cast<double>(a)), vier = _mm_set1_pd(4.0);
    const __m128d hoch = _mm_set1_pd(-0.99999999999e-8), tief = _mm_set1_pd(-1.00000000001e-8);
    for (; j + 4 <= n; j += 4) {
        const uint32_t* k = liste + j;
        __m128 x = _mm_loadu_ps(&f.werte[k[0]].l.x), y = _mm_loadu_ps(&f.werte[k[1]].l.x);
        __m128 z = _mm_loadu_ps(&f.werte[k[2]].l.x), c = _mm_loadu_ps(&f.werte[k[3]].l.x);
        _MM_TRANSPOSE4_PS(x, y, z, c);
        __m128 p = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, dx), _mm_mul_ps(y, dy)), _mm_mul_ps(z, dz));
        __m128 bb = _mm_mul_ps(_mm_set1_ps(2.0f), p);
        __m128d b0 = _mm_cvtps_pd(bb), b1 = _mm_cvtps_pd(_mm_movehl_ps(bb, bb));
        __m128d c0 = _mm_cvtps_pd(c), c1 = _mm_cvtps_pd(_mm_movehl_ps(c, c));
        __m128d d0 = _mm_sub_pd(_mm_mul_pd(b0, b0), _mm_mul_pd(_mm_mul_pd(vier, c0), ad));
        __m128d d1 = _mm_sub_pd(_mm_mul_pd(b1, b1), _mm_mul_pd(_mm_mul_pd(vier, c1), ad));
        unsigned ja = static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(d0, hoch)) |
                                            _mm_movemask_pd(_mm_cmpgt_pd(d1, hoch)) << 2);
        // Near the threshold (or not a number) the test itself decides.
        unsigned knapp = static_cast<unsigned>(_mm_movemask_pd(_mm_cmpnlt_pd(d0, tief)) |
                                               _mm_movemask_pd(_mm_cmpnlt_pd(d1, tief)) << 2) & ~ja;
        for (; knapp != 0; knapp &= knapp - 1) {
            unsigned q = static_cast<unsigned>(__builtin_ctz(knapp));
            if (b->baumknoten[k[q]]->hit_object(S, D)) ja |= 1u << q;
        }
        merke(k[0], ja & 1);
        merke(k[1], ja >> 1 & 1);
        merke(k[2], ja >> 2 & 1);
        merke(k[3], ja >> 3 & 1);
    }
#endif
    for (; j < n; j++) {
        const suchdaten::blick::vorab& w = f.werte[liste[j]];
        merke(liste[j], kugeltreffer(w.l, w.c, b->baumknoten[liste[j]], S, D, a));
    }
    return getroffen;
}

}  // namespace

// From an origin that the index keeps a view of, only the nodes listed for D's direction can
// be met; from any other, the subtree boxes (grown by r's margins) leave out the nodes that
// cannot.
uint64_t linientreffer(suchdaten* b, const strahl& r, const suchdaten::blick* f, vector S, vector D, float a) {
    const uint32_t stempel = b->stempel;
    uint64_t getroffen = 0;
    auto teste = [&](uint32_t i) __attribute__((always_inline)) {
        if (knotentreffer(b, i, S, D, a)) {
            b->marke[i] = stempel;
            getroffen += b->knotenobjekte[i];
        }
    };
    if (f != nullptr) {
        for (uint32_t j = 0; j < f->offenzahl; j++) teste(f->knoten[j]);
        getroffen += listentreffer(b, *f, f->knoten + f->offenzahl, f->immerzahl - f->offenzahl, S,
                                  D, a, stempel);
        const suchdaten::blick::zelle* zellen[suchdaten::MAXSTUFE + 1];
        unsigned n = f->zellzahl > 0 ? b->zellenvon(*f, D, zellen) : 0;
        for (unsigned k = 0; k < n; k++) {
            const suchdaten::blick::zelle* z = zellen[k];
            const uint32_t* liste = f->knoten + z->anfang;
            getroffen += z->summe;
            for (uint32_t j = 0; j < z->sicher; j++) b->marke[liste[j]] = stempel;
            getroffen += listentreffer(b, *f, liste + z->sicher, z->zahl - z->sicher, S, D, a, stempel);
        }
        return getroffen;
    }
    float te;
    for (uint32_t i = 0; i < b->knotenzahl;) {
        const suchdaten::teilbaum& k = b->teilbaeume[i];
        // A leaf's own sphere test costs no more than its box test.
        bool blatt = k.nach == i + 1 && k.eigen == suchdaten::ENDLICH;
        if (k.inhalt == suchdaten::LEER ||
            (!blatt && k.inhalt == suchdaten::ENDLICH &&
             !einzelbox(r, k.box, k.box + 3, 1, r.knotenpa + r.z.q1 * k.r.kehrr,
                        &te, false))) {
            i = k.nach;
            continue;
        }
        teste(i);
        i++;
    }
    return getroffen;
}

bool suchbaum::zaehle(ray* strahler, vector S, vector D) {
    suchdaten* b = innen;
    if (!nimmt(S, D)) return false;
    const float a = dot(D, D);
    const strahl r = bereite(b, S, D, a);
    const bool mitblick = a >= suchdaten::BLICKMASS;
    const suchdaten::ort* herkunft = b->ortvon(S, mitblick);
    const suchdaten::blick* f = mitblick && herkunft != nullptr ? herkunft->fertigerblick : nullptr;
    buchen(strahler, *b, linientreffer(b, r, f, S, D, a));
    return true;
}

void buchen(ray* r, const suchdaten& b, uint64_t getroffen) {
    // The walk visits every node, and saves the objects of those whose sphere it misses.
    r->mehr += b.knotenzahl;
    r->gespart += static_cast<uint32_t>(b.objektzahl - getroffen);
}