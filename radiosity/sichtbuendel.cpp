#include "radiosity/sichtbuendel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/tree.h"
#include "render/ray.h"
#include "render/suche.h"

bool sichtbuendel::kasten(const vector* ecken, unsigned n, float lo[3], float hi[3]) {
    if (n == 0) return false;
    float a[3] = {ecken[0].x, ecken[0].y, ecken[0].z}, b[3] = {a[0], a[1], a[2]};
    for (unsigned i = 1; i < n; i++) {
        const float e[3] = {ecken[i].x, ecken[i].y, ecken[i].z};
        for (int k = 0; k < 3; k++) {
            a[k] = std::min(a[k], e[k]);
            b[k] = std::max(b[k], e[k]);
        }
    }
    // The receiver is met a rounding away from the points aimed at.
    float m = 0;
    for (int k = 0; k < 3; k++) m = std::max({m, std::fabs(a[k]), std::fabs(b[k])});
    const float rand = 1e-4f * (1 + m);
    for (int k = 0; k < 3; k++) {
        lo[k] = a[k] - rand;
        hi[k] = b[k] + rand;
    }
    return lo[0] <= hi[0] && lo[1] <= hi[1] && lo[2] <= hi[2];
}

bool sichtbuendel::fasse(obj* o, vector p, const float a[3], const float b[3]) {
    ziel = nullptr;
    if (ptree == nullptr || psuche == nullptr || !psuche->von(ptree)) return false;
    std::memcpy(lo, a, sizeof lo);
    std::memcpy(hi, b, sizeof hi);
    if (!psuche->buendel(p, lo, hi, o, andere, HOECHSTENS, &anzahl, &knoten)) return false;
    ziel = o;
    std::memcpy(ort, &p, sizeof ort);
    // The counts are read only with the statistics on; without them the pass is spared.
    fest = false;
    if (suchstatistik) zaehlungfest(p);
    return true;
}

namespace {

void sammleknoten(const tree* t, std::vector<const tree*>* v) {
    if (t == nullptr) return;
    v->push_back(t);
    for (const tree* k : t->kinder) sammleknoten(k, v);
}

double groesste(const double* v) { return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])}); }

}  // namespace

// The walk's sphere test (tree::hit_object) meets a line whose squared distance from the centre
// is below r^2 by more than its threshold, 1e-8 on 4 |D|^2 (r^2 - dist^2), and the rounding of
// its float coefficients, and misses one beyond r^2 by as much. Lines through p whose direction
// lies within alpha of the axis pass the centre, seen at beta from the axis, at angles between
// beta - alpha and beta + alpha (and their supplements, the lines running both ways).
void sichtbuendel::zaehlungfest(vector p) {
    fest = false;
    if (knotenwurzel != ptree || knotenstand != baumbauten) {
        knotenliste.clear();
        sammleknoten(ptree, &knotenliste);
        knotenwurzel = ptree;
        knotenstand = baumbauten;
    }
    const double s[3] = {p.x, p.y, p.z};
    double a[3], rr = 0, L = 0;
    for (int k = 0; k < 3; k++) {
        const double h = (double(hi[k]) - lo[k]) / 2;
        a[k] = (double(lo[k]) + h) - s[k];
        rr += h * h;
        L += a[k] * a[k];
    }
    L = std::sqrt(L);
    const double rho = std::sqrt(rr);
    if (!(L > 1.01 * rho + 1e-6)) return;
    const double alpha = std::asin(rho / L) + 1e-5;
    const double PI = 3.14159265358979323846;
    uint32_t mehr = 0, gespart = 0;
    for (const tree* t : knotenliste) {
        mehr++;
        if (t->anzahl == 0) continue;  // adds nothing either way
        const double c[3] = {t->mitte.x, t->mitte.y, t->mitte.z};
        const double r = t->radius;
        const double q[3] = {c[0] - s[0], c[1] - s[1], c[2] - s[2]};
        const double qq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2], ql = std::sqrt(qq);
        if (!(std::isfinite(qq) && std::isfinite(r))) return;
        // The rounding of L = centre - p, and of the coefficients.
        const double fehler = 1e-6 * (groesste(c) + groesste(s) + 1);
        const double rand = 1e-4 * (qq + r * r + 1);
        double naechst = 0, fernst = ql;  // the lines' least and greatest distance from the centre
        if (ql > fehler) {
            const double k = std::max(-1.0, std::min(1.0, (q[0] * a[0] + q[1] * a[1] + q[2] * a[2]) / (ql * L)));
            const double beta = std::min(std::acos(k), PI - std::acos(k));
            naechst = beta > alpha ? ql * std::sin(beta - alpha) : 0;
            fernst = beta + alpha < PI / 2 ? ql * std::sin(beta + alpha) : ql;
        }
        naechst = std::max(0.0, naechst - fehler);
        fernst += fehler;
        if (4 * (r * r - fernst * fernst) > 2e-8 + rand) continue;  // met by every line
        if (4 * (naechst * naechst - r * r) > 2e-8 + rand) {
            gespart += t->anzahl;  // missed by every line
            continue;
        }
        return;
    }
    festmehr = mehr;
    festgespart = gespart;
    for (int k = 0; k < 3; k++) achse[k] = a[k] / L;
    grenze = std::cos(alpha - 5e-6);
    fest = true;
}

bool sichtbuendel::imkegel(vector d) const {
    const double dd = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    return d.x * achse[0] + d.y * achse[1] + d.z * achse[2] >= grenze * dd;
}

bool sichtbuendel::entscheide(vector p, vector d, vector* P, vector* N, bool* ja) const {
    if (ziel == nullptr || std::memcmp(ort, &p, sizeof ort) != 0 || !suchbaum::nimmt(p, d))
        return false;
    // The walk tests the objects of a node only when the line meets the node's sphere.
    vector Q, M;
    bool trifft = suchbaum::knotenlinie(knoten, p, d) && pray.hit(ziel, p, d, &Q, &M);
    if (trifft) {
        // The others were asked about hits before the box only; and distances counted as 0 tie,
        // the order of the walk deciding.
        if (!(Q.x >= lo[0] && Q.x <= hi[0] && Q.y >= lo[1] && Q.y <= hi[1] && Q.z >= lo[2] &&
              Q.z <= hi[2]))
            return false;
        const float bd = distanz(Q, p);
        if (!(bd > 0.01f)) return false;
        for (unsigned i = 0; i < anzahl && trifft; i++) {
            vector Q2, M2;
            if (!suchbaum::streckentrifft(p, Q, andere[i].box) ||
                !pray.hit(andere[i].o, p, d, &Q2, &M2))
                continue;
            // A hit strictly nearer than ziel's, where the walk tests it, puts another object
            // first, whatever else the line meets; anything else is for the search to weigh.
            const tree* t = andere[i].knoten;
            if (t == nullptr || !(distanz(Q2, p) < bd) || !suchbaum::knotenlinie(t, p, d))
                return false;
            trifft = false;
        }
        if (trifft) {
            *P = Q;
            *N = M;
        }
    }
    if (suchstatistik) {
        if (fest && imkegel(d)) {
            pray.gespart += festgespart;
            pray.mehr += festmehr;
        } else {
            pray.suchzaehlen(p, d);
        }
    }
    *ja = trifft;
    return true;
}
