#include "geometry/gif.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <new>

// Reader state at file level: one load at a time.
static unsigned char gifheader[13];
static unsigned short gifimage[5];  // left, top, width, height, flags
static int packet[4096];            // last pixel of each code's string
static int pre[4096];               // code of the string without its last pixel, -1 for roots
static long x;                      // running pixel counter
static long xende;                  // pixels of the image being decoded; nothing is written beyond

// Longest string a code can stand for: each table entry is one pixel longer than its prefix.
static const int MAXKETTE = 4096;

texture::~texture() {
    delete[] bildpunkte;
    delete naechst;
}

const color& texture::bildfarbe(long zeile, long spalte) const {
    long w = breite, h = hoehe;
    if (!bildpunkte || w == 0 || h == 0) return palette[0];
    long i = zeile * w + spalte;
    if (i < 0 || i >= w * h) {
        if (zeile < 0) zeile = 0;
        if (zeile >= h) zeile = h - 1;
        if (spalte < 0) spalte = 0;
        if (spalte >= w) spalte = w - 1;
        i = zeile * w + spalte;
    }
    return palette[bildpunkte[i]];
}

bool readtextinfo(texture* t, const char* name) { return ReadGIFImage(t, name) != 0; }

unsigned short getWinWordFILE(FILE* f, char order) {
    if (order != 'I' && order != 'M') return 0;
    unsigned a = static_cast<unsigned>(getc(f)) & 0xffu;
    unsigned b = static_cast<unsigned>(getc(f)) & 0xffu;
    return static_cast<unsigned short>(order == 'I' ? (b << 8 | a) : (a << 8 | b));
}

int testbits(int code) {
    for (int n = 0; n < MAXKETTE && pre[code] != -1; n++) code = pre[code];
    return code;
}

void setpoint2(unsigned char* buf, int code) {
    // The string runs from its root to code; walk back from code and fill from the end.
    int len = 0;
    for (int k = code; k != -1 && len < MAXKETTE; k = pre[k]) len++;
    long pos = x + len;
    for (int k = code; k != -1 && pos > x; k = pre[k]) {
        pos--;
        if (pos < xende) buf[pos] = static_cast<unsigned char>(packet[k]);
    }
    x += len;
    if (x > xende) x = xende;
}

// Bytes left in f after the current position, or -1 when unknown.
static long restlaenge(FILE* f) {
    struct stat st;
    long pos = ftell(f);
    if (pos < 0 || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size > pos ? static_cast<long>(st.st_size - pos) : 0;
}

// Decodes the data sub-blocks into buf. Ends at the end code, a zero-length block, the end of
// the file, a code the table cannot hold yet, or once every pixel is written.
static void dekodiere(FILE* f, unsigned char* buf, int cs) {
    x = 0;
    const int clear = 1 << cs, end = clear + 1;
    for (int j = 0; j <= clear + 1; j++) {
        packet[j] = j;
        pre[j] = -1;
    }
    int next = clear + 2, width = cs + 1, mask = (1 << width) - 1;
    int old = -1;
    uint32_t bits = 0;
    int nbits = 0;
    for (;;) {
        int len = getc(f);
        if (len == EOF || len == 0) return;
        for (int n = 0; n < len; n++) {
            int byte = getc(f);
            if (byte == EOF) return;
            bits |= static_cast<uint32_t>(byte) << nbits;
            nbits += 8;
            while (nbits >= width) {
                int code = static_cast<int>(bits & static_cast<uint32_t>(mask));
                bits >>= width;
                nbits -= width;
                if (code == end) return;
                if (code == clear) {
                    next = clear + 2;
                    width = cs + 1;
                    mask = (1 << width) - 1;
                    old = -1;
                    continue;
                }
                int first;
                if (old == -1) {
                    if (code >= next) return;  // only a root may start a string
                    setpoint2(buf, code);
                    old = code;
                    if (x >= xende) return;
                    continue;
                }
                if (code < next) {
                    setpoint2(buf, code);
                    first = testbits(code);
                } else {
                    if (code > next) return;  // no such string yet: the stream is broken
                    first = testbits(old);
                    setpoint2(buf, old);
                    setpoint2(buf, first);
                }
                if (next < 4096) {
                    packet[next] = first;
                    pre[next] = old;
                    next++;
                    if (next > mask && next <= 4095) {
                        width++;
                        mask = (1 << width) - 1;
                    }
                }
                old = code;
                if (x >= xende) return;
            }
        }
    }
}

int ReadGIFImage(texture* t, const char* name) {
    FILE* f = fopen(name, "rb");
    if (!f) return 0;
    size_t got = fread(gifheader, 1, sizeof gifheader, f);
    if (got < 3 || memcmp(gifheader, "GIF", 3) != 0) {
        fputs("Falsches Dateiformat, keine *.gif Datei.\n", stderr);
        fclose(f);
        return 0;
    }
    if (got < sizeof gifheader) {
        fclose(f);
        return 0;
    }
    unsigned char flags = gifheader[10];
    if (flags & 0x80) {
        int n = 1 << ((flags & 7) + 1);
        for (int k = 0; k < n; k++) {
            int r = getc(f), g = getc(f), b = getc(f);
            if (b == EOF) {
                fclose(f);
                return 0;
            }
            t->palette[k] = color(r / 256.0f, g / 256.0f, b / 256.0f);
        }
    }
    int sep = getc(f);
    if (sep == 0x21) {
        fputs("Kein Erweiterungsblock in *.gif Datei gefunden.\n", stderr);
        fclose(f);
        return 0;
    }
    for (int k = 0; k < 4; k++) gifimage[k] = getWinWordFILE(f, 'I');
    gifimage[4] = static_cast<unsigned short>(getc(f) & 0xff);
    int cs = getc(f);
    if (sep == EOF || cs == EOF) {
        fclose(f);
        return 0;
    }
    t->breite = gifimage[2];
    t->hoehe = gifimage[3];
    // A zero-sized image has no pixel to map; a code size above 11 leaves no room in the tables.
    if (t->breite == 0 || t->hoehe == 0 || cs > 11) {
        fclose(f);
        return 0;
    }
    size_t anzahl = static_cast<size_t>(t->breite) * t->hoehe;
    // Refuse large sizes that the rest of the file could never fill, before allocating them:
    // the k-th code of a stream stands for at most k pixels, and never more than MAXKETTE.
    long rest = restlaenge(f);
    if (rest >= 0 && anzahl > (size_t(1) << 20)) {
        uint64_t n = static_cast<uint64_t>(rest) * 8 / static_cast<uint64_t>(cs + 1) + 1;
        uint64_t k = MAXKETTE;
        uint64_t moeglich = n <= k ? n * (n + 1) / 2 : k * (k + 1) / 2 + (n - k) * k;
        if (anzahl > moeglich) {
            fclose(f);
            return 0;
        }
    }
    delete[] t->bildpunkte;
    t->bildpunkte = speicherreicht(anzahl, 1) ? new (std::nothrow) unsigned char[anzahl]() : nullptr;
    if (!t->bildpunkte) {
        fputs("Nicht genügend Speicher um *.gif Datei zu lesen.\n", stderr);
        fclose(f);
        return 0;
    }
    xende = static_cast<long>(anzahl);
    dekodiere(f, t->bildpunkte, cs);
    fclose(f);
    return 1;
}
