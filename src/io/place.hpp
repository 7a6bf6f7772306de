// The place of a statement in the program: file, line and routine, taken
// where a statement helper is called. Diagnostics may name it in brackets.
#pragma once

namespace halmor::io {

struct Place {
    const char* file = "";
    unsigned line = 0;
    const char* function = "";

    // The caller's place: the builtins in default arguments take the values of
    // the call site (g++ and clang++ alike).
    static constexpr Place here(const char* f = __builtin_FILE(), unsigned l = __builtin_LINE(),
                                const char* fn = __builtin_FUNCTION()) {
        return {f, l, fn};
    }
};

}  // namespace halmor::io
