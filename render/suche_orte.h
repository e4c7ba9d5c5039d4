// The cache of frequent ray origins (the eye, a lamp): per origin its count of searches, its
// direction mask and its view, and what decides when they are built and when they give way.
// Kept by suche_orte.cpp.
#ifndef QUOLVE_RENDER_SUCHE_ORTE_H
#define QUOLVE_RENDER_SUCHE_ORTE_H

#include <cstdint>
#include <cstring>

#include "render/suche_masken.h"
#include "render/suche_zaehlung.h"

struct suchorte {
    // The origins that searches come from again and again, each with its mask and its view
    // once it has earned them. One count per origin decides both: a structure is built once
    // the searches from its origin repay its cost (its price), and all of them together hold
    // no more than vorrat bytes. Origins without a structure compete for their places by
    // counting (each stranger wears the counts down; a count at 0 frees its place); one with a
    // structure keeps its place until a more frequent origin needs the memory.
    // Two cell schemes: a mask's one size on six faces costs a search one load; views need levels for wide cones.
    struct ort {
        uint32_t s[3] = {};       // the origin's bits
        uint64_t zahl = 0;        // searches from here, halved now and then
        uint64_t gezaehlt = 0;    // zahl when last added to suchen
        uint64_t halt = 0;        // zahl at which the index next looks at this origin
        uint64_t stand = 0;       // zahl after the last halving
        // When to look at the mask and the view again, by zahl (NIE: built, or never).
        uint64_t maskepreis = 0;
        uint64_t blickpreis = 0;
        suchmasken::maske m;
        suchzaehlung::blick f;
        // m and f while built, else null: what a search asks for.
        const suchmasken::maske* fertigemaske = nullptr;
        const suchzaehlung::blick* fertigerblick = nullptr;
        bool gebaut() const { return m.seite != 0 || f.belegt; }
    };
    static const unsigned ORTE = 64;
    static constexpr uint64_t NIE = ~uint64_t(0);
    // A view is first looked at after this many searches; its price is known once its cones are.
    static const uint64_t BLICKPREIS = 32;
    // The last two origins found, for the search's first look (the eye and a lamp take turns):
    // their bits, NaN while there is none, which no search's origin is.
    struct zuletzt {
        uint32_t s[3] = {~0u, ~0u, ~0u};
        ort* o = nullptr;
    };
    // The places by their origins' bits, hashed (place + 1, 0 empty; a free place may stay in
    // it, under the origin it held last), and the hashes of origins lately searched from
    // without a place: only one seen before may take a place, not a point searched from once.
    static const unsigned TAFEL = 2 * ORTE, GESEHEN = 256;
    static uint32_t streuwert(vector S) {
        uint32_t s[3];
        std::memcpy(s, &S, sizeof s);
        uint32_t h = (s[0] * 0x9e3779b1u) ^ (s[1] * 0x85ebca77u) ^ (s[2] * 0xc2b2ae3du);
        return (h ^ h >> 15) | 1;  // never 0, which marks an empty entry of gesehen
    }
};

#endif
