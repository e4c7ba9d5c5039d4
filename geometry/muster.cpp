/*
 * Computes procedural surface colours: a point plus an offset is divided by the cell size, and the
 * whole and fractional parts of the result pick one of two colours or an entry of a 343-colour
 * table. getmust chooses the pattern by kind and blends its colour into the caller's. The
 * constructor must run first, since it fills the table and, if wanted, the random dropout bits
 * that the patterns consult. Patterns form a list in which each one owns its successor.
 */
#include "geometry/muster.h"

#include <cmath>
#include <cstdlib>

// Disc radius 0.4 of a cell, squared in single precision.
static const float KREIS2 = 0.4f * 0.4f;

// Converting NaN or an out-of-range float to int is undefined, so those cases are settled first.
// 2147483647.0f rounds to 2^31, hence >= and not >.
int32_t ganzteil(float t) {
    if (!(t == t)) return 0;
    if (t >= 2147483647.0f) return INT32_MAX;
    if (t <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(t);
}

// Keeps the sign: -1.25 gives -0.25, so callers take fabs before or after.
float bruchteil(float t) { return t - std::trunc(t); }

int ausfallindex(int32_t e) {
    uint32_t betrag = e < 0 ? 0u - static_cast<uint32_t>(e) : static_cast<uint32_t>(e);
    // Decimal digits are dropped until at most 100 remains: 12345 becomes 1234, 123, then 12.
    unsigned i = betrag & 0xffffu;
    while (i > 100) i /= 10;
    // The reduction may stop at 100, one past the bits: take the last one.
    return i == 100 ? 99 : static_cast<int>(i);
}

// Drawn once per pattern, so a cell's dropout stays the same for every point looked up in it.
void ausfallziehen(bool* ausfall) {
    for (int i = 0; i < 100; i++) ausfall[i] = rand() * (1.0 / 2147483648.0) > 0.5;
}

void mischfarbe(color* c, color p, float m) {
    color q(p.r, p.g, p.b);
    float n = 1.0f - m;
    *c = color(n * c->r + m * q.r, n * c->g + m * q.g, n * c->b + m * q.b);
}

muster::muster(muster* prev, unsigned char number, unsigned short kind, bool dropout, float weight,
               float cellwidth, float cellheight, color first, color second)
    : mischung(weight), nummer(number), art(kind), maxiter(200), sx(cellwidth), sy(cellheight),
      farbe1(first.r, first.g, first.b), farbe2(second.r, second.g, second.b), zufall(dropout) {
    // Red runs fastest, then green, then blue: index 100 is l=2, k=0, j=2, a third of farbe1's red
    // and blue.
    for (int j = 0; j <= 6; j++)
        for (int k = 0; k <= 6; k++)
            for (int l = 0; l <= 6; l++)
                tabelle[l + 7 * k + 49 * j] =
                    color(l / 6.0f * farbe1.r, k / 6.0f * farbe1.g, j / 6.0f * farbe1.b);
    if (zufall) ausfallziehen(ausfall);
    if (prev) prev->naechst = this;
}

// Deletes the rest of the list recursively, so linked patterns must come from new and be deleted
// only through the head.
muster::~muster() { delete naechst; }

bool muster::ausfrand(float a, float b) const {
    // Unsigned arithmetic lets large cell numbers wrap without overflow. Cells 1 and 0 give 2 * 1
    // + 50 = 52, which is bit 52.
    uint32_t e = (static_cast<uint32_t>(ganzteil(a)) + 1u) * (static_cast<uint32_t>(ganzteil(b)) + 1u) + 50u;
    return ausfall[ausfallindex(static_cast<int32_t>(e))];
}

color muster::karo(vector offset, vector point) const {
    vector s = offset + point;
    float u = s.x / sx, v = s.y / sy;
    int i = (ganzteil(u) & 0xffff) != 0 ? 1 : 0;
    int j = (ganzteil(v) & 0xffff) != 0 ? 1 : 0;
    if (zufall && ausfrand(static_cast<float>(i), static_cast<float>(j))) return farbe1;
    return i == j ? farbe2 : farbe1;
}

color muster::line(vector offset, vector point) const {
    vector s = offset + point;
    float v = s.y / sy;
    unsigned short k = static_cast<unsigned short>(ganzteil(v));
    if (zufall && ausfrand(1.0f, static_cast<float>(k))) return farbe1;
    return (k & 1) == 0 ? farbe1 : farbe2;
}

color muster::elips(vector offset, vector point) const {
    vector s = offset + point;
    float u = s.x / sx, v = s.y / sy;
    if (zufall && ausfrand(u, v)) return farbe1;
    float a = std::fabs(bruchteil(u)) - 0.5f;
    float b = std::fabs(bruchteil(v)) - 0.5f;
    // Distance from the cell centre: u=2.95, v=2.5 gives 0.2025 - 0.16 > 0, outside the disc.
    float d = a * a + b * b - KREIS2;
    return d > 0 ? farbe1 : farbe2;
}

color muster::apfel(vector offset, vector point) const {
    vector s = offset + point;
    float u = std::fabs(s.x / sx), v = std::fabs(s.y / sy);
    if (zufall && ausfrand(u, v)) return farbe1;
    float fu = bruchteil(u), fv = bruchteil(v);
    float re = 2.3f * (1.0f - fu) - 1.65f;
    float im = 2.3f * fv - 1.2f;
    unsigned short i = apfeli(re, im, maxiter);
    return tabelle[i < 344 ? i : 343];
}

color muster::julia(vector offset, vector point) const {
    vector s = offset + point;
    float u = std::fabs(s.x / sx), v = std::fabs(s.y / sy);
    if (zufall && ausfrand(u, v)) return farbe1;
    float fu = bruchteil(u), fv = bruchteil(v);
    float re = 0.56f * (1.0f - fu) + 0.1f;
    float im = 0.56f * fv + 0.2f;
    unsigned short i = juliai(re, im, maxiter);
    return tabelle[i < 344 ? i : 343];
}

color muster::wolk(vector offset, vector point) const {
    vector s = offset + point;
    float u = s.x / sx, v = s.y / sy;
    if (zufall && ausfrand(u, v)) return farbe1;
    // Drawn on each lookup, so the same point can change colour. Within the disc farbe2 becomes
    // likelier as b grows, about 90% at b=0.4.
    float w = static_cast<float>(rand() * (1.0 / 2147483648.0) - 0.5);
    float a = std::fabs(bruchteil(u)) - 0.5f;
    float b = std::fabs(bruchteil(v)) - 0.5f;
    float d = a * a + b * b - KREIS2;
    if (d > 0) return farbe1;
    if (w + b > 0) return farbe2;
    return 0.7f * farbe2;
}

unsigned short muster::apfeli(float re, float im, unsigned short count) const {
    float zr = 0, zi = 0;
    unsigned short r = count;
    // A count of 0 would wrap at --r below.
    if (r == 0) return 1;
    for (;;) {
        if (zr * zr + zi * zi >= 10.0f) break;
        float nr = zr * zr - zi * zi + re;
        float ni = 2.0f * zr * zi + im;
        zr = nr;
        zi = ni;
        if (--r == 0) break;
    }
    // Steps left plus one: points that never escape give 1, a dark table entry, and quick escapes
    // give high indices.
    return static_cast<unsigned short>(r + 1);
}

unsigned short muster::juliai(float re, float im, unsigned short count) const {
    float zr = re, zi = im;
    unsigned short r = count;
    for (;;) {
        if (r == 0) break;
        float nr = zr * zr - zi * zi + 0.5f;
        float ni = 2.0f * zr * zi + 0.1f;
        r--;
        // Tests the value before this step, after r was lowered, so an immediate escape returns
        // count.
        if (zr * zr + zi * zi >= 4.0f) break;
        zr = nr;
        zi = ni;
    }
    return static_cast<unsigned short>(r + 1);
}

void muster::getmust(color* c, vector offset, vector point) const {
    color p;
    switch (art) {
    case 0: p = farbe1; break;
    case 1: p = karo(offset, point); break;
    case 2: p = line(offset, point); break;
    case 3: p = elips(offset, point); break;
    case 4: p = apfel(offset, point); break;
    case 5: p = julia(offset, point); break;
    case 6: p = wolk(offset, point); break;
    // An unknown kind replaces the colour outright, ignoring mischung.
    default: *c = farbe1; return;
    }
    mischfarbe(c, p, mischung);
}
