#include "lazylink.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace vantor::lazylink {

void* Resolve(Library& library, std::size_t index) {
    std::call_once(library.loaded, [&library] {
        library.handle = dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) {
            std::fprintf(stderr, "Vantor: %s needs %s: %s\n", library.purpose, library.soname,
                         dlerror());
            std::abort();
        }
    });
    void* function = index < library.count ? dlsym(library.handle, library.names[index]) : nullptr;
    if (!function) {
        std::fprintf(stderr, "Vantor: %s lacks a function it exported when Vantor was built\n",
                     library.soname);
        std::abort();
    }
    __atomic_store_n(&library.slots[index], function, __ATOMIC_RELEASE);
    return function;
}

} // namespace vantor::lazylink
