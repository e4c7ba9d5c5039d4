/*
 * Computes repeatable noise in space and sums it into turbulence. A point is split per axis into a
 * lattice cell and a fraction; the eight corners of the cell are hashed into one table, and the
 * fractions weight the eight values read. The vector variants sample that scalar noise at several
 * points, and the octave loops add it at doubled frequency and halved weight.
 */
#include "geometry/turbo.h"

#include <cmath>
#include <cstdlib>

turbo::turbo() {
    srand(888);
    for (float& t : tabelle) t = static_cast<float>(rand() * (1.0 / 2147483648.0) - 0.5);
}

// Lattice cell and fraction of a non-negative coordinate. Past the int range every float is
// whole; the cell then wraps so that the hash stays defined.
static void zelle(float a, double* n, float* f) {
    if (a < 2147483648.0f) {
        int32_t i = static_cast<int32_t>(a);
        *n = i;
        *f = a - static_cast<float>(i);
    } else {
        *n = std::isfinite(a) ? std::fmod(static_cast<double>(a), 2147483648.0) : 0.0;
        *f = 0;
    }
}

static int hash(double n, int faktor) {
    // Keeps only the fraction of the product, so the result runs from 0 to faktor - 1: n = 1 with
    // faktor 173 gives int(106.9) = 106.
    double t = 0.6180339 * n;
    return static_cast<int>(faktor * (t - std::trunc(t)));
}

// The slope is 0 at f = 0 and f = 1, so neighbouring cells join without a crease.
static float ease(float f) { return f <= 0.5f ? 2 * f * f : 1 - 2 * (1 - f) * (1 - f); }

float turbo::noise_1(vector p) const {
    double n[3];
    float f[3];
    // Dropping the sign mirrors the noise at each coordinate plane: p and -p give the same value.
    zelle(std::fabs(p.x), &n[0], &f[0]);
    zelle(std::fabs(p.y), &n[1], &f[1]);
    zelle(std::fabs(p.z), &n[2], &f[2]);
    static const int faktor[3] = {173, 263, 337};
    int h[3][2];
    float w[3][2];
    for (int k = 0; k < 3; k++) {
        h[k][0] = hash(n[k], faktor[k]);
        h[k][1] = hash(n[k] + 1, faktor[k]);
        float s = ease(f[k]);
        w[k][0] = 1 - s;
        w[k][1] = s;
    }
    // The hashes add up to at most 172 + 262 + 336 = 770, so the mask wraps the index into the 512
    // entries.
    float summe = 0;
    for (int a = 0; a < 2; a++)
        for (int b = 0; b < 2; b++)
            for (int c = 0; c < 2; c++)
                summe += tabelle[(h[0][a] + h[1][b] + h[2][c]) & 511] * w[0][a] * w[1][b] * w[2][c];
    return summe;
}

void turbo::noise_3(vector p, vector* out) const {
    vector q = p + vector(173, 263, 337);
    vector r = q + vector(263, 337, 173);
    *out = vector(noise_1(p), noise_1(q), noise_1(r));
}

void turbo::dnoise_3(vector p, vector* out) const {
    // Forward differences over a step of 0.1, hence the factor 10.
    float m = noise_1(p);
    float dx = static_cast<float>(p.x + 0.1);
    float dy = static_cast<float>(p.y + 0.1);
    float dz = static_cast<float>(p.z + 0.1);
    out->x = (noise_1(vector(dx, p.y, p.z)) - m) * 10;
    out->y = (noise_1(vector(p.x, dy, p.z)) - m) * 10;
    out->z = (noise_1(vector(p.x, p.y, dz)) - m) * 10;
}

float turbo::getgturbo(vector p) const {
    float summe = 0;
    for (int j = 0; j < oktaven; j++) {
        summe += std::ldexp(noise_1(p), -j);
        p = p * 2.0f;
    }
    return std::fabs(summe);
}

vector turbo::getturbo(vector p) const {
    vector acc(0, 0, 0);
    for (int j = 0; j < oktaven; j++) {
        vector t;
        if (gradient)
            dnoise_3(p, &t);
        else
            noise_3(p, &t);
        acc = acc + t * std::ldexp(1.0f, -j);
        p = p * 2.0f;
    }
    return acc;
}
