// Fuzz target for the GIF reader: any file must end in 0 or a fully usable texture.
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

#include "fuzz/fuzzdriver.h"
#include "geometry/gif.h"
#include "support/gifwrite.h"

static std::string datei() {
    static std::string name;
    if (name.empty()) {
        char tmpl[] = "/tmp/quolve-gif-fuzz-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd < 0) abort();
        close(fd);
        name = tmpl;
        atexit([] { unlink(name.c_str()); });
    }
    return name;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name = datei();
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) abort();
    fwrite(data, 1, size, f);
    fclose(f);
    texture t;
    if (ReadGIFImage(&t, name.c_str())) {
        if (!t.bildpunkte || t.breite == 0 || t.hoehe == 0) abort();
        // Every pixel is readable and lookups around the edges stay inside.
        unsigned sum = 0;
        for (size_t i = 0; i < size_t(t.breite) * t.hoehe; i++) sum += t.bildpunkte[i];
        long w = t.breite, h = t.hoehe;
        for (long r : {-1L, 0L, h - 1, h})
            for (long c : {-1L, 0L, w - 1, w}) sum += static_cast<unsigned>(t.bildfarbe(r, c).r * 256);
        volatile unsigned sink = sum;
        (void)sink;
    }
    return 0;
}

#ifndef FUZZ_NO_MAIN
static std::vector<uint8_t> pixels(size_t n, int colours, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& p : v) p = static_cast<uint8_t>(gen() % colours);
    return v;
}

int main() {
    // The reader's rejection messages would flood the test log; the sanitiser reports go
    // to file descriptor 2 directly and stay visible.
    FILE* still = fopen("/dev/null", "w");
    if (!still) return 1;
    stderr = still;
    std::vector<uint8_t> rgb(768);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = static_cast<uint8_t>(i * 37);
    using namespace gifwrite;
    std::vector<std::string> seeds = {
        file(5, 3, 0, rgb, pixels(15, 2, 1), 2),
        file(16, 16, 3, rgb, pixels(256, 16, 2), 4),
        header(40, 30, 7, rgb) + image(40, 30, 8) + blocks(pack(lzw(pixels(1200, 256, 3), 8), 8), 17) + ";",
        // Long enough to reach 12-bit codes and a full table without a clear.
        header(96, 64, 7, rgb) + image(96, 64, 8) + blocks(pack(lzw(pixels(6144, 256, 4), 8, true, false), 8)) + ";",
        header(60, 40, -1, rgb, "89a") + image(60, 40, 2) + blocks(pack(lzw(pixels(2400, 3, 5), 2, false), 2), 64) + ";",
        fromCodes(6, 1, 1, rgb, 2, {4, 1, 6, 7, 5}),
    };
    std::vector<std::string> extras = {std::string("GIF"), std::string("\xff\xff"), std::string("\x00\x01", 2),
                                       std::string("\x21\xf9"), std::string("\x0c\x0b")};
    return fuzzdriver::run(seeds, extras, 10000, 0x9e3779b97f4a7c15ull);
}
#endif
