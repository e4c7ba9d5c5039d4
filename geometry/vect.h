// Value types of the scene model and the free geometry helpers.
#ifndef QUOLVE_GEOMETRY_VECT_H
#define QUOLVE_GEOMETRY_VECT_H

#include <cmath>
#include <cstdint>

// A point, a direction or a triple of rotation angles.
struct vector {
    float x = 0, y = 0, z = 0;
    vector() = default;
    vector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
};

inline vector operator+(vector a, vector b) { return vector(a.x + b.x, a.y + b.y, a.z + b.z); }
inline vector operator-(vector a, vector b) { return vector(a.x - b.x, a.y - b.y, a.z - b.z); }
inline vector operator-(vector a) { return vector(-a.x, -a.y, -a.z); }
inline vector operator*(vector a, float f) { return vector(a.x * f, a.y * f, a.z * f); }
inline vector operator*(float f, vector a) { return vector(f * a.x, f * a.y, f * a.z); }
// Component-wise product.
inline vector mul(vector a, vector b) { return vector(a.x * b.x, a.y * b.y, a.z * b.z); }
inline float dot(vector a, vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vector cross(vector a, vector b) {
    return vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// True when anzahl elements of groesse bytes each, held in that many large blocks of the
// allocator (each with its header and rounded up to whole pages), fit in the machine's physical
// memory (and when that is unknown). A request beyond it would only wake the kernel's
// out-of-memory killer.
bool speicherreicht(unsigned long long anzahl, unsigned long long groesse, unsigned bloecke = 1);

// What the C library's allocator takes for a small block of n bytes: n and its 8-byte header,
// rounded up to 16, at least 32.
constexpr unsigned long long kleinblock(unsigned long long n) {
    return n + 8 <= 32 ? 32 : (n + 8 + 15) / 16 * 16;
}

// The one normalisation: zero vector when the length is not above 1e-8.
inline vector unit(vector v) {
    float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (std::fabs(l) > 1e-8) {
        float inv = 1.0f / l;
        return v * inv;
    }
    return vector(0, 0, 0);
}

// A colour, nominally 0..1 per channel. Only the three-float constructor clamps (from above,
// NaN included); plain member assignment and products do not.
struct color {
    float r = 0, g = 0, b = 0;
    color() = default;
    color(float ar, float ag, float ab) : r(oben(ar)), g(oben(ag)), b(oben(ab)) {}

private:
    static float oben(float c) { return (c > 1.0f || std::isnan(c)) ? 1.0f : c; }
};

inline color operator+(color a, color b) { color c; c.r = a.r + b.r; c.g = a.g + b.g; c.b = a.b + b.b; return c; }
inline color operator*(color a, color b) { color c; c.r = a.r * b.r; c.g = a.g * b.g; c.b = a.b * b.b; return c; }
inline color operator*(color a, float f) { color c; c.r = a.r * f; c.g = a.g * f; c.b = a.b * f; return c; }
inline color operator*(float f, color a) { return a * f; }

// A colour as the three bytes that reach the frame buffer and the image files.
struct cbyte {
    uint8_t r = 0, g = 0, b = 0;
    cbyte() = default;
    cbyte(uint8_t ar, uint8_t ag, uint8_t ab) : r(ar), g(ag), b(ab) {}
    explicit cbyte(color c);
};

// Low eight bits of the channel times 255, truncated toward zero.
uint8_t colorbyte(float channel);

float abs(vector v);
float abs(color c);
int abs_int(int i);
int f2w(float x);
float fsign(float x);
bool feq(float a, float b, float e);
float damping(float a, float b, float c);
void rotationVN(vector* v, vector n);
void rotationVZ(vector* v, vector n);
// rotationVZ about one n worked out once: dreh(v) gives what rotationVZ(v, n) gives.
struct drehungZ {
    bool senkrecht = false;  // n along x (or zero): a quarter turn about y
    float s = 0;
    float m00 = 0, m01 = 0, m02 = 0, m10 = 0, m11 = 0, m12 = 0, m20 = 0, m21 = 0, m22 = 0;
    drehungZ() = default;
    explicit drehungZ(vector n);
    void dreh(vector* v) const {
        vector a = *v;
        if (senkrecht) {
            *v = vector(-s * a.z, a.y, s * a.x);
            return;
        }
        v->x = m00 * a.x + m01 * a.y + m02 * a.z;
        v->y = m10 * a.x + m11 * a.y + m12 * a.z;
        v->z = m20 * a.x + m21 * a.y + m22 * a.z;
    }
};
// The turns of rotation about x, then y, then z by the angles w, their sines and cosines worked
// out once: dreh(p, c) gives what rotation(p, c, w) gives; zurueck(w) undoes them, turning by
// -w.z, -w.y, -w.x in that order.
struct drehsatz {
    uint8_t zahl = 0;
    uint8_t achse[3] = {0, 0, 0};  // 0 x, 1 y, 2 z
    float s[3] = {0, 0, 0}, co[3] = {0, 0, 0};
    drehsatz() = default;
    explicit drehsatz(vector w);
    static drehsatz zurueck(vector w);
    void dreh(vector* p, vector c) const {
        for (uint8_t i = 0; i < zahl; i++) {
            const float si = s[i], ci = co[i];
            vector d = *p - c;
            if (achse[i] == 0) {
                p->y = c.y + ci * d.y - si * d.z;
                p->z = c.z + si * d.y + ci * d.z;
                p->x = c.x + d.x;
            } else if (achse[i] == 1) {
                p->x = c.x + ci * d.x + si * d.z;
                p->z = c.z - si * d.x + ci * d.z;
                p->y = c.y + d.y;
            } else {
                p->x = c.x + ci * d.x - si * d.y;
                p->y = c.y + si * d.x + ci * d.y;
                p->z = c.z + d.z;
            }
        }
    }

private:
    void dazu(uint8_t a, float winkel);
};
// A drehsatz for the angles an object holds now, and its undoing, made anew only when the
// angles change (compared bit for bit, so that a NaN angle is kept too).
class drehspeicher {
public:
    const drehsatz& hin(vector w) {
        fuer(w);
        return hin_;
    }
    const drehsatz& rueck(vector w) {
        fuer(w);
        return rueck_;
    }

private:
    void fuer(vector w);
    bool da = false;
    vector w_;
    drehsatz hin_, rueck_;
};
void rotation(vector* p, vector c, vector w);
int solve_quad(float a, float b, float c, float* x1, float* x2);
bool test_gleich(vector A, vector B);
bool testebene(vector A, vector B, vector C, vector D);
float abs_punkt_ebene(vector A, vector B, vector C, vector D);
vector absgeradepunkt(vector P, vector Q, vector R);

// Polynomial root solvers. The closed forms take coefficients highest power first.
struct p {
    int grad = 0;
    float koef[16] = {};
};

long double polyeval(float x, int n, float* c);
int solve_quadratic(float* x, float* y);
int solve_cubic(float* x, float* y);
int solve_quartic(float* x, float* y);
int difficult_coeffs(int n, float* x);
// Orders 1 to 15; y needs room for n roots.
int polysolve(int n, float* x, float* y);
int buildsturm(int n, p* folge);
int modp(p* u, p* v, p* r);
int numchanges(int ende, p* folge, float a);
int visible_roots(int ende, p* folge, int* wnull, int* wunend);
// roots needs room for |wmin - wmax| values (at least one); no more are written.
int sbisect(int ende, p* folge, float min, float max, int wmin, int wmax, float* roots);
int regula_falsa(int n, float* c, float a, float b, float* x);

#endif
