/*
 * Keeps ripples in a singly linked list, appended at the tail, and turns a vector by each of them.
 * Each turn starts from the result of the one before, so the order of the setwave calls matters.
 * Each wave owns its ripples and the waves behind it.
 */
#include "geometry/wave.h"

#include <cmath>
#include <new>

#include "geometry/obj.h"

welle::~welle() { loescheliste(naechst, &welle::naechst); }

wave::~wave() {
    loescheliste(naechst, &wave::naechst);
    loescheliste(erste, &welle::naechst);
}

void wave::setwave(vector c, float frequenz, float amplitude, float radius, float teiler) {
    welle* w = new (std::nothrow) welle(c, frequenz, amplitude, radius, teiler);
    allocerror(w);
    if (erste == nullptr)
        erste = w;
    else
        letzte->naechst = w;
    letzte = w;
}

void wave::getnorm(vector* v, vector p) const {
    for (const welle* w = erste; w != nullptr; w = w->naechst) {
        long double dx = static_cast<long double>(p.x) - w->mitte.x;
        long double dy = static_cast<long double>(p.y) - w->mitte.y;
        long double dz = static_cast<long double>(p.z) - w->mitte.z;
        long double s = dx * dx + dy * dy + dz * dz;
        // The limit applies to the squared distance, so a point nearer than about 0.00316 counts
        // as the centre, where the sine is 0.
        float d = s <= 1e-5 ? 0.0f : static_cast<float>(std::sqrt(s));
        vector e = unit(p - w->mitte);
        double a = damping(0, w->radius, d) * std::sin(static_cast<double>(d * w->frequenz)) *
                   w->amplitude * 1.5707963267948966;
        if (w->teiler >= 1e-5) a = a / w->teiler;
        float af = static_cast<float>(a);
        rotation(v, p, vector(af * e.x, af * e.y, af * e.z));
    }
}
