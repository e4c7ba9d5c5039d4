#include "radiosity/schicht.h"

#include <cmath>

namespace {

double laenge(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

void schichtanfang(schicht* s, vector e, vector a) {
    *s = schicht();
    double l = laenge(e.x, e.y, e.z);
    if (!(l > 0) || !std::isfinite(l) || !std::isfinite(a.x) || !std::isfinite(a.y) ||
        !std::isfinite(a.z))
        return;
    s->n[0] = e.x / l;
    s->n[1] = e.y / l;
    s->n[2] = e.z / l;
    s->c = s->n[0] * a.x + s->n[1] * a.y + s->n[2] * a.z;
    s->gilt = true;
}

// A point the leaf accepts lies in its box and, up to the rounding of the plane point, in its
// plane: it is a + v with v across e and |v| at most the box's diameter, and n . v is at most
// |v| times the distance of e (or -e) from n.
void schichtnimm(schicht* s, vector e, vector a, const float lo[3], const float hi[3],
                 float rand) {
    if (!s->gilt) return;
    double l = laenge(e.x, e.y, e.z);
    double w = 0;
    for (int i = 0; i < 3; i++) {
        double k = static_cast<double>(hi[i]) - lo[i] + 2.0 * rand;
        w += k * k;
    }
    // The box's bounds are compared in float: a little more than its exact size.
    w = std::sqrt(w) * 1.0001 + 1e-6;
    if (!(l > 0) || !std::isfinite(l) || !std::isfinite(w)) {
        s->gilt = false;
        return;
    }
    double ex = e.x / l, ey = e.y / l, ez = e.z / l;
    double plus = laenge(ex - s->n[0], ey - s->n[1], ez - s->n[2]);
    double minus = laenge(ex + s->n[0], ey + s->n[1], ez + s->n[2]);
    double kipp = plus < minus ? plus : minus;
    double h = std::fabs(s->n[0] * a.x + s->n[1] * a.y + s->n[2] * a.z - s->c);
    double dicke = (h + kipp * w) * (1 + 1e-9) + 1e-12;
    if (!std::isfinite(dicke)) {
        s->gilt = false;
        return;
    }
    if (dicke > s->dicke) s->dicke = dicke;
    if (kipp > s->kipp) s->kipp = kipp;
    if (w > s->weite) s->weite = w;
}

schichtlinie::schichtlinie(vector p_, vector d_, double R_)
    : p(p_), d(d_), R(R_), dl(laenge(d_.x, d_.y, d_.z)),
      grund(2 * laenge(p_.x, p_.y, p_.z) + 3 * R_) {}

// A leaf's plane point x = p + t*d is rounded off its plane by at most a few float steps of
// |p|, |t| and the leaf's size, and off the line likewise; eta bounds both with room to spare.
// A point at most R from p lies on the line within |s| <= (R + eta)/|d|; the layer is missed when
// the signed distance of that piece from the plane keeps one sign and stays beyond the
// thickness. A line nearly parallel to some leaf would have that leaf test p itself: then
// nothing is proved.
bool schichtfrei(const schicht& s, const schichtlinie& l) {
    if (!s.gilt) return false;
    const vector p = l.p, d = l.d;
    double k = s.n[0] * d.x + s.n[1] * d.y + s.n[2] * d.z;
    if (!(std::fabs(k) > s.kipp * l.dl * 1.001 + 1e-6)) return false;
    double h0 = s.n[0] * p.x + s.n[1] * p.y + s.n[2] * p.z - s.c;
    double eta = 1e-6 * (l.grund + s.weite + 1);
    double S = (l.R + eta) / l.dl;
    return std::fabs(h0) - S * std::fabs(k) > s.dicke + 2.1 * eta;
}
