// Loads SQLCipher on the first call of one of its functions (see standins.cmake).
#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
extern const char* const vantor_sqlite_library;
extern const std::size_t vantor_sqlite_count;
extern const char* const vantor_sqlite_names[];
extern void* vantor_sqlite_slots[];

// Called by a stand-in's first call with the function's number; returns the real function
// after putting it into the stand-in's slot, so later calls go there directly.
void* vantor_sqlite_resolve(std::size_t index) {
    static void* const library = [] {
        void* handle = dlopen(vantor_sqlite_library, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "Vantor: the memo book needs %s: %s\n", vantor_sqlite_library,
                         dlerror());
            std::abort();
        }
        return handle;
    }();
    void* function =
        index < vantor_sqlite_count ? dlsym(library, vantor_sqlite_names[index]) : nullptr;
    if (!function) {
        std::fprintf(stderr, "Vantor: %s lacks a function it exported when Vantor was built\n",
                     vantor_sqlite_library);
        std::abort();
    }
    __atomic_store_n(&vantor_sqlite_slots[index], function, __ATOMIC_RELEASE);
    return function;
}
}
