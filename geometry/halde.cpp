#include "geometry/halde.h"

#include <algorithm>

#include "geometry/seiten.h"

#if !defined(__SANITIZE_ADDRESS__)
namespace {

// A block: its head, then records, each behind a word that points back to the head.
struct block {
    size_t lebend;  // records not yet given back
    char* frei;     // the next record's word
    char* ende;
};

constexpr size_t KOPF = (sizeof(block) + halde::AUSRICHTUNG - 1) / halde::AUSRICHTUNG * halde::AUSRICHTUNG;
constexpr size_t WORT = sizeof(block*);
static_assert(WORT % halde::AUSRICHTUNG == 0, "records stay aligned behind their word");
static_assert(halde::platz(1) == WORT + halde::AUSRICHTUNG, "platz counts a record as nimm takes it");

block* aktuell = nullptr;  // the block being filled
size_t anzahl = 0;         // blocks held

// The first block is small, each further one held twice the size of the one before, up to
// 32 MiB: small scenes take little, large ones few blocks.
size_t groesse() {
    const unsigned stufe = anzahl < 9 ? static_cast<unsigned>(anzahl) : 9u;
    return size_t(64) << 10 << stufe;
}

// A new block of g bytes as the one being filled; false when there is no memory for it.
bool neuerblock(size_t g) noexcept {
    void* p = ::operator new(g, std::nothrow);
    if (p == nullptr) return false;
    // A block reserved ahead and never taken from would be held by nothing once replaced.
    if (aktuell != nullptr && aktuell->lebend == 0) {
        ::operator delete(aktuell);
        anzahl--;
    }
    grossseiten(p, g);
    aktuell = static_cast<block*>(p);
    aktuell->lebend = 0;
    aktuell->frei = static_cast<char*>(p) + KOPF;
    aktuell->ende = static_cast<char*>(p) + g;
    anzahl++;
    return true;
}

size_t frei() noexcept { return aktuell == nullptr ? 0 : static_cast<size_t>(aktuell->ende - aktuell->frei); }

}  // namespace
#endif

namespace halde {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer watches each record on its own.
void* nimm(size_t n) noexcept { return ::operator new(n, std::nothrow); }
void gib(void* p) noexcept { ::operator delete(p); }
void vorrat(size_t) noexcept {}
size_t bloecke() noexcept { return 0; }
#else
void* nimm(size_t n) noexcept {
    const size_t g = platz(n);
    if (frei() < g && !neuerblock(std::max(groesse(), KOPF + g))) return nullptr;
    char* q = aktuell->frei;
    aktuell->frei += g;
    aktuell->lebend++;
    *reinterpret_cast<block**>(q) = aktuell;
    return q + WORT;
}

void gib(void* p) noexcept {
    if (p == nullptr) return;
    block* b = *reinterpret_cast<block**>(static_cast<char*>(p) - WORT);
    if (--b->lebend > 0) return;
    // The block being filled goes too: the next record takes a block of the size then due.
    if (b == aktuell) aktuell = nullptr;
    ::operator delete(b);
    anzahl--;
}

void vorrat(size_t n) noexcept {
    // Where there is no memory for it, the records take blocks as they come.
    if (frei() < n) neuerblock(KOPF + n);
}

size_t bloecke() noexcept { return anzahl; }
#endif

}  // namespace halde

void* haldensatz::operator new(size_t n) {
    void* p = halde::nimm(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
