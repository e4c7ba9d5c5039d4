/*
 * Flattens the leaves of the meshes in an octree into one array and keeps it until the meshes
 * change. fuer returns the kept rows, splices in the halvings reported through geteilt, or walks
 * the whole tree, depending on how far the element counter netzstand has moved since the rows were
 * made.
 */
#include "radiosity/blattfolge.h"

#include "geometry/obj.h"
#include "geometry/tree.h"
#include "radiosity/patches.h"
#include "radiosity/radiosity.h"

namespace {

void blaetter(std::vector<blattzeile>* z, obj* o, patchtree* t) {
    if (t == nullptr) return;
    if (!t->blatt()) {
        blaetter(z, o, t->teil1);
        blaetter(z, o, t->teil2);
        return;
    }
    blattzeile b{t, o, t->kern, t->ebene, {}, t->normale, t->flaeche, radios::ausdehnung(t),
                 t->mitte != nullptr};
    pointlist* ecke[3] = {t->p1, t->p2, t->p3};
    for (int k = 0; k < 3; k++)
        if (ecke[k] != nullptr) b.ecken[k] = ecke[k]->punkt;
    z->push_back(b);
}

void knoten(std::vector<blattzeile>* z, tree* node) {
    if (node == nullptr) return;
    for (obj* o = node->objekte; o != nullptr; o = o->naechst)
        for (patchtreelist* l = o->geometrie->getpatchlist(); l != nullptr; l = l->naechst)
            blaetter(z, o, l->baum);
    for (tree* k : node->kinder) knoten(z, k);
}

}  // namespace

// Here i counts in the rows as they stand before splicing, so several halvings can be noted
// without shifting each other's index.
void blattfolge::geteilt(size_t i, unsigned long n) {
    if (!teile.empty() && teile.back() >= i) {
        zuwachs = ~0ul / 2;  // out of order: the next fuer walks the meshes
        return;
    }
    teile.push_back(i);
    zuwachs += n;
}

const std::vector<blattzeile>& blattfolge::fuer(tree* w) {
    if (gebaut && w == wurzel && teile.empty() && stand == netzstand()) return zeilen;
    // Halving one leaf once makes two elements: from a stand of 10, geteilt(3, 2) expects 12. Any
    // other element made or freed breaks the equality and forces the full walk, which matters
    // because the rows hold raw pointers into the meshes.
    if (gebaut && w == wurzel && !teile.empty() && stand + zuwachs == netzstand()) {
        neu.clear();
        size_t k = 0;
        for (size_t i = 0; i < zeilen.size(); i++) {
            if (k < teile.size() && teile[k] == i) {
                blaetter(&neu, zeilen[i].o, zeilen[i].t);
                k++;
            } else {
                neu.push_back(zeilen[i]);
            }
        }
        zeilen.swap(neu);
    } else {
        zeilen.clear();
        knoten(&zeilen, w);
    }
    teile.clear();
    zuwachs = 0;
    wurzel = w;
    stand = netzstand();
    gebaut = true;
    return zeilen;
}
