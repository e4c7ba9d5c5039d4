// The mirror box for the two-pass method: a closed box of polygons with one lamp and a 2x2
// mirror, as input files for a world. Shared by the tests and the benchmark.
#ifndef QUOLVE_TESTS_SPIEGELKISTE_H
#define QUOLVE_TESTS_SPIEGELKISTE_H

#include <string>

// The scene of a box of edge e: x and y from -e/2 to e/2, z from -1 to e - 1, the lamp under the
// ceiling. Walls face into the box; the mirror hangs just in front of the left wall.
inline std::string spiegelkiste(float e) {
    auto zahl = [](float v) { return std::to_string(v); };
    const float a = e / 2, z0 = -1, z1 = e - 1, m = e / 2 - 1, s = 0.01f - a;
    auto ecke = [&](float x, float y, float z) { return zahl(x) + " " + zahl(y) + " " + zahl(z) + "\n"; };
    auto viereck = [&](const std::string& mat, const std::string& ecken) {
        return "polygon\n" + mat + "4\n" + ecken + "0\n";
    };
    const std::string wand = "0.8 0.8 0.8 0 1 0 0 0.8 0.2 10 1 N\n";
    return "lampe\n" + ecke(0, a - 0.5f, m) + "1 1 1\n4\n" +
           viereck(wand, ecke(-a, -a, z0) + ecke(a, -a, z0) + ecke(a, -a, z1) + ecke(-a, -a, z1)) +  // floor
           viereck(wand, ecke(-a, a, z0) + ecke(-a, a, z1) + ecke(a, a, z1) + ecke(a, a, z0)) +      // ceiling
           viereck(wand, ecke(-a, -a, z0) + ecke(-a, -a, z1) + ecke(-a, a, z1) + ecke(-a, a, z0)) +  // left
           viereck(wand, ecke(a, -a, z0) + ecke(a, a, z0) + ecke(a, a, z1) + ecke(a, -a, z1)) +      // right
           viereck(wand, ecke(-a, -a, z1) + ecke(a, -a, z1) + ecke(a, a, z1) + ecke(-a, a, z1)) +    // back
           viereck(wand, ecke(-a, -a, z0) + ecke(-a, a, z0) + ecke(a, a, z0) + ecke(a, -a, z0)) +    // front
           viereck("1 1 1 0 0.1 0.9 0 0.1 0.5 20 1 N\n",
                   ecke(s, -1, m - 1) + ecke(s, -1, m + 1) + ecke(s, 1, m + 1) + ecke(s, 1, m - 1));
}

// Settings for "RDY" on a picture of w x h pixels, a:0.5 t:0 d:1, the plain driver.
inline std::string spiegelkiste_einstellung(int w, int h) {
    const std::string r = "x1:0 y1:0 x2:" + std::to_string(w) + " y2:" + std::to_string(h) + "\n";
    return r + r + "x:1.0 m:RDY p:0 a:0.5 t:0 d:1\nMeth:N Pixel:1 Blende:0 Entf:10\n";
}

// The camera at the origin looking along +z, and the planet data every frame needs.
inline const char* const SPIEGELKISTE_KAMERA = "1\n0 0 0 0 0 1\n";
inline const char* const SPIEGELKISTE_STERNE =
    "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n"
    "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n";

#endif
