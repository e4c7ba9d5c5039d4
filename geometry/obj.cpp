/*
 * Builds scene objects and works out their colour, relief and radiosity from material, primitive
 * and cover. The constructor picks the primitive by type code; colour requests then go through the
 * cover, which is not owned and may be null, to the primitive's own mapping. Relief runs that same
 * mapping with the cover's pointers exchanged for the duration of the call, so objects sharing a
 * cover also share that passing state.
 */
#include "geometry/obj.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "geometry/block.h"
#include "geometry/cone.h"
#include "geometry/elipsoid.h"
#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "geometry/torus.h"
#include "geometry/wave.h"
#include "scene/world.h"

void allocerror(void* p) {
    if (p == nullptr) {
        fputs("Ray: Nicht genügend Speicher beim Anlegen eines Objekts!\n", stderr);
        exit(1);
    }
}

void speicherpruefen(unsigned long long anzahl, unsigned long long groesse, unsigned bloecke) {
    if (!speicherreicht(anzahl, groesse, bloecke)) allocerror(nullptr);
}

cover::~cover() { loescheliste(naechst, &cover::naechst); }

// Codes without a case give null just as a failed allocation does, so allocerror in the
// constructor ends the program for both.
static grobj* newgrobj(unsigned char typ) {
    switch (typ) {
    case 0:
        return new (std::nothrow) polygon;
    case 1:
        return new (std::nothrow) sphere;
    case 6:
        return new (std::nothrow) star;
    case 8:
        return new (std::nothrow) elipsoid;
    case 9:
        return new (std::nothrow) cone;
    case 10:
        return new (std::nothrow) torus;
    case 11:
        return new (std::nothrow) block;
    default:
        return nullptr;
    }
}

obj::obj(obj* prev, float r, float g, float b, float e, float l, float rf, float t, float kd,
         float ks, float n, float ri, cover* c, unsigned char typ_, unsigned char rolle_)
    : lokal(l), reflexion(rf), transmission(t), diffus(kd), glanz(ks), glanzexp(n),
      brechzahl(ri), eigenstrahlung(e) {
    farbe.r = r;
    farbe.g = g;
    farbe.b = b;
    // Overwrites prev's link, so prev must be the tail: elements already behind it would drop out
    // of the list.
    if (prev != nullptr) prev->naechst = this;
    oberflaeche = c;
    typ = typ_;
    rolle = rolle_;
    durchsichtig = transmission >= 0.0001f;
    geometrie = newgrobj(typ);
    allocerror(geometrie);
}

obj::~obj() {
    delete geometrie;
    loescheliste(partner, &obj::partner);
    loescheliste(naechst, &obj::naechst);
}

void obj::sobj(obj* o) {
    obj** ende = &partner;
    while (*ende != nullptr) ende = &(*ende)->partner;
    *ende = o;
}

void obj::surfaceCol(color* c, vector p) {
    *c = *c * farbe;
    cover* k = oberflaeche;
    if (k != nullptr && (k->textur != nullptr || k->farbmuster != nullptr || k->textur3d != nullptr)) {
        color t(1, 1, 1);
        geometrie->surfaceCol(&t, p, k);
        *c = *c * t;
    }
}

// The primitive's texture mapping run on the bump members of the cover.
void obj::musterCol(color* c, vector p) {
    // Not tested for null here; calc_wave does that first. The saved pointers must go back after
    // the call, or later colour lookups would use the relief members.
    cover* k = oberflaeche;
    texture* tex = k->textur;
    muster* mus = k->farbmuster;
    k->textur = k->relieftextur;
    k->farbmuster = k->reliefmuster;
    geometrie->surfaceCol(c, p, k);
    k->textur = tex;
    k->farbmuster = mus;
}

void obj::calc_wave(vector* v, vector p, vector n) {
    cover* k = oberflaeche;
    if (k == nullptr) return;
    if (k->relieftextur != nullptr || k->reliefmuster != nullptr) {
        color m(1, 1, 1);
        musterCol(&m, p);
        vector d = p - n;
        // Each channel scales its own axis: d.x = 0.5 and m.r = 0.5 give 0.5 * 0.5 * pi / 2, about
        // 0.393.
        vector a(static_cast<float>(d.x * m.r * 3.1415927 / 2),
                 static_cast<float>(d.y * m.g * 3.1415927 / 2),
                 static_cast<float>(d.z * m.b * 3.1415927 / 2));
        rotation(v, p, a);
    }
    if (k->wellen != nullptr) k->wellen->getnorm(v, p);
}

void obj::surfaceColRadio(color* out, vector a, vector b, vector d) {
    // Starting from white leaves farbe times the cover's colour at b, which then scales the patch
    // colour per channel.
    color t(1, 1, 1);
    surfaceCol(&t, b);
    color pc = geometrie->getpatchcolor(a, b, d);
    *out = color(t.r * pc.r, t.g * pc.g, t.b * pc.b);
}

void obj::createpatches() { geometrie->createpatch(pwelt->minflaeche, eigenstrahlung); }
