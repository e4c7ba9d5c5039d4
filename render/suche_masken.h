// Direction masks: for an origin that comes up again and again, which directions from it can
// meet a box of the object hierarchy, and per coarse cell the leaves seen there, nearest first.
// Built by suche_masken.cpp, held per origin (suche_orte.h), read by the search.
#ifndef QUOLVE_RENDER_SUCHE_MASKEN_H
#define QUOLVE_RENDER_SUCHE_MASKEN_H

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "render/suche_knoten.h"

struct suchmasken {
    // For a ray origin that comes up again and again (the eye, a lamp): which directions from
    // it can meet a box of the hierarchy at all, as cells on the six faces of a cube around it.
    struct maske {
        uint32_t seite = 0;  // cells along a face's side; 0: not in use
        uint64_t* bits = nullptr;
        size_t bytes = 0;
        // Per coarse cell (GROB x GROB cells) the leaves whose cells reach into it, nearest
        // first, each with its box's margin from this origin and the distance beyond which a
        // best hit leaves it and the rest of the list out; null when they would take too much
        // memory.
        struct listenblatt {
            suchknoten::blattort ort;
            float rand;
            float grenze;
        };
        uint32_t* anfang = nullptr;  // per coarse cell where its list starts; one more at the end
        listenblatt* blaetter = nullptr;
        // A list longer than this (a mesh seen along its surface, say) costs more to walk leaf
        // by leaf than the hierarchy's eight boxes at a time: the search takes the hierarchy.
        static constexpr uint32_t LANG = 16;
        uint32_t listenlaenge(uint64_t grobzelle) const { return anfang[grobzelle + 1] - anfang[grobzelle]; }
        // Leaves seen over a large part of the directions (a floor, a shell around S): tested
        // for every ray, and left out of the cells, which they would fill; with their margins
        // (grenze unused).
        static const uint32_t GROSSE = 8;
        listenblatt grosse[GROSSE];
        uint32_t grossezahl = 0;
        static const uint32_t GROB = 4;
        // The cell the direction D meets on the face of its largest part.
        uint64_t zelle(vector D) const {
            const float d[3] = {D.x, D.y, D.z};
            float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
            int m = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
            float n = std::fabs(d[m]);
            // |u|, |v| <= 1: no quotient exceeds its divisor.
            float u = d[(m + 1) % 3] / n, v = d[(m + 2) % 3] / n;
            float halb = 0.5f * static_cast<float>(seite);
            uint32_t iu = static_cast<uint32_t>((u + 1.0f) * halb);
            uint32_t iv = static_cast<uint32_t>((v + 1.0f) * halb);
            iu = iu < seite ? iu : seite - 1;
            iv = iv < seite ? iv : seite - 1;
            uint64_t f = 2 * static_cast<uint64_t>(m) + (d[m] < 0);
            return (f * seite + iv) * seite + iu;
        }
        // True when a box may lie in cell i.
        bool frei(uint64_t i) const { return bits[i >> 6] >> (i & 63) & 1; }
        // The coarse cell that holds cell i.
        uint64_t grob(uint64_t i) const {
            uint64_t u = i % seite, v = i / seite % seite, f = i / seite / seite;
            uint64_t g = seite / GROB;
            return (f * g + v / GROB) * g + u / GROB;
        }
    };
    // Cells along a face's side of a mask over n entries, and the most entries its lists hold.
    static uint32_t maskeseite(uint32_t n) {
        uint32_t seite = 64;
        while (seite < 1024 && static_cast<double>(seite) * seite < 16.0 * n) seite *= 2;
        return seite;
    }
    static uint64_t maskelisten(uint32_t n) { return 8 * static_cast<uint64_t>(n) + 4096; }
};

// From an origin with a direction mask the search takes the leaves listed for the ray's cell;
// false walks the hierarchy there too (the masked cells still left out). The same answers.
extern bool maskenlisten;

#endif
