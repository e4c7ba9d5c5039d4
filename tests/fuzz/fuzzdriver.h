// Fixed-run driver for the fuzz targets: seeded mutation of a few valid inputs. Built without
// FUZZ_NO_MAIN it supplies main; with libFuzzer define FUZZ_NO_MAIN and link -fsanitize=fuzzer.
#ifndef QUOLVE_TESTS_FUZZDRIVER_H
#define QUOLVE_TESTS_FUZZDRIVER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzzdriver {

// xorshift64*: the driver keeps clear of rand(), which the code under test uses.
struct Zufall {
    uint64_t s;
    explicit Zufall(uint64_t seed) : s(seed ? seed : 1) {}
    uint64_t next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ull;
    }
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
};

inline void mutate(std::string& s, Zufall& z, const std::vector<std::string>& extras) {
    int n = 1 + static_cast<int>(z.below(8));
    for (int i = 0; i < n; i++) {
        size_t pos = z.below(s.size() + 1);
        switch (z.below(8)) {
        case 0: if (pos < s.size()) s[pos] = static_cast<char>(s[pos] ^ (1 << z.below(8))); break;
        case 1: if (pos < s.size()) s[pos] = static_cast<char>(z.next()); break;
        case 2: s.insert(pos, 1, static_cast<char>(z.next())); break;
        case 3: if (pos < s.size()) s.erase(pos, 1 + z.below(8)); break;
        case 4: if (z.below(4) == 0) s.resize(pos); break;
        case 5: if (pos < s.size()) s.insert(z.below(s.size()), s.substr(pos, 1 + z.below(16))); break;
        case 6: {
            static const unsigned char special[] = {0x00, 0xff, 0x21, 0x2c, 0x80, 0x7f, 0x01, 0x0c};
            if (pos < s.size()) s[pos] = static_cast<char>(special[z.below(sizeof special)]);
            break;
        }
        default:
            if (!extras.empty()) {
                const std::string& e = extras[z.below(extras.size())];
                if (pos + e.size() <= s.size()) s.replace(pos, e.size(), e);
            }
            break;
        }
    }
}

// Runs the target on every seed and then on iterations mutants of them.
inline int run(const std::vector<std::string>& seeds, const std::vector<std::string>& extras, long iterations,
               uint64_t seed) {
    for (const auto& s : seeds)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    Zufall z(seed);
    for (long i = 0; i < iterations; i++) {
        std::string s = seeds[z.below(seeds.size())];
        mutate(s, z, extras);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    printf("%ld inputs ran cleanly\n", iterations + static_cast<long>(seeds.size()));
    return 0;
}

}  // namespace fuzzdriver

#endif
