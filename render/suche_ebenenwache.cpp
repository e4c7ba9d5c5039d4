#include "render/suche_ebenenwache.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "render/suche_wache.h"

namespace {

// The widest angle between the lines of the normals of one bundle.
const double BUENDEL = 1e-3;
// Room for the rounding of the angles in double, far beyond it.
const double RAUM = 1e-7;

// The angle between the lines of the unit vectors a and b, accurate near 0.
double linienwinkel(const double* a, const double* b) {
    const double x[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double s = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    return std::atan2(s, std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]));
}

}  // namespace

void ebenenwache::baue(const uint32_t* glied, const vector* normalen, uint32_t zahl) {
    knoten_.clear();
    glieder.clear();
    wurzel = buendelzahl = 0;
    // The usable normals, unit in double, in the order of their directions' cells.
    struct ebene {
        uint64_t zelle;
        uint32_t glied;
        double n[3];
    };
    std::vector<ebene> e;
    for (uint32_t i = 0; i < zahl; i++) {
        const vector v = normalen[i];
        const double l = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        if (!(l > 0) || !(l < HUGE_VAL)) continue;
        e.push_back(ebene{richtungszelle(v, 1024), glied[i], {v.x / l, v.y / l, v.z / l}});
    }
    std::sort(e.begin(), e.end(), [](const ebene& a, const ebene& b) {
        return std::tie(a.zelle, a.glied) < std::tie(b.zelle, b.glied);
    });
    // Bundles: from each normal not yet taken, the following ones within BUENDEL of its line.
    for (size_t i = 0; i < e.size();) {
        knoten k;
        std::copy(e[i].n, e[i].n + 3, k.c);
        k.alpha = 0;
        k.erste = static_cast<uint32_t>(glieder.size());
        k.kinder = k.kinder_ende = 0;
        size_t j = i;
        for (; j < e.size(); j++) {
            const double w = linienwinkel(k.c, e[j].n);
            if (w > BUENDEL) break;
            k.alpha = std::max(k.alpha, w);
            glieder.push_back(e[j].glied);
        }
        i = j;
        // Each member once.
        std::sort(glieder.begin() + k.erste, glieder.end());
        glieder.erase(std::unique(glieder.begin() + k.erste, glieder.end()), glieder.end());
        k.ende = static_cast<uint32_t>(glieder.size());
        k.alpha += RAUM;
        begrenze(&k);
        knoten_.push_back(k);
    }
    buendelzahl = static_cast<uint32_t>(knoten_.size());
    if (knoten_.empty()) return;
    // Levels of GRUPPE nodes each up to one root.
    uint32_t unten = 0, oben = buendelzahl;
    while (oben - unten > 1) {
        for (uint32_t i = unten; i < oben; i += GRUPPE) {
            knoten k;
            k.kinder = i;
            k.kinder_ende = std::min(oben, i + GRUPPE);
            k.erste = k.ende = 0;
            // The children's mean direction, each turned to the side of the first.
            double c[3] = {0, 0, 0};
            const double* c0 = knoten_[i].c;
            for (uint32_t j = k.kinder; j < k.kinder_ende; j++) {
                const double* cj = knoten_[j].c;
                const double s = cj[0] * c0[0] + cj[1] * c0[1] + cj[2] * c0[2] < 0 ? -1 : 1;
                for (int a = 0; a < 3; a++) c[a] += s * cj[a];
            }
            const double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            for (int a = 0; a < 3; a++) k.c[a] = l > 0 ? c[a] / l : c0[a];
            k.alpha = 0;
            for (uint32_t j = k.kinder; j < k.kinder_ende; j++)
                k.alpha = std::max(k.alpha, linienwinkel(k.c, knoten_[j].c) + knoten_[j].alpha);
            k.alpha += RAUM;
            begrenze(&k);
            knoten_.push_back(k);
        }
        unten = oben;
        oben = static_cast<uint32_t>(knoten_.size());
    }
    wurzel = unten;
}

void ebenenwache::begrenze(knoten* k) const {
    const double w = k->alpha + std::asin(FLACH) + RAUM;
    k->grenze = w < M_PI / 2 ? std::sin(w) : 2;
}
