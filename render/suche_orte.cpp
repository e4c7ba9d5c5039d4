// The cache of frequent ray origins: one count per origin decides its mask and its view, and
// one budget holds both.
#include "render/suche_daten.h"
#include "render/suche.h"

#include <algorithm>
#include <cstring>

namespace {

bool gleich(const uint32_t* s, vector S) { return std::memcmp(s, &S, sizeof(uint32_t) * 3) == 0; }

}  // namespace

size_t suchdaten::gehalten() const {
    size_t n = 0;
    for (const ort& o : orte) n += o.m.bytes + o.f.bytes;
    return n;
}

void suchdaten::raeume(ort* o) {
    if (letzter == o) {
        zaehlen();
        letzter = nullptr;
    }
    gibfrei(&o->m);
    gibfrei(&o->f);
    o->fertigemaske = nullptr;
    o->fertigerblick = nullptr;
    o->zahl = 0;
}

void suchdaten::zaehlen() {
    if (letzter != nullptr) {
        suchen += letzter->zahl - laufanfang;
        laufanfang = letzter->zahl;
    }
    // Counts fade, so that an origin no longer searched from makes room for another.
    if (suchen >= schwund) {
        schwund = suchen + std::max<uint64_t>(4096, 16 * uint64_t(schwelle));
        for (ort& o : orte) o.zahl /= 2;
        if (letzter != nullptr) laufanfang = letzter->zahl;
    }
}

void suchdaten::nimm(ort* o, vector S) {
    raeume(o);
    std::memcpy(o->s, &S, sizeof o->s);
    o->maskepreis = eintragzahl > 0 ? 64 + eintragzahl / 2 : NIE;
    o->blickpreis = schwelle;
}

suchdaten::ort* suchdaten::ortsuchen(vector S, bool mitblick) {
    zaehlen();
    suchen++;
    ort* o = nullptr;
    for (ort& x : orte)
        if ((x.zahl > 0 || x.gebaut()) && gleich(x.s, S)) {
            o = &x;
            break;
        }
    if (o == nullptr) {
        // A stranger takes a free place, or wears down the counts of the origins that hold
        // nothing: only one searched from often keeps its place long enough.
        for (ort& x : orte)
            if (x.zahl == 0 && !x.gebaut()) {
                o = &x;
                break;
            }
        if (o == nullptr) {
            for (ort& x : orte)
                if (!x.gebaut() && x.zahl > 0 && &x != letzter) x.zahl--;
            return nullptr;
        }
        nimm(o, S);
    }
    letzter = o;
    laufanfang = ++o->zahl;
    return ortfaellig(o, S, mitblick);
}

suchdaten::ort* suchdaten::ortfaellig(ort* o, vector S, bool mitblick) {
    zaehlen();
    if (o->zahl >= o->maskepreis) baue(o, S, false, false);
    if (mitblick && o->zahl >= o->blickpreis) baue(o, S, true, false);
    // Searches from o go on without a look here until a price or the halving is due.
    uint64_t h = o->zahl + (schwund - suchen);
    h = std::min(h, o->maskepreis);
    if (mitblick) h = std::min(h, o->blickpreis);
    halt = std::max(h, o->zahl + 1);
    return o;
}

bool suchdaten::baue(ort* o, vector S, bool sicht, bool gewaltsam) {
    const size_t soll = sicht ? blickgrenze : maskegrenze;
    // Room first: the origins searched from least give way, but only to one searched from
    // twice as often, and not soon after the last build, so that origins taking turns cannot
    // make every search pay for a build.
    while (gehalten() + soll > vorrat) {
        ort* v = nullptr;
        for (ort& x : orte)
            if (&x != o && x.gebaut() && (v == nullptr || x.zahl < v->zahl)) v = &x;
        const bool bald = (suchen - gebautbei) / 4 < schwelle;
        if (v == nullptr || (!gewaltsam && (v->zahl >= o->zahl / 2 || bald))) break;
        raeume(v);
    }
    const size_t halten = gehalten();
    const size_t frei = vorrat > halten ? vorrat - halten : 0;
    const size_t grenze = std::min(soll, frei);
    uint64_t& preisvon = sicht ? o->blickpreis : o->maskepreis;
    const uint64_t zahl = gewaltsam ? NIE : o->zahl;
    uint64_t preis = 0;
    // Too little room left: wait until the others fade.
    if (!gewaltsam && grenze < soll / 6) {
        preisvon = uint64_t(o->zahl) + schwelle;
        return false;
    }
    if (o->zahl == 0) o->zahl = 1;
    bool gebaut = sicht ? baueblick(&o->f, S, grenze, zahl, &preis) : maskebauen(&o->m, S, grenze, zahl, &preis);
    o->fertigemaske = o->m.seite != 0 ? &o->m : nullptr;
    o->fertigerblick = o->f.belegt ? &o->f : nullptr;
    if (gebaut) {
        gebautbei = suchen;
        preisvon = NIE;
        return true;
    }
    // Not yet paid for: again when it is; too large for what was left: again later; too large
    // for its full room: never.
    preisvon = preis > 0 ? preis : grenze < soll ? uint64_t(o->zahl) + schwelle : NIE;
    return false;
}

suchdaten::ort* suchdaten::platzfuer(vector S) {
    ort* o = nullptr;
    for (ort& x : orte)
        if ((x.zahl > 0 || x.gebaut()) && gleich(x.s, S)) o = &x;
    if (o == nullptr) {
        // A free place, else the least counted.
        o = &orte[0];
        for (ort& x : orte) {
            if (x.zahl == 0 && !x.gebaut()) {
                o = &x;
                break;
            }
            if (x.zahl < o->zahl) o = &x;
        }
        nimm(o, S);
    }
    return o;
}
