// The split of the index's object hierarchy against the straightforward one, which measures
// every list where it splits it and costs every cut between the twelve bins: random lists of
// boxes, lists with zeros of both signs among their corners and centres, centres all alike,
// and lists that the median split takes over. Every node must come out the same to
// the bit, and the parts in the same order.
#include "render/suche_teilung.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/suche_hilfe.h"

namespace {

void vereinige(suchdaten::knoten* k, const bauteil* t, uint32_t n) {
    for (int a = 0; a < 3; a++) {
        k->box[a] = t[0].lo[a];
        k->box[3 + a] = t[0].hi[a];
    }
    k->r = suchdaten::rand{0};
    for (uint32_t i = 0; i < n; i++) {
        for (int a = 0; a < 3; a++) {
            k->box[a] = std::min(k->box[a], t[i].lo[a]);
            k->box[3 + a] = std::max(k->box[3 + a], t[i].hi[a]);
        }
        groesser(&k->r, t[i].r);
    }
}

void referenz(suchdaten::knoten* knoten, uint32_t k, bauteil* t, uint32_t erster, uint32_t n,
           uint32_t* frei, unsigned tiefe) {
    suchdaten::knoten* kn = &knoten[k];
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
        if (n <= 4) return;  // all centres alike: halve the list as it is
    }
    uint32_t links = n / 2;
    bool geteilt = false;  // by the surface heuristic; else at the median
    if (weite > 0 && tiefe < suchdaten::TIEFE) {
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
            geteilt = true;
        }
    }
    if (!geteilt && weite > 0) {
        std::nth_element(t + erster, t + erster + links, t + erster + n,
                         [&](const bauteil& x, const bauteil& y) {
                             return x.mitte(achse) < y.mitte(achse);
                         });
    }
    uint32_t kind = *frei;
    *frei += 2;
    kn->erster = kind;
    kn->anzahl = 0;
    referenz(knoten, kind, t, erster, links, frei, tiefe + 1);
    referenz(knoten, kind + 1, t, erster + links, n - links, frei, tiefe + 1);
}

struct Ergebnis {
    std::vector<suchdaten::knoten> knoten;
    std::vector<uint32_t> reihe;
};

void vergleiche(std::vector<bauteil> t) {
    uint32_t n = static_cast<uint32_t>(t.size());
    std::vector<bauteil> u = t;
    size_t platz = n > 0 ? 2 * size_t(n) - 1 : 1;
    std::vector<suchdaten::knoten> ref(platz), neu(platz);
    uint32_t frei = 1;
    if (n > 0) referenz(ref.data(), 0, t.data(), 0, n, &frei, 0);
    ASSERT_EQ(teilen(neu.data(), u.data(), n), frei);
    for (uint32_t i = 0; i < frei; i++) {
        SCOPED_TRACE("node " + std::to_string(i));
        ASSERT_EQ(std::memcmp(&ref[i], &neu[i], sizeof ref[i]), 0);
    }
    for (uint32_t i = 0; i < n; i++) ASSERT_EQ(t[i].nr, u[i].nr) << "place " << i;
}

using suchhilfe::Zufall;

bauteil teil(float x, float y, float z, float wx, float wy, float wz, float kehrr, uint32_t nr) {
    return bauteil{{x, y, z}, {x + wx, y + wy, z + wz}, suchdaten::rand{kehrr}, nr};
}

}  // namespace

TEST(Teilung, RandomListsAsTheStraightforwardSplit) {
    for (unsigned seed = 0; seed < 400; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Zufall r(seed);
        uint32_t n = seed < 100 ? r.zahl() % 12 : r.zahl() % 3000;
        // A raster of halves makes equal centres and corners at 0 common.
        float schritt = seed % 3 == 0 ? 0.5f : 0;
        std::vector<bauteil> t;
        for (uint32_t i = 0; i < n; i++) {
            float p[3], w[3];
            for (int a = 0; a < 3; a++) {
                p[a] = r.gleich(-20, 20);
                w[a] = r.gleich(0, seed % 2 ? 0.5f : 6);
                if (schritt > 0) {
                    p[a] = std::round(p[a] / schritt) * schritt;
                    w[a] = std::round(w[a] / schritt) * schritt;
                }
            }
            t.push_back(teil(p[0], p[1], p[2], w[0], w[1], w[2], r.gleich(0, 1) < 0.3f ? r.gleich(0, 10) : 0, i));
        }
        vergleiche(t);
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(Teilung, ZerosOfBothSignsAsTheStraightforwardSplit) {
    // Corners and centres at 0 and -0: the least and greatest of a list keep the sign of the
    // first of them in the list's order.
    for (unsigned seed = 0; seed < 200; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Zufall r(seed);
        std::vector<bauteil> t;
        uint32_t n = 2 + r.zahl() % 200;
        for (uint32_t i = 0; i < n; i++) {
            float v[6];
            for (float& x : v) {
                unsigned k = r.zahl() % 4;
                x = k == 0 ? 0.0f : k == 1 ? -0.0f : std::round(r.gleich(-4, 4));
            }
            for (int a = 0; a < 3; a++)
                if (v[a] > v[3 + a]) std::swap(v[a], v[3 + a]);
            t.push_back(bauteil{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, suchdaten::rand{0}, i});
        }
        vergleiche(t);
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(Teilung, CentresAlikeAndMedianSplitsAsTheStraightforwardSplit) {
    std::vector<bauteil> gleich;  // more than four alike, halved as they are
    for (uint32_t i = 0; i < 37; i++) gleich.push_back(teil(1, 2, 3, 1, 1, 1, 0, i));
    vergleiche(gleich);
    // Boxes so tall that every cut costs infinitely much: split at the median, as lists deeper
    // than the surface heuristic goes are.
    std::vector<bauteil> hoch;
    Zufall r(7);
    for (uint32_t i = 0; i < 300; i++)
        hoch.push_back(bauteil{{r.gleich(-5, 5), -3e38f, 0}, {r.gleich(5, 6), 3e38f, 1}, suchdaten::rand{0}, i});
    vergleiche(hoch);
}
