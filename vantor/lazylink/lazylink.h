#pragma once

// Loading a library with the first call of one of its functions (see standins.cmake).

#include <cstddef>
#include <mutex>

namespace vantor::lazylink {

// One library behind stand-ins: what the generated code knows of it.
struct Library {
    const char* soname;
    const char* purpose; // what needs it, for the message when it cannot be loaded
    const char* const* names;
    void** targets; // where each stand-in jumps
    // Per function, what answers in its place when the library cannot be loaded: a function of
    // the same signature that reports failure the way the real one would (an error code, an
    // empty result), or nullptr for the common answer: 0, a null pointer, nothing.
    void* const* missing;
    std::size_t count;
    std::once_flag loaded = {};
    void* handle = nullptr;
};

// Loads the library on the first call, puts function `index` into its stand-in's slot, so later
// calls go there directly, and returns it. A library that cannot be loaded is told once (on
// standard error and to the handler below), and from then on its functions answer as missing:
// the program goes on without what needs it. A loaded library that lacks a function it had
// when the program was built ends the program with a message.
void* Resolve(Library& library, std::size_t index);

// Told once for each library that cannot be loaded, on the thread whose call found it out (any
// thread; possibly in the middle of the caller's work, so it should only take note or post).
// `reason` is the loader's own words.
using MissingHandler = void (*)(const char* soname, const char* purpose, const char* reason);
void SetMissingHandler(MissingHandler handler);

} // namespace vantor::lazylink
