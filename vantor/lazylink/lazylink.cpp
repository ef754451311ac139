#include "lazylink.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

// The common answer of a missing library's functions: 0 in the integer and the vector return
// registers, whatever the arguments were.
extern "C" void vantor_lazylink_nothing();
// The 32-bit xors also clear the upper halves of rax and rdx, so 64-bit results and results
// returned in two registers read as 0 too.
asm(R"(
    .text
    .p2align 4
    .globl vantor_lazylink_nothing
    .hidden vantor_lazylink_nothing
    .type vantor_lazylink_nothing, @function
vantor_lazylink_nothing:
    xorl %eax, %eax
    xorl %edx, %edx
    pxor %xmm0, %xmm0
    pxor %xmm1, %xmm1
    ret
    .size vantor_lazylink_nothing, .-vantor_lazylink_nothing
)");

namespace vantor::lazylink {

namespace {
std::atomic<MissingHandler> missingHandler{nullptr};
} // namespace

void SetMissingHandler(MissingHandler handler) {
    missingHandler = handler;
}

void* Resolve(Library& library, std::size_t index) {
    std::call_once(library.loaded, [&library] {
        library.handle = dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) {
            const char* reason = dlerror();
            // Named as the running program is: vantor-cal loads these libraries the same way.
            std::fprintf(stderr, "%s: %s needs %s, which cannot be loaded: %s\n",
                         program_invocation_short_name, library.purpose, library.soname, reason);
            // Read once into a local, so a handler set concurrently cannot change between the test
            // and the call.
            if (const MissingHandler handler = missingHandler)
                handler(library.soname, library.purpose, reason);
        }
    });
    void* function = nullptr;
    if (!library.handle) {
        function = index < library.count && library.missing[index]
                       ? library.missing[index]
                       : reinterpret_cast<void*>(&vantor_lazylink_nothing);
    } else {
        // An index past count is treated like a symbol the library lacks, and ends the program.
        function = index < library.count ? dlsym(library.handle, library.names[index]) : nullptr;
        if (!function) {
            std::fprintf(stderr, "%s: %s lacks a function it exported when the program was built\n",
                         program_invocation_short_name, library.soname);
            std::abort();
        }
    }
    // The release store makes the slot visible only after the function is chosen; a second Resolve
    // of the same index stores the same value again.
    __atomic_store_n(&library.targets[index], function, __ATOMIC_RELEASE);
    return function;
}

} // namespace vantor::lazylink
