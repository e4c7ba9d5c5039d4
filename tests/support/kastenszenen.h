// Scene files of a room lit by one lamp, for the radiosity solver's tests and its benchmark: a
// closed box, the box with a block and a sphere, the box with a tilted 2x2 mirror, and an
// ellipsoid, a torus and a cylinder in a box without a ceiling.
#ifndef QUOLVE_TESTS_KASTENSZENEN_H
#define QUOLVE_TESTS_KASTENSZENEN_H

#include <cstdio>
#include <initializer_list>
#include <string>

#include "geometry/obj.h"
#include "radiosity/patches.h"

namespace kasten {

// Settings for the radiosity method with minimum element area a, splitting t, lights on.
inline std::string einstellungen(const std::string& a, int t = 0) {
    return "x1:0 y1:0 x2:32 y2:24\nx1:0 y1:0 x2:32 y2:24\nx:1 m:RD p:0 a:" + a +
           " t:" + std::to_string(t) + " d:1\nMeth:N Pixel:1 Blende:0 Entf:10\n";
}

// Object line: colour, emission 0, local 1, reflection r, no transmission, diffuse d, no gloss.
inline std::string material(const std::string& farbe, float r = 0, float d = 0.8f) {
    return farbe + " 0 1 " + std::to_string(r) + " 0 " + std::to_string(d) + " 0 1 1 N\n";
}

// The corners are scaled by s.
inline std::string viereck(const std::string& m, float s, std::initializer_list<float> ecken) {
    std::string t = "polygon\n" + m + "4\n";
    int k = 0;
    char zahl[32];
    for (float e : ecken) {
        std::snprintf(zahl, sizeof zahl, "%g", e * s);
        t += zahl;
        t += ++k % 3 == 0 ? "\n" : " ";
    }
    return t + "0\n";
}

// The room x, z in [-2, 2], y in [0, 3], scaled by s; the floor is y = 0. The lamp hangs at
// (0, 2.5, 0).
inline std::string raum(bool decke, float s = 1) {
    std::string weiss = material("0.8 0.8 0.8"), rot = material("0.8 0.2 0.2"),
                gruen = material("0.2 0.8 0.2");
    std::string t = "lampe\n0 " + std::to_string(2.5f * s) + " 0\n1 1 1\n0.1\n";
    t += viereck(weiss, s, {-2, 0, -2, 2, 0, -2, 2, 0, 2, -2, 0, 2});  // floor first
    if (decke) t += viereck(weiss, s, {-2, 3, -2, -2, 3, 2, 2, 3, 2, 2, 3, -2});
    t += viereck(rot, s, {-2, 0, -2, -2, 0, 2, -2, 3, 2, -2, 3, -2});
    t += viereck(gruen, s, {2, 0, -2, 2, 3, -2, 2, 3, 2, 2, 0, 2});
    t += viereck(weiss, s, {-2, 0, 2, 2, 0, 2, 2, 3, 2, -2, 3, 2});
    t += viereck(weiss, s, {-2, 0, -2, -2, 3, -2, 2, 3, -2, 2, 0, -2});
    return t;
}

inline std::string kasten() { return raum(true); }

inline std::string mitklotzundkugel() {
    return raum(true) + "block\n" + material("0.6 0.6 0.9") +
           "-1.5 0 -1.5\n-0.5 0 -1.5\n-0.5 0 -0.5\n-1.5 0 -0.5\n"
           "-1.5 1 -1.5\n-0.5 1 -1.5\n-0.5 1 -0.5\n-1.5 1 -0.5\n0\n"
           "sphere\n" + material("0.9 0.9 0.5") + "1 0.6 0.8 0.6 0 0\n0\n";
}

// The mirror leans back from the floor; it reflects 0.8 of what reaches it.
inline std::string mitspiegel(float s = 1) {
    return raum(true, s) + viereck(material("1 1 1", 0.8f, 0.2f), s,
                                   {-1, 0.2f, 1.9f, 1, 0.2f, 1.9f, 1, 2.2f, 1.5f, -1, 2.2f, 1.5f});
}

inline std::string rundekoerper() {
    return raum(false) + "elipsoid\n" + material("0.9 0.6 0.3") +
           "-1 0.5 -1 0.6 0.4 0.5 0 0.3 0\n0\n"
           "torus\n" + material("0.3 0.6 0.9") + "1 0.3 1 0.6 0.2 0 0 0\n0\n"
           "cone\n" + material("0.7 0.7 0.7") + "1 0 -1 1 1.5 -1 0.3 0.3 0\n0\n";
}

// The numbers scaled by s, separated by blanks.
inline std::string skaliert(float s, std::initializer_list<float> z) {
    std::string t;
    char zahl[32];
    for (float e : z) {
        std::snprintf(zahl, sizeof zahl, t.empty() ? "%g" : " %g", e * s);
        t += zahl;
    }
    return t;
}

// The closed box scaled by s with every kind of radiosity mesh and light: a block, a sphere, an
// ellipsoid, a torus, a cylinder, a cone, a triangle, the mirror, a spotlight and an area light
// beside the lamp.
inline std::string allerlei(float s) {
    std::string t = mitspiegel(s) + "block\n" + material("0.6 0.6 0.9");
    for (float y : {0.0f, 0.5f})
        t += skaliert(s, {-1.8f, y, -1.8f}) + "\n" + skaliert(s, {-1.2f, y, -1.8f}) + "\n" +
             skaliert(s, {-1.2f, y, -1.2f}) + "\n" + skaliert(s, {-1.8f, y, -1.2f}) + "\n";
    t += "0\nsphere\n" + material("0.9 0.9 0.5") + skaliert(s, {1.2f, 0.4f, 0.8f, 0.4f}) +
         " 0 0\n0\n";
    t += "elipsoid\n" + material("0.9 0.6 0.3") +
         skaliert(s, {-0.8f, 0.4f, 0.6f, 0.4f, 0.3f, 0.35f}) + " 0 0.3 0\n0\n";
    t += "torus\n" + material("0.3 0.6 0.9") + skaliert(s, {1, 0.2f, -1, 0.4f, 0.15f}) +
         " 0 0 0\n0\n";
    t += "cone\n" + material("0.7 0.7 0.7") +
         skaliert(s, {0, 0, -1.5f, 0, 1, -1.5f, 0.25f, 0.25f}) + " 0\n0\n";
    t += "cone\n" + material("0.7 0.5 0.7") + skaliert(s, {1.5f, 0, 0, 1.5f, 0.8f, 0, 0.3f}) +
         " 0 0\n0\n";
    t += "polygon\n" + material("0.5 0.8 0.5") + "3\n" + skaliert(s, {-1.9f, 0.1f, 0.5f}) +
         "\n" + skaliert(s, {-1.9f, 1.2f, 1}) + "\n" + skaliert(s, {-1.9f, 0.1f, 1.5f}) +
         "\n0\n";
    t += "spotlight\n" + skaliert(s, {1.5f, 2.8f, 1.5f}) +
         "\n-0.4 -1 -0.4\n1 0.9 0.8\n0.1 0.5\n";
    t += "lightpoly\n";
    t += skaliert(s, {-0.5f, 2.9f, -0.5f}) + "\n" + skaliert(s, {0.5f, 2.9f, -0.5f}) + "\n" +
         skaliert(s, {0.5f, 2.9f, 0.5f}) + "\n" + skaliert(s, {-0.5f, 2.9f, 0.5f}) + "\n";
    return t + "1 1 1\n0.02 1 1 1.5\n";
}

// The hall x in [-3, 3], y in [0, 4], z in [-5, 5] with the lamp at (0, 3.5, 0), strength 0.2;
// open, it has no wall at z = 5. Floor first, then ceiling, the walls at x = -3, x = 3, z = -5
// and z = 5.
inline std::string halle(bool offen) {
    std::string weiss = material("0.8 0.8 0.8"), rot = material("0.8 0.2 0.2"),
                gruen = material("0.2 0.8 0.2");
    std::string t = "lampe\n0 3.5 0\n1 1 1\n0.2\n";
    t += viereck(weiss, 1, {-3, 0, -5, 3, 0, -5, 3, 0, 5, -3, 0, 5});
    t += viereck(weiss, 1, {-3, 4, -5, -3, 4, 5, 3, 4, 5, 3, 4, -5});
    t += viereck(rot, 1, {-3, 0, -5, -3, 0, 5, -3, 4, 5, -3, 4, -5});
    t += viereck(gruen, 1, {3, 0, -5, 3, 4, -5, 3, 4, 5, 3, 0, 5});
    t += viereck(weiss, 1, {-3, 0, -5, -3, 4, -5, 3, 4, -5, 3, 0, -5});
    if (!offen) t += viereck(weiss, 1, {-3, 0, 5, 3, 0, 5, 3, 4, 5, -3, 4, 5});
    return t;
}

inline std::string halleklotzkugel(bool offen) {
    return halle(offen) + "block\n" + material("0.6 0.6 0.9") +
           "-2 0 -3\n-0.5 0 -3\n-0.5 0 -1.5\n-2 0 -1.5\n"
           "-2 1.2 -3\n-0.5 1.2 -3\n-0.5 1.2 -1.5\n-2 1.2 -1.5\n0\n"
           "sphere\n" + material("0.9 0.9 0.5") + "1.2 0.8 1 0.8 0 0\n0\n";
}

inline std::string hallerund() {
    return halle(false) + "elipsoid\n" + material("0.9 0.6 0.3") +
           "-1.5 0.6 -2 0.9 0.6 0.7 0 0.3 0\n0\n"
           "torus\n" + material("0.3 0.6 0.9") + "1.5 0.3 1.5 0.8 0.25 0 0 0\n0\n"
           "cone\n" + material("0.7 0.7 0.7") + "1.5 0 -2 1.5 2 -2 0.4 0.4 0\n0\n";
}

// The mirror leans back from the floor near the back wall; it reflects 0.8 of what reaches it.
inline std::string hallespiegel() {
    return halle(false) + viereck(material("1 1 1", 0.8f, 0.2f), 1,
                                  {-1.5f, 0.2f, -4.8f, 1.5f, 0.2f, -4.8f, 1.5f, 2.7f, -4.3f,
                                   -1.5f, 2.7f, -4.3f});
}

inline float bodenlicht(patchtree* t, float* flaeche) {
    if (t == nullptr) return 0;
    if (!t->blatt()) return bodenlicht(t->teil1, flaeche) + bodenlicht(t->teil2, flaeche);
    if (!(t->normale.y > 0.5f)) return 0;
    *flaeche += t->flaeche;
    return t->flaeche * (t->farbe.r + t->farbe.g + t->farbe.b) / 3;
}

// The light on the upper side of the floor o (the first object of every room): the mean over
// its leaves and channels, weighted by area.
inline float bodenlicht(obj* o) {
    float A = 0, L = 0;
    for (patchtreelist* l = o->geometrie->getpatchlist(); l != nullptr; l = l->naechst)
        L += bodenlicht(l->baum, &A);
    return A > 0 ? L / A : 0;
}

}  // namespace kasten

#endif
