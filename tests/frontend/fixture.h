// Scene fixtures for running quolve, and reading its raw image files.
#ifndef QUOLVE_TESTS_FRONTEND_FIXTURE_H
#define QUOLVE_TESTS_FRONTEND_FIXTURE_H

#include "support/testdir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

struct Settings {
    int breite = 40, hoehe = 30;                // picture size
    int x1 = 0, y1 = 0, x2 = 40, y2 = 30;       // render rectangle
    std::string methode = "RY";
    int p = 0;                                  // block limit of the adaptive driver
    int pixel = 1;                              // pixel scale
};

inline Settings rect(int x1, int y1, int x2, int y2, int pixel = 1) {
    Settings s;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.pixel = pixel;
    return s;
}

inline std::string settingsText(const Settings& s) {
    // One ray per pixel ('N'), no depth of field: the same picture whichever driver computes it.
    return "x1:0 y1:0 x2:" + std::to_string(s.breite) + " y2:" + std::to_string(s.hoehe) + "\n" +
           "x1:" + std::to_string(s.x1) + " y1:" + std::to_string(s.y1) + " x2:" + std::to_string(s.x2) +
           " y2:" + std::to_string(s.y2) + "\n" + "x:1.0 m:" + s.methode + " p:" + std::to_string(s.p) +
           " a:0.5 t:0 d:0\n" + "Meth:N Pixel:" + std::to_string(s.pixel) + " Blende:0 Entf:10\n";
}

// A lamp and a red sphere in front of the camera, a path of `kameras` cameras, the planet file.
inline void write(const TempDir& dir, const Settings& s, int kameras) {
    dir.write("raytrace_1", settingsText(s));
    dir.write("scene",
              "lampe\n0 5 -5\n1 1 1\n1\n"
              "sphere\n1 0 0 0 1 0 0 1 0 1 1 N\n0 0 5 1 0 0\n0\n");
    std::string path = std::to_string(kameras) + "\n";
    for (int k = 0; k < kameras; ++k) path += "0 0 " + std::to_string(-k) + " 0 0 1\n";
    dir.write("scene_kameras", path);
    std::string stars;
    for (int k = 0; k < 11; ++k) stars += "0 0 0 0 0 0\n";
    dir.write("star_erg", stars);
}

// A raw image file: the rectangle and its pixels, r, g, b row by row.
struct Qv {
    bool ok = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<uint8_t> px;
    int w() const { return x2 > x1 ? x2 - x1 : 0; }
    // Pixel (x, y) of the picture, which must lie in the rectangle.
    const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y - y1) * w() + (x - x1)) * 3]; }
};

inline Qv parse(const std::string& bytes) {
    Qv q;
    if (bytes.size() < 8) return q;
    auto u16 = [&](size_t k) {
        return static_cast<int>(static_cast<uint8_t>(bytes[k])) | static_cast<int>(static_cast<uint8_t>(bytes[k + 1])) << 8;
    };
    q.x1 = u16(0);
    q.y1 = u16(2);
    q.x2 = u16(4);
    q.y2 = u16(6);
    q.px.assign(bytes.begin() + 8, bytes.end());
    const int h = q.y2 > q.y1 ? q.y2 - q.y1 : 0;
    q.ok = q.px.size() == static_cast<size_t>(q.w()) * h * 3;
    return q;
}

// The colour cube level of a byte for cube edge m, and the 8-bit intensity a screenshot shows for it.
inline int level(int v, int m) {
    float f = static_cast<float>(v) * (1.0f / 255.0f);
    return static_cast<int>(f * static_cast<float>(m - 1));
}
inline int shown(int v, int m) { return (level(v, m) * 65535 / (m - 1)) >> 8; }

// Renders the camera path in batch mode (side 1) and reads back the file of frame n.
inline Qv batch(const TempDir& dir, int n = 1) {
    RunResult r = runProgram(QUOLVE_BINARY, {"1", "1"});
    if (r.status != 1) return Qv();
    return parse(dir.read("scene_erg_" + std::to_string(n) + "_1.qv"));
}

}  // namespace fixture

#endif
