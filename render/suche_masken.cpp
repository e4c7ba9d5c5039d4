// Direction masks: for an origin that comes up again and again, which directions from it can
// meet a box of the hierarchy, and per coarse cell the leaves seen there, nearest first.
#include "render/suche_daten.h"
#include "render/suche.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "geometry/sphere.h"

namespace {

// Distance from S to box lo..hi.
double boxabstand(const double* lo, const double* hi, const double* S) {
    double abstand = 0;
    for (int a = 0; a < 3; a++) {
        double x = std::max({lo[a] - S[a], S[a] - hi[a], 0.0});
        abstand += x * x;
    }
    return std::sqrt(abstand);
}

// The cells on face f of the lines from S through box lo..hi at distance abstand from S
// (worked in double, where the figures are as good as exact), as a range of columns and rows;
// false when none. A ray's own cell is worked in float: the boxes' room covers that (Margins, 7).
bool flecken(const double* lo, const double* hi, const double* S, double abstand, int m, double vz,
             uint32_t seite, uint32_t* spalten, uint32_t* zeilen) {
    int a1 = (m + 1) % 3, a2 = (m + 2) % 3;
    // Along the face's axis the box reaches from wlo to whi ahead of S.
    double wlo = vz > 0 ? lo[m] - S[m] : S[m] - hi[m];
    double whi = vz > 0 ? hi[m] - S[m] : S[m] - lo[m];
    double umin = -1, umax = 1, vmin = -1, vmax = 1;
    if (abstand > 0) {
        // A point of the box less than half its distance ahead lies off the face (|u| or |v|
        // beyond 1): only the rest counts.
        double w0 = 0.5 * abstand;
        if (whi < w0) return false;
        wlo = std::max(wlo, w0);
        // Over the box's corners: with t > 0, x / t grows with x (rounding too), so the least
        // lies on the low side and the greatest on the high side, at one of the two depths.
        const double xl = lo[a1] - S[a1], xh = hi[a1] - S[a1], yl = lo[a2] - S[a2], yh = hi[a2] - S[a2];
        umin = std::min(xl / wlo, xl / whi);
        umax = std::max(xh / wlo, xh / whi);
        vmin = std::min(yl / wlo, yl / whi);
        vmax = std::max(yh / wlo, yh / whi);
    }
    if (umin > 1 || vmin > 1 || umax < -1 || vmax < -1) return false;
    double halb = 0.5 * seite;
    auto index = [&](double x) {
        double i = std::floor((std::max(-1.0, std::min(1.0, x)) + 1) * halb);
        return static_cast<uint32_t>(std::min(i, static_cast<double>(seite - 1)));
    };
    spalten[0] = index(umin);
    spalten[1] = index(umax);
    zeilen[0] = index(vmin);
    zeilen[1] = index(vmax);
    return true;
}

// The directions from S that meet a sphere grown by its hit tolerance and the ray's margin p:
// a cone around the way to its centre.
struct kegel {
    double achse[3];  // unit
    double sinus, kosinus;  // of the cone's half angle
    bool setze(const sphere* s, float p, const double* S) {
        double r = static_cast<double>(s->radius) + kugelzugabe(s) + p;
        double w[3] = {s->mitte.x - S[0], s->mitte.y - S[1], s->mitte.z - S[2]};
        double d = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        // Close by, or wide: the box will do.
        if (!(d > 2 * r)) return false;
        for (int a = 0; a < 3; a++) achse[a] = w[a] / d;
        sinus = r / d;
        kosinus = std::sqrt(1 - sinus * sinus);
        return true;
    }
    // Whether a direction within cell (u, v) of face f can lie in the cone. No direction of a
    // cell is farther from its centre's than half the cell's diagonal on the face (the cube's
    // faces only ever stretch angles); the ray's own cell, worked in float, the cone's room
    // covers (Margins, 7). sb, cb: sine and cosine of that half diagonal, as an angle.
    bool trifft(int f, uint32_t u, uint32_t v, uint32_t seite, double sb, double cb) const {
        int m = f / 2;
        double h = 2.0 / seite;
        double e[3];
        e[m] = f % 2 ? -1.0 : 1.0;
        e[(m + 1) % 3] = (u + 0.5) * h - 1;
        e[(m + 2) % 3] = (v + 0.5) * h - 1;
        double l = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        // cos(half angle + half diagonal)
        double grenze = kosinus * cb - sinus * sb;
        return (e[0] * achse[0] + e[1] * achse[1] + e[2] * achse[2]) / l >= grenze;
    }
};

}  // namespace

namespace {

// Distance from S to box j of group k grown by p, in float.
float blattabstand(vector S, const suchdaten::gruppe& k, unsigned j, float p) {
    const float s[3] = {S.x, S.y, S.z};
    float summe = 0;
    for (int a = 0; a < 3; a++) {
        float x = std::max({k.lo[a][j] - p - s[a], s[a] - k.hi[a][j] - p, 0.0f});
        summe += x * x;
    }
    return std::sqrt(summe);
}

}  // namespace

void suchdaten::gibfrei(maske* m) {
    delete[] m->bits;
    delete[] m->anfang;
    delete[] m->blaetter;
    bytes -= m->bytes;
    *m = maske();
}

bool suchdaten::maskebauen(ort* herkunft, vector S, bool gewaltsam, uint64_t* preis) {
    maske* m = &herkunft->m;
    gibfrei(m);
    *preis = NIE;
    const uint32_t seite = maskeseite(eintragzahl);
    const size_t woerter = 6 * static_cast<size_t>(seite) * seite / 64;
    // No room for its cells: again later (found out before any work).
    if (!raum(herkunft, woerter * 8, gewaltsam, false)) {
        *preis = herkunft->zahl + schwelle;
        return false;
    }
    const zugabe zu = zugabevon(ursprungweite(S));
    const double so[3] = {S.x, S.y, S.z};
    const uint32_t B = BREITE;
    const double beta = std::sqrt(2.0) / seite, sb = std::sin(beta), cb = std::cos(beta);
    // A leaf whose cells span more than half a face is one of the large ones.
    const uint64_t grossflaeche = uint64_t(seite) * seite / 2;
    // The cells of each leaf on the faces it may be seen in, worked out by the first pass over
    // the leaves and read by the others: per leaf a word with a bit per such face (bits 0 to 5),
    // their number (from bit 8) and whether it is one of the large ones (GROSS), then per face
    // its first and last column and row (seite is at most 1024).
    const unsigned GROSS = 1u << 15;
    std::vector<uint16_t> flecke;
    {
        size_t blattzahl = 0;
        for (uint32_t g = 0; gruppen != nullptr && g < gruppenzahl; g++)
            for (uint32_t j = 0; j < B; j++) blattzahl += istblatt(gruppen[g].kind[j]);
        // Most leaves are seen in one or two faces.
        flecke.reserve(blattzahl * 9);
    }
    bool erstmals = true;
    // Every leaf with its box grown by the origin's margin, and the cells of each face it may be
    // seen in: fn(group, place, face, columns, rows, cones, number of cones), the cones only
    // with kegeln and where there are spheres (they take a look at every object, which costs a
    // cache miss apiece in a large scene); the large ones only to gross(group, place), and, on
    // the first pass, the cells of the others to flaeche(number of cells).
    auto blaetterdurch = [&](auto fn, auto gross, auto flaeche, bool kegeln) {
        size_t lauf = 0;
        for (uint32_t g = 0; gruppen != nullptr && g < gruppenzahl; g++) {
            const gruppe& gr = gruppen[g];
            float p = zu.um(gruppenrand[g]);
            for (uint32_t j = 0; j < B; j++) {
                if (!istblatt(gr.kind[j])) continue;
                if (erstmals) {
                    double lo[3], hi[3];
                    for (int a = 0; a < 3; a++) {
                        lo[a] = static_cast<double>(gr.lo[a][j]) - p;
                        hi[a] = static_cast<double>(gr.hi[a][j]) + p;
                    }
                    const double abstand = boxabstand(lo, hi, so);
                    const size_t kopf = flecke.size();
                    flecke.push_back(0);
                    unsigned kennung = 0;
                    uint64_t zellen = 0;
                    for (int f = 0; f < 6; f++) {
                        // Lying less than half its distance ahead along the face's axis, the box
                        // is off the face (flecken's first test, spared its call for most faces).
                        const int m = f / 2;
                        if (abstand > 0 && (f % 2 ? so[m] - lo[m] : hi[m] - so[m]) < 0.5 * abstand) continue;
                        uint32_t sp[2], ze[2];
                        if (!flecken(lo, hi, so, abstand, m, f % 2 ? -1.0 : 1.0, seite, sp, ze)) continue;
                        kennung += (1u << f) + (1u << 8);
                        zellen += uint64_t(sp[1] - sp[0] + 1) * (ze[1] - ze[0] + 1);
                        const uint16_t w[4] = {static_cast<uint16_t>(sp[0]), static_cast<uint16_t>(sp[1]),
                                               static_cast<uint16_t>(ze[0]), static_cast<uint16_t>(ze[1])};
                        flecke.insert(flecke.end(), w, w + 4);
                    }
                    if (zellen > grossflaeche) kennung |= GROSS;
                    flecke[kopf] = static_cast<uint16_t>(kennung);
                    if (kennung & GROSS)
                        gross(g, j);
                    else
                        flaeche(zellen);
                }
                const unsigned seiten = flecke[lauf];
                const uint16_t* fl = &flecke[lauf + 1];
                lauf += 1 + 4 * static_cast<size_t>(seiten >> 8 & 7u);
                if (seiten & GROSS) continue;
                // A leaf of spheres seen from outside covers only the cells that its cones of
                // directions reach; anything else its box's cells.
                kegel k[8];
                uint32_t kegelzahl = 0;
                uint32_t erster = blatterster(gr.kind[j]), n = kegeln && mitkugeln ? blattzahl(gr.kind[j]) : 0;
                for (uint32_t e = erster; e < erster + n; e++) {
                    const obj* o = eintraege[e].o;
                    const sphere* s = o->typ == 1 ? static_cast<const sphere*>(o->geometrie) : nullptr;
                    if (s == nullptr || !k[kegelzahl].setze(s, p, so)) {
                        kegelzahl = 0;
                        break;
                    }
                    kegelzahl++;
                }
                for (int f = 0, i = 0; f < 6; f++) {
                    if (!(seiten >> f & 1u)) continue;
                    const uint32_t sp[2] = {fl[4 * i], fl[4 * i + 1]}, ze[2] = {fl[4 * i + 2], fl[4 * i + 3]};
                    i++;
                    fn(g, j, f, sp, ze, k, kegelzahl);
                }
            }
        }
    };
    auto nichts = [](auto...) {};
    // The cost of the mask, counted first: with many large leaves, or cells of the others
    // beyond a few per object, the mask would hardly ever spare a ray the hierarchy but cost
    // more than many rays to build. Then the origin goes without.
    uint64_t zellen = 0;
    m->grossezahl = 0;
    bool zuviel = false;
    blaetterdurch(nichts,
                  [&](uint32_t g, uint32_t j) {
                      if (m->grossezahl < maske::GROSSE)
                          m->grosse[m->grossezahl++] = maske::listenblatt{blattort(g, j), zu.um(gruppenrand[g]), 0};
                      else
                          zuviel = true;
                  },
                  [&](uint64_t n) { zellen += n; }, false);
    erstmals = false;
    spitze = std::max(spitze, bytes + flecke.capacity() * sizeof(uint16_t));
    if (zuviel || zellen > 64 * static_cast<uint64_t>(eintragzahl) + 6 * static_cast<uint64_t>(seite) * seite) {
        m->grossezahl = 0;
        return false;
    }
    raum(herkunft, woerter * 8, gewaltsam, true);  // found above
    m->bits = new (std::nothrow) uint64_t[woerter];
    if (m->bits == nullptr) {
        m->grossezahl = 0;
        return false;  // no mask then: the search goes on without
    }
    m->bytes = woerter * 8;
    bytes += m->bytes;
    m->seite = seite;
    bauten++;
    std::fill(m->bits, m->bits + woerter, uint64_t(0));
    blaetterdurch([&](uint32_t, uint32_t, int f, const uint32_t* sp, const uint32_t* ze, const kegel* k,
                      uint32_t kegelzahl) {
        for (uint32_t z = ze[0]; z <= ze[1]; z++) {
            uint64_t zeile = (static_cast<uint64_t>(f) * seite + z) * seite;
            if (kegelzahl > 0) {
                for (uint32_t u = sp[0]; u <= sp[1]; u++) {
                    bool ja = false;
                    for (uint32_t c = 0; c < kegelzahl && !ja; c++) ja = k[c].trifft(f, u, z, seite, sb, cb);
                    if (ja) m->bits[(zeile + u) >> 6] |= uint64_t(1) << ((zeile + u) & 63);
                }
                continue;
            }
            for (uint64_t i = zeile + sp[0]; i <= zeile + sp[1];) {
                uint64_t ende = std::min(zeile + sp[1], (i | 63));
                uint64_t breite = ende - i + 1;
                uint64_t lauf = breite == 64 ? ~uint64_t(0) : ((uint64_t(1) << breite) - 1) << (i & 63);
                m->bits[i >> 6] |= lauf;
                i = ende + 1;
            }
        }
    }, nichts, nichts, true);
    // The leaves per coarse cell, counted, then placed; left out when they would hold more than a
    // few entries per object.
    const uint32_t gs = seite / maske::GROB;
    const size_t grobzahl = 6 * static_cast<size_t>(gs) * gs;
    const size_t anfangbytes = (grobzahl + 1) * sizeof(uint32_t);
    uint32_t* anfang =
        raum(herkunft, anfangbytes, gewaltsam, true) ? new (std::nothrow) uint32_t[grobzahl + 1] : nullptr;
    if (anfang == nullptr) return true;
    m->bytes += anfangbytes;
    bytes += anfangbytes;
    std::fill(anfang, anfang + grobzahl + 1, 0u);
    auto rechteck = [&](int f, const uint32_t* sp, const uint32_t* ze, auto fn) {
        for (uint32_t z = ze[0] / maske::GROB; z <= ze[1] / maske::GROB; z++)
            for (uint32_t u = sp[0] / maske::GROB; u <= sp[1] / maske::GROB; u++)
                fn((static_cast<uint64_t>(f) * gs + z) * gs + u);
    };
    const uint64_t hoechstens = maskelisten(eintragzahl);
    uint64_t summe = 0;
    blaetterdurch([&](uint32_t, uint32_t, int f, const uint32_t* sp, const uint32_t* ze, const kegel*,
                      uint32_t) {
        rechteck(f, sp, ze, [&](uint64_t c) {
            anfang[c]++;
            summe++;
        });
    }, nichts, nichts, false);
    const size_t listenbytes = summe * sizeof(maske::listenblatt);
    maske::listenblatt* liste = summe <= hoechstens && raum(herkunft, listenbytes, gewaltsam, true)
                                    ? new (std::nothrow) maske::listenblatt[summe > 0 ? summe : 1]
                                    : nullptr;
    if (liste == nullptr) {
        delete[] anfang;
        m->bytes -= anfangbytes;
        bytes -= anfangbytes;
        return true;
    }
    // Each count becomes the end of its list; filling from the back leaves the starts.
    uint32_t lauf = 0;
    for (size_t c = 0; c < grobzahl; c++) {
        lauf += anfang[c];
        anfang[c] = lauf;
    }
    anfang[grobzahl] = lauf;
    blaetterdurch([&](uint32_t g, uint32_t j, int f, const uint32_t* sp, const uint32_t* ze, const kegel*,
                      uint32_t) {
        rechteck(f, sp, ze, [&](uint64_t c) { liste[--anfang[c]].ort = blattort(g, j); });
    }, nichts, nichts, false);
    // Each list nearest first, by the distance from S to the leaf's grown box, so that a search
    // can stop at the first leaf beyond its best hit.
    // A hit in the box is no nearer than the box (Margins, 5).
    std::vector<std::pair<float, uint32_t>> reihe;
    for (size_t c = 0; c < grobzahl; c++) {
        reihe.clear();
        for (uint32_t i = anfang[c]; i < anfang[c + 1]; i++) {
            blattort o = liste[i].ort;
            float p = zu.um(gruppenrand[o.gruppe()]);
            reihe.emplace_back(blattabstand(S, gruppen[o.gruppe()], o.platz(), p), o.wort);
        }
        std::sort(reihe.begin(), reihe.end());
        for (size_t i = 0; i < reihe.size(); i++) {
            maske::listenblatt& e = liste[anfang[c] + i];
            e.ort.wort = reihe[i].second;
            e.rand = zu.um(gruppenrand[e.ort.gruppe()]);
            e.grenze = reihe[i].first;
        }
    }
    m->anfang = anfang;
    m->blaetter = liste;
    m->bytes += listenbytes;
    bytes += listenbytes;
    spitze = std::max(spitze, bytes);
    return true;
}

bool maskenlisten = true;
