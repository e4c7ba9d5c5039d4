// A small GIF writer for tests: LZW code streams, bit packing, sub-blocks and file layout.
#ifndef QUOLVE_TESTS_GIFWRITE_H
#define QUOLVE_TESTS_GIFWRITE_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gifwrite {

// Standard LZW over palette indices with minimum code size cs. When the table holds 4096
// entries the encoder either sends a clear code (clearWhenFull) or goes on without new entries.
inline std::vector<int> lzw(const std::vector<uint8_t>& pix, int cs, bool clearFirst = true,
                            bool clearWhenFull = true) {
    const int clear = 1 << cs, end = clear + 1;
    std::vector<int> codes;
    if (clearFirst) codes.push_back(clear);
    if (pix.empty()) {
        codes.push_back(end);
        return codes;
    }
    std::map<std::pair<int, int>, int> dict;
    int next = clear + 2;
    int w = pix[0];
    for (size_t i = 1; i < pix.size(); i++) {
        int k = pix[i];
        auto it = dict.find({w, k});
        if (it != dict.end()) {
            w = it->second;
            continue;
        }
        codes.push_back(w);
        if (next < 4096) {
            dict[{w, k}] = next++;
        } else if (clearWhenFull) {
            codes.push_back(clear);
            dict.clear();
            next = clear + 2;
        }
        w = k;
    }
    codes.push_back(w);
    codes.push_back(end);
    return codes;
}

// Packs codes least significant bit first, the width following the decoder's table: the first
// code after a clear adds no entry, every later one adds one until the table holds 4096, and
// the width grows when the next free entry passes the largest code of the current width.
// widths, when given, receives the width used for each code.
inline std::vector<uint8_t> pack(const std::vector<int>& codes, int cs, std::vector<int>* widths = nullptr) {
    const int clear = 1 << cs, end = clear + 1;
    std::vector<uint8_t> out;
    uint32_t buf = 0;
    int nbits = 0;
    int next = clear + 2, width = cs + 1;
    bool fresh = true;
    for (int code : codes) {
        if (widths) widths->push_back(width);
        buf |= static_cast<uint32_t>(code) << nbits;
        nbits += width;
        while (nbits >= 8) {
            out.push_back(static_cast<uint8_t>(buf & 0xff));
            buf >>= 8;
            nbits -= 8;
        }
        if (code == clear) {
            next = clear + 2;
            width = cs + 1;
            fresh = true;
        } else if (code == end) {
            // nothing
        } else if (fresh) {
            fresh = false;
        } else if (next < 4096) {
            next++;
            if (next > (1 << width) - 1 && next <= 4095) width++;
        }
    }
    if (nbits > 0) out.push_back(static_cast<uint8_t>(buf & 0xff));
    return out;
}

// Splits data into sub-blocks of at most blocksize bytes, closed by a zero-length block.
inline std::string blocks(const std::vector<uint8_t>& data, size_t blocksize = 255, bool terminator = true) {
    std::string s;
    for (size_t i = 0; i < data.size(); i += blocksize) {
        size_t n = data.size() - i < blocksize ? data.size() - i : blocksize;
        s += static_cast<char>(n);
        s.append(reinterpret_cast<const char*>(data.data() + i), n);
    }
    if (terminator) s += '\0';
    return s;
}

inline void word(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}

// Header, logical screen descriptor and, when tableBits >= 0, a global colour table of
// 2^(tableBits+1) entries taken from rgb (three bytes each, missing ones 0).
inline std::string header(unsigned w, unsigned h, int tableBits, const std::vector<uint8_t>& rgb,
                          const char* version = "87a") {
    std::string s = std::string("GIF") + version;
    word(s, w);
    word(s, h);
    s += static_cast<char>(tableBits >= 0 ? 0x80 | tableBits : 0);
    s += '\0';
    s += '\0';
    if (tableBits >= 0) {
        size_t n = size_t(3) << (tableBits + 1);
        for (size_t i = 0; i < n; i++) s += static_cast<char>(i < rgb.size() ? rgb[i] : 0);
    }
    return s;
}

// Image separator, descriptor and minimum code size.
inline std::string image(unsigned w, unsigned h, int cs) {
    std::string s = ",";
    word(s, 0);
    word(s, 0);
    word(s, w);
    word(s, h);
    s += '\0';
    s += static_cast<char>(cs);
    return s;
}

// A whole file of w x h pixels given as a code stream, with a table of 2^(tableBits+1) colours.
inline std::string fromCodes(unsigned w, unsigned h, int tableBits, const std::vector<uint8_t>& rgb,
                             int cs, const std::vector<int>& codes) {
    return header(w, h, tableBits, rgb) + image(w, h, cs) + blocks(pack(codes, cs)) + ";";
}

// A whole file of w x h pixels, LZW-encoded.
inline std::string file(unsigned w, unsigned h, int tableBits, const std::vector<uint8_t>& rgb,
                        const std::vector<uint8_t>& pix, int cs) {
    return fromCodes(w, h, tableBits, rgb, cs, lzw(pix, cs));
}

}  // namespace gifwrite

#endif
