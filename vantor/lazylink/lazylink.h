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
    void** slots;
    std::size_t count;
    std::once_flag loaded = {};
    void* handle = nullptr;
};

// Loads the library on the first call, puts function `index` into its stand-in's slot, so later
// calls go there directly, and returns it. A library that cannot be loaded, or that lacks a
// function it had when the program was built, ends the program with a message: the call cannot
// be completed in any other way.
void* Resolve(Library& library, std::size_t index);

} // namespace vantor::lazylink
