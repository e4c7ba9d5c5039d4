/*
 * Supplies numeric groundwork: a memory estimate, colour and integer conversion, rotations, plane
 * and distance tests, and root solvers. The rotation helpers can keep their sines, cosines or
 * matrix, so that repeated turns with the same input skip that work. The quartic solver goes
 * through a cubic, which drops to a quadratic when its leading coefficient is 0; badly scaled
 * quartics can go to the general solver instead. That one builds a Sturm sequence, isolates
 * positive roots by counting sign changes, and refines each by regula falsi or bisection.
 */
#include "geometry/vect.h"

#include <cmath>
#include <cstring>
#include <unistd.h>

// Compares the request, plus 4112 bytes of overhead per block, with the machine's whole physical
// memory, not with what is free at the moment. A size that overflows 64 bits is refused; when the
// system cannot tell its memory size, or that size overflows, the answer is true.
bool speicherreicht(unsigned long long anzahl, unsigned long long groesse, unsigned bloecke) {
    unsigned long long bytes = 0;
    if (__builtin_mul_overflow(anzahl, groesse, &bytes) ||
        __builtin_add_overflow(bytes, (4096ull + 16) * bloecke, &bytes))
        return false;
    const long seiten = sysconf(_SC_PHYS_PAGES), seite = sysconf(_SC_PAGESIZE);
    if (seiten <= 0 || seite <= 0) return true;
    unsigned long long gesamt = 0;
    if (__builtin_mul_overflow(static_cast<unsigned long long>(seiten), static_cast<unsigned long long>(seite),
                               &gesamt))
        return true;
    return bytes <= gesamt;
}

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

// Negating INT_MIN would overflow; it comes back unchanged.
int abs_int(int i) { return i < 0 ? static_cast<int>(0u - static_cast<unsigned>(i)) : i; }

int f2w(float x) {
    double v = static_cast<double>(x) + 0.5;
    // Out of range (and NaN) the conversion is undefined: saturate, NaN to the smallest int.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return v > 0 ? 2147483647 : -2147483647 - 1;
    return static_cast<int>(v);
}

float fsign(float x) { return x < 0 ? -1.0f : 1.0f; }

bool feq(float a, float b, float e) { return a - e <= b && b <= a + e; }

// Squared parabola over a..b, scaled to 1 at the midpoint and 0 at both ends: a = 0, b = 4, c = 1
// gives q = 4, f = 3 and 9/16. Outside a..b the square grows again. An interval too short to
// divide by gives 1.
float damping(float a, float b, float c) {
    float q = static_cast<float>((b - a) * (0.25 * (b - a)));
    if (std::fabs(q) < 1e-5) return 1.0f;
    float f = (c - a) * (b - c);
    float ff = f * f;
    float inv = 1.0f / (q * q);
    return ff * inv;
}

// Turns v by the rotation that takes the z axis onto the direction of n; n need not have unit
// length, since the matrix divides by it. The third column is n / b, which is where (0, 0, 1) ends
// up.
void rotationVN(vector* v, vector n) {
    // Every camera ray turns by the same view direction: its matrix is kept for the next call.
    static vector letzt;
    static bool gueltig = false, senkrecht = false;
    static float m[3][3];
    vector a = *v;
    // The comparison is by bits: a 0 against a -0 merely rebuilds the matrix.
    if (!gueltig || std::memcmp(&letzt, &n, sizeof n) != 0) {
        float h = std::sqrt(n.y * n.y + n.z * n.z);
        // With n along the x axis h vanishes and the matrix would divide by it; a quarter turn
        // about y, its sense given by the sign of n.x, takes its place.
        senkrecht = std::fabs(h) <= 1e-12;
        if (!senkrecht) {
            float b = abs(n);
            float hm = h * b;
            // The zero entries take part in the products, as in a plain matrix times vector.
            const float z[3][3] = {{h / b, 0, n.x / b},
                                   {-n.x * n.y / hm, n.z / h, n.y / b},
                                   {-n.x * n.z / hm, -n.y / h, n.z / b}};
            std::memcpy(m, z, sizeof m);
        }
        letzt = n;
        gueltig = true;
    }
    if (senkrecht) {
        float s = fsign(n.x);
        *v = vector(s * a.z, a.y, -s * a.x);
        return;
    }
    v->x = m[0][0] * a.x + m[0][1] * a.y + m[0][2] * a.z;
    v->y = m[1][0] * a.x + m[1][1] * a.y + m[1][2] * a.z;
    v->z = m[2][0] * a.x + m[2][1] * a.y + m[2][2] * a.z;
}

// Sets up the inverse of rotationVN: the entries are that matrix transposed, so n itself would
// land on the z axis at (0, 0, m). For n along x only senkrecht and s are set here, and the matrix
// entries must not be used.
drehungZ::drehungZ(vector n) {
    float h = std::sqrt(n.y * n.y + n.z * n.z);
    if (std::fabs(h) <= 1e-12) {
        senkrecht = true;
        s = fsign(n.x);
        return;
    }
    float m = abs(n);
    float hm = h * m;
    m00 = h / m, m01 = -n.x * n.y / hm, m02 = -n.x * n.z / hm;
    m10 = 0, m11 = n.z / h, m12 = -n.y / h;
    m20 = n.x / m, m21 = n.y / m, m22 = n.z / m;
}

void rotationVZ(vector* v, vector n) { drehungZ(n).dreh(v); }

// Appends one turn; the order of the calls is the order of the entries. Sine and cosine are taken
// in double and then narrowed to float.
void drehsatz::dazu(uint8_t a, float winkel) {
    achse[zahl] = a;
    s[zahl] = static_cast<float>(std::sin(static_cast<double>(winkel)));
    co[zahl] = static_cast<float>(std::cos(static_cast<double>(winkel)));
    zahl++;
}

// Angles of 0 add no entry, so a zero vector leaves the set empty.
drehsatz::drehsatz(vector w) {
    if (w.x != 0) dazu(0, w.x);
    if (w.y != 0) dazu(1, w.y);
    if (w.z != 0) dazu(2, w.z);
}

// Undoes drehsatz(w): the last turn has to be taken back first, so the axes come in the order z,
// y, x with negated angles. For w = (a, b, 0) the entries are y by -b, then x by -a.
drehsatz drehsatz::zurueck(vector w) {
    drehsatz d;
    if (-w.z != 0) d.dazu(2, -w.z);
    if (-w.y != 0) d.dazu(1, -w.y);
    if (-w.x != 0) d.dazu(0, -w.x);
    return d;
}

// Must run before the stored turns are used, and again whenever the angles may have changed; with
// bitwise equal angles it costs one comparison. Both directions are renewed together so that they
// stay inverse to each other.
void drehspeicher::fuer(vector w) {
    if (da && std::memcmp(&w, &w_, sizeof w) == 0) return;
    w_ = w;
    hin_ = drehsatz(w);
    rueck_ = drehsatz::zurueck(w);
    da = true;
}

void rotation(vector* p, vector c, vector w) { drehsatz(w).dreh(p, c); }

// Solves a*x² + b*x + c = 0 and returns the number of roots; only that many outputs are written.
// The limits are absolute: a below 1e-8 in size makes the equation linear, and a discriminant that
// small counts as one double root. With a > 0 the larger root is in x1: 1, -3, 2 gives x1 = 2 and
// x2 = 1.
int solve_quad(float a, float b, float c, float* x1, float* x2) {
    if (std::fabs(a) < 1e-8) {
        if (std::fabs(b) < 1e-8) return 0;
        *x1 = -c / b;
        return 1;
    }
    // The float products are exact in long double, so little is lost when they nearly cancel.
    double d = static_cast<double>(static_cast<long double>(b) * b - 4.0L * c * a);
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

// Sums the differences along the axes and compares with an absolute limit, whatever the size of
// the coordinates.
bool test_gleich(vector A, vector B) {
    return std::fabs(A.x - B.x) + std::fabs(A.y - B.y) + std::fabs(A.z - B.z) < 1e-5;
}

// Tells whether four distinct points lie in one plane; any coinciding pair gives false. The triple
// product is six times the volume of their tetrahedron, so the tolerance weighs more heavily on
// large figures than on small ones.
bool testebene(vector A, vector B, vector C, vector D) {
    if (test_gleich(A, B) || test_gleich(A, C) || test_gleich(A, D) || test_gleich(B, C) ||
        test_gleich(B, D) || test_gleich(C, D))
        return false;
    return std::fabs(dot(A - B, cross(C - B, D - B))) <= 0.001;
}

// Signed, and not divided by the length of the cross product: the result is the distance of B from
// the plane through A, C and D times that length. For D - C = (1, 0, 0), A - C = (0, 2, 0) and B -
// C = (0, 0, 3) it is 6, not 3.
float abs_punkt_ebene(vector A, vector B, vector C, vector D) {
    return dot(cross(D - C, A - C), B - C);
}

// Removes from R - P its part along Q, leaving the perpendicular from the line to R. Q must have
// unit length, or the projection is scaled wrongly.
vector absgeradepunkt(vector P, vector Q, vector R) {
    vector rp = R - P;
    return rp - Q * dot(rp, Q);
}

// ---- Polynomial root solvers ----
// Float arithmetic throughout; values are widened only where a double constant or a double
// library function enters, and polyeval runs in extended precision.

long double polyeval(float x, int n, float* c) {
    // Horner's scheme with c[k] as the coefficient of x to the k, the reverse of the order the
    // solve_ functions take.
    long double v = c[n];
    for (int k = n - 1; k >= 0; k--) v = v * x + c[k];
    return v;
}

// Takes the coefficients from x² down to the constant; y needs room for two roots. Unlike in
// solve_quad, only an exact 0 makes the equation linear.
int solve_quadratic(float* x, float* y) {
    float a = x[0], b = x[1], c = x[2];
    if (a == 0) {
        if (b == 0) return 0;
        y[0] = -c / b;
        return 1;
    }
    float d = b * b - 4 * a * c;
    if (d < 0) return 0;
    if (std::fabs(d) < 1e-20) {
        y[0] = -b / (2 * a);
        return 1;
    }
    float s = static_cast<float>(std::sqrt(static_cast<double>(d)));
    float a2 = 2 * a;
    y[0] = (-b + s) / a2;
    y[1] = (-b - s) / a2;
    return 2;
}

// Gives one or three real roots, unsorted, with multiple roots repeated; y needs room for three.
// For x³ - 6x² + 11x - 6, Q = 1/3 and R = 0, so theta is 30 degrees, and the cosines give 1, 3 and
// 2 in that order.
int solve_cubic(float* x, float* y) {
    if (x[0] == 0) return solve_quadratic(x + 1, y);
    float a1 = x[1], a2 = x[2], a3 = x[3];
    if (x[0] != 1) {
        a1 /= x[0];
        a2 /= x[0];
        a3 /= x[0];
    }
    float Q = (a1 * a1 - 3 * a2) / 9;
    float R = (2 * a1 * a1 * a1 - 9 * a1 * a2 + 27 * a3) / 54;
    float w = a1 / 3;
    float Q3 = Q * Q * Q;
    // Three real roots: the trigonometric form avoids complex cube roots. Theta lies between 0 and
    // 60 degrees, so y[0] is the smallest root.
    if (R * R <= Q3) {
        float quot = static_cast<float>(R / std::sqrt(static_cast<double>(Q3)));
        // Rounding can push the quotient out of [-1, 1]; a triple root gives 0/0.
        if (std::isnan(quot)) quot = 0;
        else if (quot > 1) quot = 1;
        else if (quot < -1) quot = -1;
        float theta = static_cast<float>(std::acos(static_cast<double>(quot)) / 3);
        // Q below 0 reaches here only when Q³ underflows to -0.
        float f = static_cast<float>(-2 * std::sqrt(static_cast<double>(Q > 0 ? Q : 0)));
        y[0] = static_cast<float>(f * std::cos(static_cast<double>(theta)) - w);
        y[1] = static_cast<float>(f * std::cos(theta + 2.0943951023931957) - w);
        y[2] = static_cast<float>(f * std::cos(theta + 4.188790204786391) - w);
        return 3;
    }
    // One real root: |R| and the square root are added, never subtracted, so nothing cancels; the
    // sign of R is put back afterwards.
    float A = static_cast<float>(std::pow(std::fabs(R) + std::sqrt(static_cast<double>(R * R - Q3)), 1.0 / 3));
    if (R >= 0)
        y[0] = -(A + Q / A) - w;
    else
        y[0] = (A + Q / A) - w;
    return 1;
}

// Clears, in the caller's array, coefficients more than 1e12 times smaller than the largest, and
// returns 1 if it cleared any. Against a largest value of 1, 1e-13 becomes 0.
int difficult_coeffs(int n, float* x) {
    float big = 0;
    for (int i = 0; i <= n; i++) {
        float m = std::fabs(x[i]);
        if (m > big) big = m;
    }
    if (big == 0) return 0;
    int zeroed = 0;
    for (int i = 0; i <= n; i++) {
        if (x[i] != 0 && std::fabs(big / x[i]) > 1e12) {
            x[i] = 0;
            zeroed = 1;
        }
    }
    return zeroed;
}

// Returns up to four real roots, unsorted, and may change x through difficult_coeffs.
int solve_quartic(float* x, float* y) {
    if (difficult_coeffs(4, x)) {
        // This path yields positive roots only, since polysolve searches from 0 upward.
        if (std::fabs(x[0]) >= 1e-20) return polysolve(4, x, y);
        if (std::fabs(x[1]) >= 1e-20) return solve_cubic(x + 1, y);
        return solve_quadratic(x + 2, y);
    }
    if (std::fabs(x[0]) < 1e-20) return solve_cubic(x + 1, y);
    // Without a constant term the quartic is t times a cubic; the cubic's roots are returned, the
    // root t = 0 is not.
    if (std::fabs(x[4]) < 1e-20) return solve_cubic(x, y);

    float a = x[1], b = x[2], c = x[3], d = x[4];
    if (x[0] != 1) {
        a /= x[0];
        b /= x[0];
        c /= x[0];
        d /= x[0];
    }
    // Depressed quartic t = y - a/4: y⁴ + pd·y² + qd·y + rd.
    float pd = static_cast<float>(b - 0.375 * a * a);
    float qd = c + a * a * a / 8 - a * b / 2;
    float rd = static_cast<float>(d - 0.01171875 * a * a * a * a + 0.0625 * a * a * b - 0.25 * a * c);

    // Resolvent cubic: for each of its roots z, (y² + z)² minus the quartic is a perfect square
    // (u*y - v)² with u² = 2z - pd. The quartic then splits into y² + u*y + z - v and y² - u*y + z
    // + v.
    float cub[4] = {1, -pd / 2, -rd, pd * rd / 2 - qd * qd / 8};
    float zr[3];
    if (solve_cubic(cub, zr) < 1) return 0;
    float z = zr[0];

    float u2 = 2 * z - pd;
    // u2 is 0 for a quartic whose roots pair off symmetrically (a torus cut perpendicular to its
    // axis), and in float it comes out a few ulp either side: the bound must scale with p and z,
    // or such quartics lose all their roots or get them badly wrong.
    float klein = 1e-5f * (std::fabs(pd) + std::fabs(2 * z));
    if (klein < 1e-10f) klein = 1e-10f;
    // u2 is the squared sum of two of the quartic's roots. If it is clearly negative for the z
    // chosen, there are no real roots.
    if (u2 <= -klein) return 0;
    if (u2 < 0) u2 = 0;
    float u, v;
    if (u2 >= klein) {
        u = static_cast<float>(std::sqrt(static_cast<double>(u2)));
        v = qd / (2 * u);
    } else {
        // v = qd / (2u) would divide by nearly 0, so v comes from v² = z² - rd. For y⁴ - 5y² + 4,
        // z = -2.5 gives u = 0 and v = 1.5; the two factors then yield ±2 and ±1.
        u = u2;
        float zz = z * z - rd;
        if (zz < 0) return 0;
        v = static_cast<float>(std::sqrt(static_cast<double>(zz)));
    }

    float s = -a / 4;
    int k = 0;
    float D1 = u * u - 4 * (z - v);
    if (D1 > 0) {
        double sq = std::sqrt(static_cast<double>(D1));
        y[k] = static_cast<float>((-u - sq) / 2 + s);
        y[k + 1] = static_cast<float>((-u + sq) / 2 + s);
        k += 2;
    } else if (D1 == 0) {
        y[k] = -u / 2 + s;
        k += 1;
    }
    float D2 = u * u - 4 * (z + v);
    if (D2 > 0) {
        double sq = std::sqrt(static_cast<double>(D2));
        y[k] = static_cast<float>((u + sq) / 2 + s);
        y[k + 1] = static_cast<float>((u - sq) / 2 + s);
        k += 2;
    } else if (D2 == 0) {
        y[k] = u / 2 + s;
        k += 1;
    }
    return k;
}

// Leaves the remainder of u divided by v in r and returns its order. There is no division by v's
// leading coefficient, so that must be 1 or -1, as buildsturm arranges; r must not be v.
int modp(p* u, p* v, p* r) {
    *r = *u;
    int m = v->grad;
    int e = u->grad - m;
    if (v->koef[m] >= 0) {
        for (int k = e; k >= 0; k--)
            for (int j = m + k - 1; j >= k; j--) r->koef[j] -= r->koef[m + k] * v->koef[j - k];
    } else {
        for (int k = e - 1; k >= 0; k -= 2) r->koef[k] = -r->koef[k];
        for (int k = e; k >= 0; k--)
            for (int j = m + k - 1; j >= k; j--)
                r->koef[j] = -r->koef[j] - r->koef[m + k] * v->koef[j - k];
        // Every pass flips the sign, so after e + 1 passes the remainder is negated when e is
        // even (orders dropping by two): undo that, or the Sturm counts go wrong.
        if (e > 0 && e % 2 == 0)
            for (int j = 0; j < m; j++) r->koef[j] = -r->koef[j];
    }
    // Clearing negligible leading terms lets grad point at a coefficient the next step can divide
    // by; an empty remainder gets order 0.
    int j = m - 1;
    while (j >= 0 && std::fabs(r->koef[j]) < 1e-20) {
        r->koef[j] = 0;
        j--;
    }
    r->grad = j >= 0 ? j : 0;
    return r->grad;
}

// Expects the coefficients of folge[0] to be filled in, the leading one not 0, and returns the
// index of the last element, not their number.
int buildsturm(int n, p* folge) {
    if (n < 1 || n > 15) return 0;
    folge[0].grad = n;
    folge[1].grad = n - 1;
    // Dividing by the absolute value gives the derivative a leading 1 or -1 without changing its
    // sign.
    float f = std::fabs(folge[0].koef[n] * n);
    for (int i = 1; i <= n; i++) folge[1].koef[i - 1] = folge[0].koef[i] * i / f;
    int k = 2;
    // Each remainder has a lower order than its divisor, so the sequence ends within 16 elements.
    for (;; k++) {
        if (modp(&folge[k - 2], &folge[k - 1], &folge[k]) == 0) {
            // A Sturm sequence needs negated remainders. The constant ends the sequence and is
            // never a divisor, so it is not scaled.
            folge[k].koef[0] = -folge[k].koef[0];
            break;
        }
        int top = folge[k].grad;
        // The negative divisor negates the remainder and scales it for modp in one step.
        float g = -std::fabs(folge[k].koef[top]);
        for (int i = 0; i <= top; i++) folge[k].koef[i] /= g;
    }
    return k;
}

// A change at each element whose predecessor is exactly 0 or of the opposite sign.
template <class Value>
static int countchanges(int ende, Value value) {
    int changes = 0;
    long double prev = value(0);
    for (int i = 1; i <= ende; i++) {
        long double cur = value(i);
        if (prev == 0 || prev * cur < 0) changes++;
        prev = cur;
    }
    return changes;
}

// By Sturm's theorem, the count at a minus the count at b is the number of distinct real roots
// between a < b.
int numchanges(int ende, p* folge, float a) {
    return countchanges(ende, [=](int i) { return polyeval(a, folge[i].grad, folge[i].koef); });
}

int visible_roots(int ende, p* folge, int* wnull, int* wunend) {
    *wunend = countchanges(ende, [=](int i) -> long double { return folge[i].koef[folge[i].grad]; });
    *wnull = countchanges(ende, [=](int i) -> long double { return folge[i].koef[0]; });
    return *wnull - *wunend;
}

// Needs values of opposite sign, or a 0, at a and b. It returns 0 when they share a sign or 50
// steps do not suffice, and the caller then has to find the root another way.
int regula_falsa(int n, float* c, float a, float b, float* x) {
    float fa = static_cast<float>(polyeval(a, n, c));
    float fb = static_cast<float>(polyeval(b, n, c));
    if (fa * fb > 0) return 0;
    if (std::fabs(fa) < 1e-20) {
        *x = a;
        return 1;
    }
    if (std::fabs(fb) < 1e-20) {
        *x = b;
        return 1;
    }
    float fv = fa;
    for (int i = 0; i < 50; i++) {
        float m = (fb * a - fa * b) / (fb - fa);
        long double fm = polyeval(m, n, c);
        if ((std::fabs(m) > 1e-10 ? std::fabs(fm / m) : std::fabs(fm)) < 1e-10) {
            *x = m;
            return 1;
        }
        // Illinois: when the same end stays twice, halve the value at the other.
        if ((fa < 0) == (fm < 0)) {
            a = m;
            fa = static_cast<float>(fm);
            if (fv * fm > 0) fb = fb / 2;
        } else {
            b = m;
            fb = static_cast<float>(fm);
            if (fv * fm > 0) fa = fa / 2;
        }
        if (std::fabs(b - a) < 1e-10) {
            *x = m;
            return 1;
        }
        fv = static_cast<float>(fm);
    }
    return 0;
}

// Writes at most cap roots: with rounding the sign changes need not fall monotonically, and
// the intervals could then yield more roots than the caller has room for.
static int sbisect_cap(int ende, p* folge, float min, float max, int wmin, int wmax, float* roots,
                       int cap) {
    if (cap < 1) return 0;
    float mid = min;
    // Exactly one distinct root lies here. Where the polynomial only touches 0 there is no sign
    // change for regula falsi, but the Sturm counts still find the half that holds the root.
    if (wmin - wmax == 1) {
        if (regula_falsa(folge[0].grad, folge[0].koef, min, max, &roots[0])) return 1;
        // The step limit is needed: away from 0, neighbouring floats differ by about 6e-8 of their
        // size, so the width test passes only once both ends coincide.
        for (int i = 0; i < 50; i++) {
            mid = static_cast<float>((min + max) * 0.5);
            if (std::fabs(mid) > 1e-10 ? std::fabs((max - min) / mid) < 1e-10 : std::fabs(max - min) < 1e-10)
                break;
            if (numchanges(ende, folge, mid) == wmin)
                min = mid;
            else
                max = mid;
        }
        roots[0] = mid;
        return 1;
    }
    for (int i = 0; i < 50; i++) {
        mid = static_cast<float>((min + max) * 0.5);
        int n = numchanges(ende, folge, mid);
        if (n == wmin) {
            min = mid;
        } else if (n == wmax) {
            max = mid;
        } else {
            // Mid separates the roots, so each part is searched with its own counts; the lower
            // part writes first, and the upper one gets the room left over.
            int k = sbisect_cap(ende, folge, min, mid, wmin, n, roots, cap);
            return k + sbisect_cap(ende, folge, mid, max, n, wmax, roots + k, cap - k);
        }
    }
    // Roots that 50 halvings could not separate are reported as one.
    roots[0] = mid;
    return 1;
}

// Roots needs room for the difference of the two counts, and for at least one value.
int sbisect(int ende, p* folge, float min, float max, int wmin, int wmax, float* roots) {
    int expected = wmin > wmax ? wmin - wmax : wmax - wmin;
    return sbisect_cap(ende, folge, min, max, wmin, wmax, roots, expected > 1 ? expected : 1);
}

// Finds the roots between 0 and 1e7 for orders 1 to 15; y needs room for n values and x[0] must
// not be 0.
int polysolve(int n, float* x, float* y) {
    if (n < 1 || n > 15) return 0;
    p folge[16];
    folge[0].grad = n;
    // Reverses the order: 1, -3, 2 is stored as 2, -3, 1.
    for (int i = 0; i <= n; i++) folge[0].koef[n - i] = x[i];
    int ende = buildsturm(n, folge);
    int wnull, wunend;
    if (visible_roots(ende, folge, &wnull, &wunend) == 0) return 0;
    int wmin = numchanges(ende, folge, 0);
    // Counted again at the upper bound, because the count at infinity includes roots beyond 1e7.
    int wmax = numchanges(ende, folge, 1e7);
    if (wmin == wmax) return 0;
    return sbisect_cap(ende, folge, 0, 1e7, wmin, wmax, y, n);
}
