#include "geometry/vect.h"

#include <cmath>

vector unit(vector v) {
    float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (std::fabs(l) > 1e-8) {
        float inv = 1.0f / l;
        return v * inv;
    }
    return vector(0, 0, 0);
}

static float clampTop(float c) { return (c > 1.0f || std::isnan(c)) ? 1.0f : c; }

color::color(float ar, float ag, float ab) : r(clampTop(ar)), g(clampTop(ag)), b(clampTop(ab)) {}

uint8_t colorbyte(float channel) {
    double v = static_cast<double>(channel) * 255.0;
    // Outside the 64-bit range (or NaN) the conversion would be undefined; the hardware answers
    // the integer indefinite value there, whose low byte is 0.
    if (!(v > -9.2e18 && v < 9.2e18)) return 0;
    return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(v)) & 0xffu);
}

cbyte::cbyte(color c) : r(colorbyte(c.r)), g(colorbyte(c.g)), b(colorbyte(c.b)) {}

float abs(vector v) {
    float s = v.x * v.x + v.y * v.y + v.z * v.z;
    return s == 0 ? 0.0f : std::sqrt(s);
}

float abs(color c) {
    float s = c.r * c.r + c.g * c.g + c.b * c.b;
    return s == 0 ? 0.0f : std::sqrt(s);
}

int abs_int(int i) { return i < 0 ? -i : i; }

int f2w(float x) {
    double v = static_cast<double>(x) + 0.5;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

float fsign(float x) { return x < 0 ? -1.0f : 1.0f; }

bool feq(float a, float b, float e) { return a - e <= b && b <= a + e; }

float damping(float a, float b, float c) {
    float q = static_cast<float>((b - a) * (0.25 * (b - a)));
    if (std::fabs(q) < 1e-5) return 1.0f;
    float f = (c - a) * (b - c);
    return static_cast<float>(static_cast<double>(f) * f * (1.0 / (static_cast<double>(q) * q)));
}

void rotationVN(vector* v, vector n) {
    float h = std::sqrt(n.y * n.y + n.z * n.z);
    vector a = *v;
    if (std::fabs(h) <= 1e-12) {
        float s = fsign(n.x);
        *v = vector(s * a.z, a.y, -s * a.x);
        return;
    }
    float m = abs(n);
    float hm = h * m;
    v->x = (h / m) * a.x + (n.x / m) * a.z;
    v->y = (-n.x * n.y / hm) * a.x + (n.z / h) * a.y + (n.y / m) * a.z;
    v->z = (-n.x * n.z / hm) * a.x + (-n.y / h) * a.y + (n.z / m) * a.z;
}

void rotationVZ(vector* v, vector n) {
    float h = std::sqrt(n.y * n.y + n.z * n.z);
    vector a = *v;
    if (std::fabs(h) <= 1e-12) {
        float s = fsign(n.x);
        *v = vector(-s * a.z, a.y, s * a.x);
        return;
    }
    float m = abs(n);
    float hm = h * m;
    v->x = (h / m) * a.x + (-n.x * n.y / hm) * a.y + (-n.x * n.z / hm) * a.z;
    v->y = (n.z / h) * a.y + (-n.y / h) * a.z;
    v->z = (n.x / m) * a.x + (n.y / m) * a.y + (n.z / m) * a.z;
}

void rotation(vector* p, vector c, vector w) {
    if (w.x != 0) {
        float s = std::sin(w.x), co = std::cos(w.x);
        vector d = *p - c;
        p->y = c.y + co * d.y - s * d.z;
        p->z = c.z + s * d.y + co * d.z;
        p->x = c.x + d.x;
    }
    if (w.y != 0) {
        float s = std::sin(w.y), co = std::cos(w.y);
        vector d = *p - c;
        p->x = c.x + co * d.x + s * d.z;
        p->z = c.z - s * d.x + co * d.z;
        p->y = c.y + d.y;
    }
    if (w.z != 0) {
        float s = std::sin(w.z), co = std::cos(w.z);
        vector d = *p - c;
        p->x = c.x + co * d.x - s * d.y;
        p->y = c.y + s * d.x + co * d.y;
        p->z = c.z + d.z;
    }
}

int solve_quad(float a, float b, float c, float* x1, float* x2) {
    if (std::fabs(a) < 1e-8) {
        if (std::fabs(b) < 1e-8) return 0;
        *x1 = -c / b;
        return 1;
    }
    double d = static_cast<double>(b) * b - 4.0 * c * a;
    if (std::fabs(d) < 1e-8) {
        *x1 = static_cast<float>(-b * 0.5 / a);
        return 1;
    }
    if (d < 0) return 0;
    double s = std::sqrt(d);
    *x1 = static_cast<float>((-b + s) * 0.5 / a);
    *x2 = static_cast<float>((-b - s) * 0.5 / a);
    return 2;
}

bool test_gleich(vector A, vector B) {
    return std::fabs(A.x - B.x) + std::fabs(A.y - B.y) + std::fabs(A.z - B.z) < 1e-5;
}

bool testebene(vector A, vector B, vector C, vector D) {
    if (test_gleich(A, B) || test_gleich(A, C) || test_gleich(A, D) || test_gleich(B, C) ||
        test_gleich(B, D) || test_gleich(C, D))
        return false;
    return std::fabs(dot(A - B, cross(C - B, D - B))) <= 0.001;
}

float abs_punkt_ebene(vector A, vector B, vector C, vector D) {
    return dot(cross(D - C, A - C), B - C);
}

vector absgeradepunkt(vector P, vector Q, vector R) {
    vector rp = R - P;
    return rp - Q * dot(rp, Q);
}
