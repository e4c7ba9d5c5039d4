// What the window of quolve should show: the batch render's picture through the colour cube, or a test pattern.
#ifndef QUOLVE_TESTS_FRONTEND_WINDOW_H
#define QUOLVE_TESTS_FRONTEND_WINDOW_H

#include "frontend/fixture.h"
#include "frontend/xdrive.h"

#include <pwd.h>

namespace window {

// Both test displays end with a cube of edge 6 (216 cells), in the default or in a private map.
constexpr int M = 6;

// Screen pixel (x, y) of the drawing area: the logical pixel's colour from the batch file when it lies in
// the rendered rectangle, else black.
inline std::function<std::vector<int>(int, int)> picture(const fixture::Qv& f, int s) {
    return [&f, s](int x, int y) -> std::vector<int> {
        const int lx = x / s, ly = y / s;
        if (lx < f.x1 || lx >= f.x2 || ly < f.y1 || ly >= f.y2) return {0, 0, 0};
        const uint8_t* p = f.at(lx, ly);
        return {fixture::shown(p[0], M), fixture::shown(p[1], M), fixture::shown(p[2], M)};
    };
}

// Test pattern k over a drawing area of w x h: the cube levels a across and b down.
inline std::function<std::vector<int>(int, int)> pattern(int k, int w, int h) {
    return [k, w, h](int x, int y) -> std::vector<int> {
        const int a = M * x / w, b = M * y / h;
        int v[3] = {0, 0, 0};
        if (k == 1) {
            v[0] = a;
            v[2] = b;
        } else if (k == 2) {
            v[0] = a;
            v[1] = b;
        } else {
            v[1] = a;
            v[2] = b;
        }
        std::vector<int> c;
        for (int ch = 0; ch < 3; ++ch) c.push_back(fixture::shown(v[ch] * 255 / (M - 1), M));
        return c;
    };
}

// The name the notice is made out to.
inline std::string username() {
    const struct passwd* pw = getpwuid(getuid());
    if (!pw) return "ANONYMOUS";
    std::string g = pw->pw_gecos ? pw->pw_gecos : "";
    g = g.substr(0, g.find(','));
    return g.empty() ? pw->pw_name : g;
}

}  // namespace window

#endif
