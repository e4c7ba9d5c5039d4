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
    for (zuletzt& k : kurz)
        if (k.o == o) k = zuletzt();
    gibfrei(&o->m);
    gibfrei(&o->f);
    o->fertigemaske = nullptr;
    o->fertigerblick = nullptr;
    suchen += o->zahl - o->gezaehlt;
    o->zahl = o->gezaehlt = o->stand = 0;
}

void suchdaten::zaehlen() {
    for (ort& o : orte) {
        suchen += o.zahl - o.gezaehlt;
        o.gezaehlt = o.zahl;
    }
    // Counts fade, so that an origin no longer searched from makes room for another: one not
    // searched from since the last halving gives up its place and what it built.
    if (suchen >= schwund) {
        schwund = suchen + std::max<uint64_t>(4096, 16 * uint64_t(schwelle));
        for (ort& o : orte) {
            if (o.zahl == o.stand && (o.zahl > 0 || o.gebaut())) raeume(&o);
            o.gezaehlt = o.zahl /= 2;
            o.stand = o.zahl;
        }
    }
}

void suchdaten::nimm(ort* o, vector S) {
    raeume(o);
    std::memcpy(o->s, &S, sizeof o->s);
    tafelbauen();
    // A mask is paid for once its origin has sent some searches per leaf: a search through
    // the hierarchy costs at least as much as sorting in two leaves.
    o->maskepreis = eintragzahl > 0 ? 64 + eintragzahl / 2 : NIE;
    o->blickpreis = BLICKPREIS;
    o->halt = std::min(o->maskepreis, o->blickpreis);
}

void suchdaten::tafelbauen() {
    std::fill(tafel, tafel + TAFEL, uint8_t(0));
    for (unsigned i = 0; i < ORTE; i++) {
        vector S;
        std::memcpy(&S, orte[i].s, sizeof orte[i].s);
        unsigned j = streuwert(S) % TAFEL;
        while (tafel[j] != 0) j = (j + 1) % TAFEL;
        tafel[j] = static_cast<uint8_t>(i + 1);
    }
}

suchdaten::ort* suchdaten::ortmit(vector S) {
    for (unsigned j = streuwert(S) % TAFEL; tafel[j] != 0; j = (j + 1) % TAFEL) {
        ort& x = orte[tafel[j] - 1];
        if ((x.zahl > 0 || x.gebaut()) && gleich(x.s, S)) return &x;
    }
    return nullptr;
}

suchdaten::ort* suchdaten::freierort() {
    for (ort& x : orte)
        if (x.zahl == 0 && !x.gebaut()) return &x;
    return nullptr;
}

suchdaten::ort* suchdaten::ortsuchen(vector S, bool mitblick) {
    ort* o = ortmit(S);
    if (o == nullptr) {
        // A point searched from once takes no place (nor do those whose searches come
        // further apart than the table of the strangers seen remembers).
        const uint32_t h = streuwert(S);
        uint32_t& g = gesehen[h % GESEHEN];
        if (g != h) {
            g = h;
            if (++suchen >= schwund) zaehlen();
            return nullptr;
        }
        // A stranger takes a free place, or wears down the counts of the origins that hold
        // nothing: only one searched from often keeps its place long enough.
        o = freierort();
        if (o == nullptr) {
            for (ort& x : orte)
                if (!x.gebaut() && x.zahl > 0 && &x != kurz[0].o && &x != kurz[1].o) {
                    suchen += x.zahl - x.gezaehlt;
                    x.gezaehlt = --x.zahl;
                }
            if (++suchen >= schwund) zaehlen();
            return nullptr;
        }
        nimm(o, S);
    }
    zuletzt& k = kurz[ersetze];
    ersetze ^= 1;
    std::memcpy(k.s, o->s, sizeof k.s);
    k.o = o;
    return ++o->zahl < o->halt ? o : ortfaellig(o, S, mitblick);
}

suchdaten::ort* suchdaten::ortfaellig(ort* o, vector S, bool mitblick) {
    zaehlen();
    if (o->zahl >= o->maskepreis) baue(o, S, false, false);
    if (mitblick && o->zahl >= o->blickpreis) baue(o, S, true, false);
    // Searches from o go on without a look here until a price or the halving is due.
    uint64_t h = o->zahl + (schwund - suchen);
    h = std::min(h, o->maskepreis);
    if (mitblick) h = std::min(h, o->blickpreis);
    o->halt = std::max(h, o->zahl + 1);
    return o;
}

bool suchdaten::raum(const ort* o, size_t n, bool gewaltsam, bool machen) {
    if (o == nullptr) return true;
    const bool bald = !gewaltsam && (suchen - gebautbei) / 4 < schwelle;
    auto weicht = [&](const ort& x) {
        return &x != o && x.gebaut() && !bald && (gewaltsam || x.zahl < o->zahl / 2);
    };
    size_t frei = 0;
    for (const ort& x : orte)
        if (weicht(x)) frei += x.m.bytes + x.f.bytes;
    if (gehalten() - frei + n > vorrat) return false;
    while (machen && gehalten() + n > vorrat) {
        ort* v = nullptr;
        for (ort& x : orte)
            if (weicht(x) && (v == nullptr || x.zahl < v->zahl)) v = &x;
        if (v == nullptr) return false;
        raeume(v);
    }
    return true;
}

bool suchdaten::baue(ort* o, vector S, bool sicht, bool gewaltsam) {
    uint64_t preis = NIE;
    if (o->zahl == 0) o->zahl = 1;  // a place built on purpose stays taken
    // The first view may take blickgrenze, each further one a sixth of it.
    size_t grenze = blickgrenze;
    for (const ort& x : orte)
        if (&x != o && x.f.belegt) grenze = blickgrenze / 6;
    const bool gebaut =
        sicht ? baueblick(&o->f, S, grenze, o, gewaltsam, &preis) : maskebauen(o, S, gewaltsam, &preis);
    o->fertigemaske = o->m.seite != 0 ? &o->m : nullptr;
    o->fertigerblick = o->f.belegt ? &o->f : nullptr;
    (sicht ? o->blickpreis : o->maskepreis) = gebaut ? NIE : preis;
    if (gebaut) gebautbei = suchen;
    return gebaut;
}

suchdaten::ort* suchdaten::platzfuer(vector S) {
    ort* o = ortmit(S);
    if (o == nullptr) {
        // A free place, else the least counted.
        o = freierort();
        if (o == nullptr) {
            o = &orte[0];
            for (ort& x : orte)
                if (x.zahl < o->zahl) o = &x;
        }
        nimm(o, S);
    }
    return o;
}

bool suchbaum::maskefuer(vector S) {
    if (innen->eintragzahl == 0) return false;
    return innen->baue(innen->platzfuer(S), S, false, true);
}

bool suchbaum::blickfuer(vector S) { return innen->baue(innen->platzfuer(S), S, true, true); }

suchbaum::bericht suchbaum::zahlen() const {
    bericht b;
    for (const suchdaten::ort& o : innen->orte) {
        b.masken += o.m.seite != 0;
        b.blicke += o.f.belegt;
    }
    b.bauten = innen->bauten;
    return b;
}

suchbaum::bericht suchbaum::zahlen(vector S) const {
    bericht b = zahlen();
    if (const suchdaten::ort* o = innen->ortmit(S)) {
        b.maske = o->fertigemaske != nullptr;
        b.blick = o->fertigerblick != nullptr;
    }
    return b;
}
