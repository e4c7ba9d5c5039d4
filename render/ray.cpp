// STANDIN
#include "render/ray.h"

#include "scene/world.h"

ray pray;

// A fixed picture of flat areas: red steps across, green steps down, blue in an 8-pixel checkerboard.
void ray::showpoint(unsigned short x, unsigned short y, world*, color* out) {
    out->r = static_cast<float>(x / 10) * 0.2f;
    out->g = static_cast<float>(y / 10) * 0.25f;
    out->b = ((x / 8 + y / 8) & 1) ? 0.9f : 0.1f;
}
