// The guards of clipped cylinders and double cones: which of them stop a ray (along a
// cylinder's axis, steeper than a cone's slope, from inside a cone's solid), and that the
// groups a ray passes by hold none that would stop it.
#include "render/suche_wache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "geometry/cone.h"
#include "geometry/obj.h"

namespace {

struct Wachen {
    std::vector<std::unique_ptr<obj>> objekte;
    std::vector<suchdaten::eintrag> eintraege;
    wachen w;

    // r > 0 a cylinder of radius r, r < 0 a double cone of radius |r| at B.
    void dazu(vector A, vector B, float r) {
        objekte.emplace_back(new obj(nullptr, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, 9, 0));
        static_cast<cone*>(objekte.back()->geometrie)->setcone(A, B, r, 0, 0);
        eintraege.push_back(suchdaten::eintrag{objekte.back().get(), 0, uint32_t(eintraege.size())});
    }
    void baue() { w.baue(eintraege.data(), uint32_t(eintraege.size())); }
    std::set<uint32_t> gemeldet(vector S, vector D) {
        std::set<uint32_t> r;
        bool halt = false;
        w.fuer(S, D, [&](const suchdaten::eintrag& e) { EXPECT_TRUE(r.insert(e.rang).second); }, halt);
        return r;
    }
};

struct Wuerfel {
    unsigned s;
    float gleich(float a, float b) {
        s = s * 1103515245u + 12345u;
        return a + (b - a) * float((s >> 8) & 0xffffff) / float(0x1000000);
    }
    vector richtung() {
        for (;;) {
            vector v(gleich(-1, 1), gleich(-1, 1), gleich(-1, 1));
            float l = abs(v);
            if (l > 0.1f && l <= 1) return (1 / l) * v;
        }
    }
};

// Worked out from the geometry: a cylinder of radius 0.5 along y stops rays along its axis and
// every ray from inside it; a double cone of slope 1 along y (apex at the origin, radius 1 at
// y = 1) stops rays steeper than 45 degrees and every ray from inside its solid.
TEST(Wachen, StopRaysAlongTheAxisSteeperThanTheSlopeOrFromInside) {
    Wachen z;
    z.dazu(vector(10, 0, 0), vector(10, 1, 0), 0.5f);  // rang 0
    z.dazu(vector(0, 0, 0), vector(0, 1, 0), -1);     // rang 1
    z.baue();
    const float w30 = float(M_PI / 6), w60 = float(M_PI / 3);
    struct Fall {
        vector S, D;
        std::set<uint32_t> soll;
        const char* was;
    } faelle[] = {
        {vector(5, -3, 0), vector(0, 2, 0), {0, 1}, "along both axes"},
        {vector(5, -3, 0), vector(0, -1, 0), {0, 1}, "the other way along the line"},
        {vector(5, -3, 0), vector(std::sin(w30), std::cos(w30), 0), {1}, "30 degrees: steeper than the cone"},
        {vector(5, -3, 0), vector(std::sin(w60), std::cos(w60), 0), {}, "60 degrees: flatter"},
        {vector(5, -3, 0), vector(1, 0, 0), {}, "across both"},
        {vector(0.2f, 3, 0.1f), vector(1, 0, 0), {1}, "across, from inside the upper nappe"},
        {vector(0.1f, -2, -0.3f), vector(0, 0, 1), {1}, "across, from inside the lower nappe"},
        {vector(3, 2, 0), vector(1, 0, 0), {}, "across, from outside beside the nappe"},
        {vector(10.3f, 5, -0.3f), vector(0, 0, 1), {0}, "across, from inside the cylinder far up"},
        {vector(10, -7, 0.52f), vector(1, 0, 0), {}, "across, from just outside the cylinder"},
        {vector(5, -3, 0), vector(0, 1e-3f, 0), {0, 1}, "a short D along the axes"},
        {vector(5, -3, 0), vector(1e-3f, 0, 0), {0, 1}, "a short D across: WACHE outweighs it"},
        {vector(5, -3, 0), vector(0, 0, 0), {0, 1}, "a D of no length"},
    };
    for (const Fall& f : faelle) EXPECT_EQ(z.gemeldet(f.S, f.D), f.soll) << f.was;
}

// Many guards of both kinds, axes in bundles and at random, apexes spread out; rays of every
// length from outside, from inside a cone or cylinder and near an apex, from the same origin again and
// again, along and near the axes and the slopes: the guards reported are exactly those whose own test stops the ray.
TEST(Wachen, GroupsPassedByHoldNoGuardThatStopsTheRay) {
    for (unsigned saat = 1; saat <= 12; saat++) {
        Wuerfel w{saat};
        Wachen z;
        const int n = 40 + int(saat) * 37;
        std::vector<vector> buendel = {vector(0, 1, 0), w.richtung(), w.richtung()};
        for (int i = 0; i < n; i++) {
            vector A(w.gleich(-50, 50), w.gleich(-50, 50), w.gleich(-50, 50));
            if (saat % 3 == 0) A = A * 1e-3f;
            vector a = i % 4 == 3 ? w.richtung() : buendel[i % 3];
            if (i % 4 == 2) a = unit(a + 0.05f * w.richtung());
            const float l = w.gleich(0.5f, 5);
            const float r = w.gleich(0.05f, 3);
            z.dazu(A, A + l * a, i % 2 == 0 ? r : -r);
        }
        z.baue();
        ASSERT_EQ(z.w.zahl(), uint32_t(n));
        vector vorher;
        for (int k = 0; k < 400; k++) {
            const suchdaten::eintrag& e = z.eintraege[size_t(w.gleich(0, float(n) - 0.01f))];
            const cone* c = static_cast<const cone*>(e.o->geometrie);
            vector S(w.gleich(-80, 80), w.gleich(-80, 80), w.gleich(-80, 80));
            if (k % 5 == 1) S = c->punkta + w.gleich(-3, 3) * c->achse + w.gleich(0, 0.3f) * w.richtung();
            if (k % 5 == 2) S = c->punkta + 1e-4f * w.richtung();
            // Origins that come again, and one of them after others came between.
            if (k % 10 >= 6 && k % 10 <= 8) S = vorher;
            if (k % 20 == 9) S = vector(3, -7, 11);
            vorher = S;
            vector D = w.richtung();
            if (k % 4 == 1) D = c->achse + w.gleich(0, 0.02f) * w.richtung();
            if (k % 4 == 2) {
                // near the slope of a cone: radius over length across, one along
                const float k2 = c->kegel ? std::sqrt(c->rquadrat / c->lquadrat) : 0;
                vector quer = unit(cross(c->achse, w.richtung()));
                D = c->achse + k2 * (1 + w.gleich(-0.01f, 0.01f)) * quer;
            }
            D = D * std::pow(10.0f, w.gleich(-2.5f, 3));
            const double dd = double(D.x) * D.x + double(D.y) * D.y + double(D.z) * D.z;
            std::set<uint32_t> soll;
            for (uint32_t i = 0; i < z.w.zahl(); i++)
                if (wachen::haelt(z.w.glied(i), S, D, dd)) soll.insert(z.w.glied(i).e.rang);
            ASSERT_EQ(z.gemeldet(S, D), soll) << "seed " << saat << " ray " << k;
        }
    }
}

}  // namespace
