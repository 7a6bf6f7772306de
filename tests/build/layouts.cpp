// Statements the build must refuse, one chosen by the macro CASE: a layout
// that cannot be parsed, or an item that no edit of its place can take. With
// no CASE the file holds the same statements made right, and compiles.
#include "io/line_io.hpp"
#include "model/slots.hpp"

namespace halmor {

void statements(io::Io& io, int n, double x, Text<8>& name) {
#if CASE == 1  // a missing comma
    write(io, 6, "(5X,I5 'text')", n);
#elif CASE == 2  // an unknown edit
    write(io, 6, "(5X,Q5)", n);
#elif CASE == 3  // an unterminated text
    write(io, 6, "(5X,'text)");
#elif CASE == 4  // an E edit without digits
    write(io, 6, "(E9.0)", x);
#elif CASE == 5  // a real to an integer edit
    write(io, 6, "(5X,I5)", x);
#elif CASE == 6  // a text to a real edit, in the second place
    write(io, 6, "(5X,F5.1,1X,F5.1)", x, name);
#elif CASE == 7  // items that outlast a layout without a data edit
    write(io, 6, "(5X,'text')", n);
#elif CASE == 8  // a literal in a layout used for reading
    read(io, 5, "('x',A8)", name);
#elif CASE == 9  // an integer read through a real edit
    read(io, 5, "(F5.1)", n);
#elif CASE == 10  // a restart that reaches a text edit with a real, after a group
    write(io, 6, "(I2,2(1X,I2))", n, n, n, x);
#else
    write(io, 6, "(5X,I5,1X,'text')", n);
    write(io, 6, "(5X,F5.1,1X,A8)", x, name);
    write(io, 6, "(5X,'text')");
    read(io, 5, "(A8)", name);
    read(io, 5, "(I5,F5.1)", n, x);
    write(io, 6, "(I2,2(1X,F5.1))", n, x, x, x, x);
#endif
}

}  // namespace halmor
