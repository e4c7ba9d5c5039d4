// The guards of the clipped cylinders and double cones (Margins, 12 and 14, in suche_knoten.h):
// their boxes hold the hits of most rays, but a ray nearly along a cylinder's axis, steeper than
// a double cone's slope, or from inside the solid must test the object whatever its box. The guards are kept in small groups with bounds on their axes' directions and their
// apexes, so that a ray passes a group none of whose guards stops it with one test, and the
// per-ray cost follows the guards near its direction and origin, not all of them.
#ifndef QUOLVE_RENDER_SUCHE_WACHE_H
#define QUOLVE_RENDER_SUCHE_WACHE_H

#include <cstddef>
#include <cstdint>

#include "geometry/vect.h"
#include "render/suche_daten.h"

// The line of a as a cell of directions: the face of the cube it meets on the side of its
// largest part, and a square of n x n on that face, near squares near in their order.
uint64_t richtungszelle(vector a, unsigned n);

class wachen {
public:
    // One guard: a clipped cylinder (f 0, squared radius rq) or double cone (f = 1 + its squared
    // slope) of unit axis achse and apex (a cylinder's base point) spitze.
    struct wache {
        suchdaten::eintrag e;
        vector achse;
        vector spitze;
        float f;
        float rq;
    };

    wachen() = default;
    wachen(const wachen&) = delete;
    wachen& operator=(const wachen&) = delete;
    ~wachen();

    // Takes the guards of the objects (each a clipped cylinder or double cone) and groups them.
    void baue(const suchdaten::eintrag* e, uint32_t zahl);
    uint32_t zahl() const { return anzahl; }
    const wache& glied(uint32_t i) const { return glieder[i]; }
    size_t bytes() const;

    // Whether the guard w stops the ray S + tD (dd: |D|^2 in double).
    static bool haelt(const wache& w, vector S, vector D, double dd) {
        if (w.f == 0) {
            // a = |D|^2 - (D.axis)^2 below WACHE + 1e-5 |D|^2, in float with room for its
            // rounding
            const float grenze = static_cast<float>(dd - (suchdaten::WACHE + 2e-5 * dd));
            const float p = D.x * w.achse.x + D.y * w.achse.y + D.z * w.achse.z;
            if (p * p > grenze) return true;
            // The origin in the cylinder, as the test's c may see it: |L|^2 - (L.axis)^2 at most
            // r^2 (1 + 1e-5) + 5e-6 |L|^2, L as the test forms it.
            const vector L = w.spitze - S;
            const float s = L.x * w.achse.x + L.y * w.achse.y + L.z * w.achse.z,
                        ll = L.x * L.x + L.y * L.y + L.z * L.z;
            return ll - s * s <= w.rq * 1.00001f + 5e-6f * ll;
        }
        const float d = static_cast<float>(dd);
        const float rest = d - static_cast<float>(suchdaten::WACHE);
        // a = |D|^2 - f (D.axis)^2 below WACHE + 1e-5 f |D|^2, with room for its rounding
        const float p = D.x * w.achse.x + D.y * w.achse.y + D.z * w.achse.z;
        if (w.f * (p * p) + 2e-5f * w.f * d > rest) return true;
        // The origin in the solid, as the test's c may see it: |L|^2 - f (L.axis)^2 at most
        // 1e-5 f |L|^2, L as the test forms it.
        const vector L = w.spitze - S;
        const float s = L.x * w.achse.x + L.y * w.achse.y + L.z * w.achse.z,
                    ll = L.x * L.x + L.y * L.y + L.z * L.z;
        return ll - w.f * (s * s) <= 1e-5f * w.f * ll;
    }

    // Calls pruefe(e) for every guard that stops the ray S + tD, until halt is set. An origin
    // that comes again (the eye, a lamp) keeps which nodes' cones may hold it.
    template <class F>
    void fuer(vector S, vector D, F&& pruefe, const bool& halt) {
        if (anzahl == 0) return;
        const double dd = static_cast<double>(D.x) * D.x + static_cast<double>(D.y) * D.y +
                          static_cast<double>(D.z) * D.z;
        strahlwinkel s = winkel(S, D, dd);
        s.innen = innenvon(S);
        for (const baum& t : baeume) {
            uint32_t stapel[STAPEL];
            uint32_t n = 0;
            for (uint32_t k = t.spitze; k < t.ende; k++) stapel[n++] = k;
            while (n > 0 && !halt) {
                const knoten& k = knoten_[stapel[--n]];
                if (!offen(k, s)) continue;
                if (k.kinder_ende > k.kinder) {
                    for (uint32_t c = k.kinder_ende; c > k.kinder;) stapel[n++] = --c;
                    continue;
                }
                for (uint32_t i = k.erste; i < k.ende && !halt; i++)
                    if (haelt(glieder[i], S, D, dd)) pruefe(glieder[i].e);
            }
        }
    }

private:
    static constexpr uint32_t GRUPPE = 4;  // children a node
    static constexpr uint32_t STAPEL = GRUPPE * 17;
    // A node over a run of guards of one kind: the line of their axes lies within angle alpha
    // of the unit direction c; a ray whose line lies further than kos[i] (as a cosine) from c
    // is stopped by none of them, for |D|^2 at least 1 (i 0) or 1e-2 (i 1). The cones' apexes
    // lie within rho of a (|a| betrag); their f at most fmax; the lines from an apex within
    // angle beta of its axis make its solid, and alpha + beta is given as cosab, sinab
    // (cosab < 0: every origin may lie in one). An origin that a cylinder's guard stops lies
    // within rho + zuwachs |a - S| of the line through a along its axis (beta 0). All in
    // double, with room for the guards' float rounding.
    struct knoten {
        double c[3];
        double kos[2];
        double cosa, sina;  // cosa < 0: no bound on the axes
        double fmax;        // 0: cylinders
        double a[3];
        double rho, betrag, zuwachs;
        double cosab, sinab;
        uint32_t erste, ende;          // guards
        uint32_t kinder, kinder_ende;  // nodes; none for a leaf
    };
    // The nodes of one kind: the top level from spitze to ende.
    struct baum {
        uint32_t spitze, ende;
    };
    // What a ray brings to the node tests.
    struct strahlwinkel {
        double s[3];
        double sbetrag;     // |S|
        double d[3];        // D / |D|
        int klasse;         // 0: |D|^2 >= 1, 1: >= 1e-2, 2: below, 3: not finite or 0
        double zylcos, zylsin;  // class 2: the widest angle to an axis at which a cylinder's guard stops it
        double rest;            // (1 - WACHE / |D|^2), for the cones' angle
        const uint64_t* innen;  // per node, whether S may lie in a solid of it; null: not known
    };
    strahlwinkel winkel(vector S, vector D, double dd) const;
    bool offen(const knoten& k, const strahlwinkel& s) const;
    bool ursprungoffen(const knoten& k, const strahlwinkel& s) const;
    const uint64_t* innenvon(vector S);
    void begrenze(knoten* k) const;
    uint32_t baueart(uint32_t erste, uint32_t ende);

    wache* glieder = nullptr;
    uint32_t anzahl = 0;
    knoten* knoten_ = nullptr;
    uint32_t knotenzahl = 0;
    baum baeume[2] = {{0, 0}, {0, 0}};
    // The origins kept: the answers of ursprungoffen for every node, a bit each.
    static constexpr unsigned ORTE = 4;
    struct ort {
        vector S;
        bool da = false;
        uint64_t zuletzt = 0;
        uint64_t* bits = nullptr;
    };
    ort orte[ORTE];
    uint64_t uhr = 0;
    // The last origins not kept: one that comes again among them is kept.
    vector gesehen[ORTE];
    unsigned gesehenzahl = 0, gesehenplatz = 0;
};

#endif
