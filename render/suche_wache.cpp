#include "render/suche_wache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "geometry/cone.h"
#include "geometry/obj.h"

namespace {

// Room for the rounding of the guards' float tests, far beyond it: an angle added to every
// group's spread, and a term in the squared cosines of the cones' angles.
const double WINKELRAUM = 1e-3;
const double KOSRAUM = 3e-5;

double winkelvon(double kos) { return std::acos(std::min(1.0, std::max(0.0, kos))); }

// Cosine of the sum of two angles given by cosine and sine (both within a quarter turn); not
// above 0 when the sum is a quarter turn or more.
double kossumme(double ka, double sa, double kb, double sb) { return ka * kb - sa * sb; }

// Interleaves the low ten bits of x, y and z.
uint64_t morton(uint32_t x, uint32_t y, uint32_t z) {
    uint64_t c = 0;
    for (int b = 0; b < 10; b++)
        c |= static_cast<uint64_t>((x >> b) & 1) << (3 * b) | static_cast<uint64_t>((y >> b) & 1) << (3 * b + 1) |
             static_cast<uint64_t>((z >> b) & 1) << (3 * b + 2);
    return c;
}

}  // namespace

uint64_t richtungszelle(vector a, unsigned n) {
    const double v[3] = {a.x, a.y, a.z};
    int k = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(v[i]) > std::fabs(v[k])) k = i;
    const double m = v[k] != 0 ? v[k] : 1;
    auto teil = [&](int i) {
        double t = (v[i] / m + 1) / 2;
        if (!(t >= 0)) t = 0;
        return std::min<uint64_t>(n - 1, static_cast<uint64_t>(t * n));
    };
    uint64_t u = teil((k + 1) % 3), w = teil((k + 2) % 3), z = 0;
    for (int b = 0; b < 16; b++) z |= ((u >> b) & 1) << (2 * b) | ((w >> b) & 1) << (2 * b + 1);
    return static_cast<uint64_t>(k) << 32 | z;
}

wachen::~wachen() {
    delete[] glieder;
    delete[] knoten_;
    for (ort& o : orte) delete[] o.bits;
}

size_t wachen::bytes() const {
    return sizeof(wache) * anzahl + sizeof(knoten) * knotenzahl + ORTE * sizeof(uint64_t) * ((knotenzahl + 63) / 64);
}

void wachen::baue(const suchdaten::eintrag* e, uint32_t zahl) {
    delete[] glieder;
    delete[] knoten_;
    for (ort& o : orte) {
        delete[] o.bits;
        o = ort{};
    }
    gesehenzahl = gesehenplatz = 0;
    glieder = nullptr;
    knoten_ = nullptr;
    anzahl = knotenzahl = 0;
    baeume[0] = baeume[1] = baum{0, 0};
    if (zahl == 0) return;
    glieder = new (std::nothrow) wache[zahl];
    // Each level has at most a GRUPPE-th of the nodes of the one below, plus one.
    knoten_ = new (std::nothrow) knoten[2 * (zahl / (GRUPPE - 1) + 10)];
    allocerror(glieder);
    allocerror(knoten_);
    // Cylinders apart from cones; near directions together, and among them near places.
    float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (uint32_t i = 0; i < zahl; i++) {
        const cone* z = static_cast<const cone*>(e[i].o->geometrie);
        wache& w = glieder[i];
        w.e = e[i];
        w.achse = z->achse;
        w.spitze = z->punkta;
        w.f = z->kegel != 0 ? static_cast<float>(1 + double(z->rquadrat) / double(z->lquadrat)) : 0;
        w.rq = z->kegel != 0 ? 0 : z->rquadrat;
        const float p[3] = {w.spitze.x, w.spitze.y, w.spitze.z};
        for (int k = 0; k < 3; k++)
            if (std::isfinite(p[k])) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
    }
    std::vector<std::pair<uint64_t, uint32_t>> folge(zahl);
    uint32_t zylinder = 0;
    for (uint32_t i = 0; i < zahl; i++) {
        const wache& w = glieder[i];
        // Both kinds stop rays from inside them: near places together within a direction.
        const float p[3] = {w.spitze.x, w.spitze.y, w.spitze.z};
        uint32_t q[3];
        for (int k = 0; k < 3; k++) {
            double t = hi[k] > lo[k] ? (double(p[k]) - lo[k]) / (double(hi[k]) - lo[k]) : 0;
            if (!(t >= 0)) t = 0;
            q[k] = static_cast<uint32_t>(std::min(1023.0, t * 1024));
        }
        // The kind in the top bit, the direction's face in the next two, its square (six bits)
        // above the place's thirty.
        const uint64_t r = richtungszelle(w.achse, 8);
        uint64_t schluessel = (r >> 32) << 61 | (r & 63) << 30 | morton(q[0], q[1], q[2]);
        if (w.f == 0)
            zylinder++;
        else
            schluessel |= 1ull << 63;
        folge[i] = {schluessel, i};
    }
    std::sort(folge.begin(), folge.end());
    std::vector<wache> sortiert(zahl);
    for (uint32_t i = 0; i < zahl; i++) sortiert[i] = glieder[folge[i].second];
    std::copy(sortiert.begin(), sortiert.end(), glieder);
    anzahl = zahl;
    baeume[0] = baum{knotenzahl, knotenzahl};
    baeume[0].spitze = baueart(0, zylinder);
    baeume[0].ende = knotenzahl;
    baeume[1].spitze = baueart(zylinder, zahl);
    baeume[1].ende = knotenzahl;
    for (ort& o : orte) {
        o.bits = new (std::nothrow) uint64_t[(knotenzahl + 63) / 64];
        allocerror(o.bits);
    }
}

const uint64_t* wachen::innenvon(vector S) {
    ort* alt = &orte[0];
    for (ort& o : orte) {
        if (o.da && std::memcmp(&o.S, &S, sizeof S) == 0) {
            o.zuletzt = ++uhr;
            return o.bits;
        }
        if (!o.da || o.zuletzt < alt->zuletzt) alt = &o;
    }
    bool wieder = false;
    for (unsigned i = 0; i < gesehenzahl && !wieder; i++) wieder = std::memcmp(&gesehen[i], &S, sizeof S) == 0;
    if (!wieder) {
        gesehen[gesehenplatz] = S;
        gesehenplatz = (gesehenplatz + 1) % ORTE;
        gesehenzahl = std::min(gesehenzahl + 1, ORTE);
        return nullptr;
    }
    // S again: its answers for every node.
    strahlwinkel s = winkel(S, vector(0, 0, 1), 1);
    s.innen = nullptr;
    std::fill(alt->bits, alt->bits + (knotenzahl + 63) / 64, 0);
    auto bit = [&](uint32_t k) { return (alt->bits[k / 64] >> (k % 64) & 1) != 0; };
    // Children come before their parent: a node whose children's guards can none of them hold
    // S holds it in none of its own, whatever its looser bound says.
    for (uint32_t k = 0; k < knotenzahl; k++) {
        const knoten& g = knoten_[k];
        bool offen = ursprungoffen(g, s);
        if (offen && g.kinder_ende > g.kinder) {
            offen = false;
            for (uint32_t c = g.kinder; c < g.kinder_ende && !offen; c++) offen = bit(c);
        }
        if (offen) alt->bits[k / 64] |= uint64_t(1) << (k % 64);
    }
    alt->S = S;
    alt->da = true;
    alt->zuletzt = ++uhr;
    return alt->bits;
}

// The levels over the guards from erste to ende, leaves first; the first node of the top level,
// which runs to the last node made.
uint32_t wachen::baueart(uint32_t erste, uint32_t ende) {
    uint32_t ebene = knotenzahl;
    if (erste == ende) return ebene;
    for (uint32_t i = erste; i < ende; i += GRUPPE) {
        knoten& k = knoten_[knotenzahl++];
        k.erste = i;
        k.ende = std::min(ende, i + GRUPPE);
        k.kinder = k.kinder_ende = 0;
        begrenze(&k);
    }
    while (knotenzahl - ebene > 1) {
        const uint32_t unten = ebene, oben = knotenzahl;
        ebene = knotenzahl;
        for (uint32_t i = unten; i < oben; i += GRUPPE) {
            knoten& k = knoten_[knotenzahl++];
            k.kinder = i;
            k.kinder_ende = std::min(oben, i + GRUPPE);
            k.erste = knoten_[k.kinder].erste;
            k.ende = knoten_[k.kinder_ende - 1].ende;
            begrenze(&k);
        }
    }
    return ebene;
}

// The bounds of the node's guards.
void wachen::begrenze(knoten* k) const {
    knoten& g = *k;
    const uint32_t erste = g.erste, ende = g.ende;
    // The axes' mean line, each turned to the side of the first.
    const vector a0 = glieder[erste].achse;
    double c[3] = {0, 0, 0};
    bool endlich = true;
    for (uint32_t i = erste; i < ende; i++) {
        const vector a = glieder[i].achse;
        const double s = double(a.x) * a0.x + double(a.y) * a0.y + double(a.z) * a0.z < 0 ? -1 : 1;
        c[0] += s * a.x;
        c[1] += s * a.y;
        c[2] += s * a.z;
    }
    const double cl = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (!(cl > 0) || !std::isfinite(cl)) endlich = false;
    double alpha = 0;
    for (int j = 0; j < 3; j++) g.c[j] = endlich ? c[j] / cl : 0;
    for (uint32_t i = erste; i < ende && endlich; i++) {
        const vector a = glieder[i].achse;
        const double al = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
        if (!(al > 0) || !std::isfinite(al)) {
            endlich = false;
            break;
        }
        alpha = std::max(alpha, winkelvon(std::fabs(g.c[0] * a.x + g.c[1] * a.y + g.c[2] * a.z) / al));
    }
    alpha += WINKELRAUM;
    // Without a bound (or a quarter turn wide) every ray opens the node.
    if (!endlich || alpha >= M_PI / 2) {
        g.cosa = -1;
        g.sina = 0;
    } else {
        g.cosa = std::cos(alpha);
        g.sina = std::sin(alpha);
    }
    g.fmax = 0;
    g.rho = g.betrag = g.zuwachs = 0;
    g.a[0] = g.a[1] = g.a[2] = 0;
    g.cosab = -1;
    g.sinab = 0;
    g.kos[0] = g.kos[1] = -1;
    const bool kegel = glieder[erste].f != 0;
    double blo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, bhi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double beta = 0, rmax = 0;
    bool innen = !endlich || g.cosa < 0;
    for (uint32_t i = erste; i < ende; i++) {
        const wache& w = glieder[i];
        const double f = w.f;
        if (!kegel) {
            // A cylinder: no angle of its own, its radius instead.
            if (!(w.rq >= 0) || !std::isfinite(w.rq)) innen = true;
            rmax = std::max(rmax, std::sqrt(double(w.rq)));
        } else if (!(f >= 1) || !std::isfinite(f)) {
            innen = true;
            g.fmax = HUGE_VAL;
        } else {
            g.fmax = std::max(g.fmax, f);
            const double K = 1 / f - 2 * KOSRAUM / 3;
            if (K <= 0)
                innen = true;
            else
                beta = std::max(beta, winkelvon(std::sqrt(K)));
        }
        const double p[3] = {w.spitze.x, w.spitze.y, w.spitze.z};
        for (int j = 0; j < 3; j++) {
            if (!std::isfinite(p[j])) innen = true;
            blo[j] = std::min(blo[j], p[j]);
            bhi[j] = std::max(bhi[j], p[j]);
        }
    }
    // The direction bounds for the two classes of |D|^2.
    const double dmin[2] = {1, 1e-2};
    for (int j = 0; j < 2 && g.cosa >= 0; j++) {
        const double rest = 1 - suchdaten::WACHE / dmin[j];
        double K;
        if (!kegel)
            K = 1 - (2 * KOSRAUM + 2 * suchdaten::WACHE / dmin[j]);
        else
            K = rest / g.fmax - KOSRAUM;
        if (K > 0 && K < 1) g.kos[j] = kossumme(g.cosa, g.sina, std::sqrt(K), std::sqrt(1 - K)) - 1e-9;
    }
    if (innen) return;
    for (int j = 0; j < 3; j++) g.a[j] = (blo[j] + bhi[j]) / 2;
    for (uint32_t i = erste; i < ende; i++) {
        const vector p = glieder[i].spitze;
        const double d[3] = {p.x - g.a[0], p.y - g.a[1], p.z - g.a[2]};
        g.rho = std::max(g.rho, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    }
    if (!kegel) {
        // An origin that a guard stops lies within r (1 + 5e-6) + 2.45e-3 |L| of its axis, |L| at
        // most |a - S| + rho, and that axis within rho of the line through a along it.
        g.rho = rmax * (1 + 1e-5) + g.rho * (1 + 3e-3);
        g.zuwachs = 3e-3;
    }
    g.betrag = std::sqrt(g.a[0] * g.a[0] + g.a[1] * g.a[1] + g.a[2] * g.a[2]);
    const double ab = alpha + beta;
    if (ab < M_PI / 2) {
        g.cosab = std::cos(ab);
        g.sinab = std::sin(ab);
    }
}

wachen::strahlwinkel wachen::winkel(vector S, vector D, double dd) const {
    strahlwinkel s;
    s.s[0] = S.x;
    s.s[1] = S.y;
    s.s[2] = S.z;
    s.sbetrag = std::sqrt(s.s[0] * s.s[0] + s.s[1] * s.s[1] + s.s[2] * s.s[2]);
    const double l = std::sqrt(dd);
    s.d[0] = D.x / l;
    s.d[1] = D.y / l;
    s.d[2] = D.z / l;
    s.klasse = dd >= 1 ? 0 : dd >= 1e-2 ? 1 : 2;
    s.zylcos = -1;
    s.zylsin = 0;
    s.rest = 1 - suchdaten::WACHE / dd;
    // A D without a finite length opens every node.
    if (!(l > 0) || !std::isfinite(l)) s.klasse = 3;
    if (s.klasse != 2) return s;
    // A cylinder's guard stops a ray whose squared sine to the axis is below about 2e-5 +
    // WACHE / |D|^2.
    const double sin2 = 2 * KOSRAUM + 2 * suchdaten::WACHE / dd;
    if (sin2 < 1) {
        s.zylcos = std::sqrt(1 - sin2);
        s.zylsin = std::sqrt(sin2);
    }
    return s;
}

bool wachen::offen(const knoten& g, const strahlwinkel& s) const {
    if (g.cosa < 0 || s.klasse == 3) return true;
    // The line of D against the node's mean axis.
    const double kd = std::fabs(s.d[0] * g.c[0] + s.d[1] * g.c[1] + s.d[2] * g.c[2]);
    if (s.klasse < 2) {
        if (kd >= g.kos[s.klasse]) return true;
    } else if (g.fmax == 0) {
        if (s.zylcos < 0 || kd >= kossumme(g.cosa, g.sina, s.zylcos, s.zylsin) - 1e-9) return true;
    } else {
        // A double cone's guard stops a ray whose squared cosine to the axis exceeds about
        // (1 - WACHE / |D|^2) / f - 1e-5: at most fmax here.
        const double K = s.rest / g.fmax - KOSRAUM;
        if (!(K > 0) || kd >= kossumme(g.cosa, g.sina, std::sqrt(K), std::sqrt(1 - K)) - 1e-9) return true;
    }
    if (s.innen != nullptr) {
        const uint32_t k = static_cast<uint32_t>(&g - knoten_);
        return (s.innen[k / 64] >> (k % 64) & 1) != 0;
    }
    return ursprungoffen(g, s);
}

bool wachen::ursprungoffen(const knoten& g, const strahlwinkel& s) const {
    // The origin: within the angle of a solid of its apex's axis, seen from each apex; the
    // apexes lie within rho of a, and float L within its rounding of apex - S besides (a
    // cylinder: within its radius of its axis, which lies within rho of a's line). With d =
    // |a - S| and delta = asin(rho / d), the line from S to a lies within alpha + beta + delta
    // of c when cos of it is at most |v.c| / d.
    if (g.cosab < 0) return true;
    const double v[3] = {g.a[0] - s.s[0], g.a[1] - s.s[1], g.a[2] - s.s[2]};
    const double d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const double rho = g.rho + 1e-6 * (g.betrag + g.rho + s.sbetrag) + g.zuwachs * std::sqrt(d2) + 1e-30;
    if (!(d2 > rho * rho * (1 + 1e-9))) return true;
    // |v.c| >= cosab sqrt(d^2 - rho^2) - sinab rho, squared where the right side is positive.
    const double vc = std::fabs(v[0] * g.c[0] + v[1] * g.c[1] + v[2] * g.c[2]) + g.sinab * rho;
    return vc * vc >= g.cosab * g.cosab * (d2 - rho * rho) * (1 - 1e-9);
}
