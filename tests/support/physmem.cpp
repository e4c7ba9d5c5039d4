// Preloaded into the program under test (LD_PRELOAD): a machine whose physical memory is the
// number of bytes in QUOLVE_TEST_PHYSMEM, so that refusals of large requests can be tested on
// any machine. Every other query goes to the C library.
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

extern "C" long sysconf(int name) {
    using Fn = long (*)(int);
    static Fn echt = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "sysconf"));
    const char* bytes = std::getenv("QUOLVE_TEST_PHYSMEM");
    if (name == _SC_PHYS_PAGES && bytes != nullptr) return std::atol(bytes) / echt(_SC_PAGESIZE);
    return echt(name);
}
