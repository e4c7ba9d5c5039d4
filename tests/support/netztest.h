// Shared check of a primitive's radiosity mesh hooks.
#ifndef QUOLVE_TESTS_NETZTEST_H
#define QUOLVE_TESTS_NETZTEST_H

#include <gtest/gtest.h>

#include <cstddef>

#include "geometry/obj.h"
#include "radiosity/patches.h"

// Builds a primitive P with setze, meshes it twice with createpatch and checks: the mesh is an
// N with the given number of root elements and the emission handed on, the second mesh
// replaces the first without leaving elements behind, the list hook answers the mesh's roots,
// and deleting the primitive frees the mesh. pruefe(mesh, primitive) looks further.
template <class P, class N, class Setze, class Pruefe>
void pruefeNetzHaken(Setze setze, float minflaeche, size_t wurzeln, Pruefe pruefe) {
    float altA = minA;
    unsigned long vorher = lebendeelemente();
    P* prim = new P;
    setze(*prim);
    grobj& g = *prim;
    g.createpatch(minflaeche, 2);
    unsigned long eins = lebendeelemente();
    g.createpatch(minflaeche, 0.5f);
    EXPECT_EQ(lebendeelemente(), eins);
    N* netz = dynamic_cast<N*>(prim->netz);
    ASSERT_NE(netz, nullptr);
    EXPECT_EQ(minA, minflaeche);
    EXPECT_EQ(netz->eigenstrahlung, 0.5f);
    EXPECT_EQ(g.getpatchlist(), netz->baeume);
    size_t n = 0;
    for (patchtreelist* l = g.getpatchlist(); l != nullptr; l = l->naechst) n++;
    EXPECT_EQ(n, wurzeln);
    pruefe(*netz, g);
    delete prim;
    EXPECT_EQ(lebendeelemente(), vorher);
    minA = altA;
}

#endif
