// Fuzz target for the patterns and solid textures: any parameters and points, including
// zero cells, huge, infinite and NaN values, must give a colour without faults.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzzdriver.h"
#include "geometry/muster.h"
#include "geometry/text3d.h"

namespace {

// Takes values off the front of the input by moving p and shrinking n, so the order of the calls
// decides which bytes each value gets.
struct Leser {
    const uint8_t* p;
    size_t n;
    template <class T> T get() {
        T v{};
        // A value cut off by the end keeps zeros in its missing bytes: with 2 bytes left a float
        // gets k = 2, and at n = 0 it is 0.
        size_t k = n < sizeof v ? n : sizeof v;
        memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
    vector vec() {
        // Separate declarators fix the order x, y, z; as arguments of one call the reads could run
        // in any order.
        float x = get<float>(), y = get<float>(), z = get<float>();
        return vector(x, y, z);
    }
    color col() {
        color c;
        c.r = get<float>();
        c.g = get<float>();
        c.b = get<float>();
        return c;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Leser in{data, size};
    // The seed comes from the input, so the same bytes repeat the same rand() sequence.
    srand(in.get<uint8_t>());
    uint8_t flags = in.get<uint8_t>();
    unsigned short art = in.get<uint16_t>();
    unsigned short ringe = in.get<uint16_t>();
    float weight = in.get<float>(), a = in.get<float>(), b = in.get<float>();
    color c1 = in.col(), c2 = in.col();
    vector offset = in.vec(), achse = in.vec(), zelle = in.vec();
    // The remainder folds any 16-bit art into 0 to 8 here and 0 to 2 below: 7 gives 7 and 1.
    muster m(nullptr, in.get<uint8_t>(), art % 9, flags & 1, weight, a, b, c1, c2);
    texture3d t(nullptr, 1, art % 3, ringe, flags & 2, weight, a, zelle, achse, c1, c2);
    color c(1, 1, 1);
    do {
        // The body runs before n is tested, so an exhausted input still gets one point, the
        // origin.
        vector p = in.vec();
        m.getmust(&c, offset, p);
        t.gettext(&c, offset, p);
    } while (in.n > 0);
    volatile float sink = c.r + c.g + c.b;
    (void)sink;
    return 0;
}

#ifndef FUZZ_NO_MAIN
namespace {

std::string bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

template <class T> std::string b(T v) { return bytes(&v, sizeof v); }

// The four leading fields must keep the order and widths of the target's first reads, 6 bytes in
// all.
std::string eingabe(uint8_t seed, uint8_t flags, uint16_t art, uint16_t ringe, std::initializer_list<float> f) {
    std::string s = b(seed) + b(flags) + b(art) + b(ringe);
    for (float x : f) s += b(x);
    return s;
}

}  // namespace

int main() {
    std::vector<std::string> seeds;
    for (uint16_t art = 0; art < 8; art++)
        seeds.push_back(eingabe(7, 3, art, uint16_t(2 + art), {0.5f, 1, 1, 0.9f, 0.2f, 0.1f, 0.1f, 0.8f, 0.3f,
                                                              0.25f, 0.5f, 0, 0, 0, 1, 1, 1, 1, 0, 0,
                                                              0.3f, 0.7f, 2.5f, -4.5f, 9.5f, 0.1f, 300.5f, 300.5f, 1}));
    seeds.push_back(eingabe(1, 1, 4, 200, {1, 0.01f, 0.02f, 1, 1, 1, 0, 0, 0, 1e6f, -1e6f, 0, 1, 0, 0,
                                           0.1f, 0.1f, 0.1f, 1e9f, 1e9f, 1e9f}));
    float inf = INFINITY, nan = NAN;
    // 2147483648 and -2147483904 are the nearest floats outside the range of a 32-bit int; 1e-40
    // is subnormal.
    std::vector<std::string> extras = {b(0.0f), b(-0.0f), b(inf), b(-inf), b(nan), b(2147483648.0f),
                                       b(-2147483904.0f), b(1e-40f), b(uint16_t(128)), b(uint16_t(65535))};
    return fuzzdriver::run(seeds, extras, 200000, 0x243f6a8885a308d3ull);
}
#endif
