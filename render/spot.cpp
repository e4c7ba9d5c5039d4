#include "render/spot.h"

#include "geometry/obj.h"
#include "render/ray.h"

spot::~spot() { loescheliste(snaechst, &spot::snaechst); }

color spot::get_color(vector P, vector D, vector N, obj* o) {
    vector L = unit(P - ort);
    // Black either way, and no search to count: the cone is left out too.
    if (lichtsparen && !pray.zaehlt() && dunkel(L, N, o, P)) return color(0, 0, 0);
    // On the cone's edge the point is lit.
    if (kegelwinkel(L, achse) > winkel) return color(0, 0, 0);
    color c = lamp::get_color(P, D, N, o);
    return color(c.r, c.g, c.b);
}
