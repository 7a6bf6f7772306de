// The place of a statement in the program: file and line, taken where a
// statement helper is called. The diagnostic of a fault of the program names
// it in brackets on the error stream.
#pragma once

namespace halmor::io {

struct Place {
    const char* file = "";
    unsigned line = 0;

    // The caller's place: the builtins in default arguments take the values of
    // the call site (g++ and clang++ alike).
    static constexpr Place here(const char* f = __builtin_FILE(), unsigned l = __builtin_LINE()) { return {f, l}; }
};

}  // namespace halmor::io
