// Linked into the program and every test of the sanitizer build (QUOLVE_SANITIZE), so that they
// behave the same under CTest and by hand: a report ends the process with status 86, which the
// program's own fatal status 1 cannot hide, and new (nothrow) answers null as in the plain build.
extern "C" const char* __asan_default_options() { return "exitcode=86:allocator_may_return_null=1"; }
extern "C" const char* __ubsan_default_options() { return "exitcode=86:print_stacktrace=1"; }
