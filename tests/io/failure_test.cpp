// Diagnostics: outside text quoted safely and cut in whole pieces, one line
// of at most 300 characters, a fault of the program named as one.
#include <gtest/gtest.h>

#include <string>

#include "io/failure.hpp"

namespace halmor::io {
namespace {

TEST(Quoted, EscapesControlBytesAndInvalidUtf8AndCutsInWholePieces) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"7.5 25", "\"7.5 25\""},
        {"25\xc2\xb0" "C", "\"25\xc2\xb0" "C\""},           // valid UTF-8 as it is
        {"\x1b[2J\x07", "\"\\x1b[2J\\x07\""},                // ESC and BEL escaped
        {"a\xc2\x9b" "b", "\"a\\xc2\\x9bb\""},               // a C1 control (CSI) escaped
        {"\xff\xfe\xe2\x82", "\"\\xff\\xfe\\xe2\\x82\""},    // invalid and cut-off sequences
        {std::string(60, 'a'), "\"" + std::string(60, 'a') + "\""},
        {std::string(61, 'a'), "\"" + std::string(57, 'a') + "...\""},
        // A typed backslash is one piece like any other character.
        {std::string(56, 'a') + "\\x41bbbbbbbbbb", "\"" + std::string(56, 'a') + "\\...\""},
        // An escape is never split: 55 + \x07 would need 59 + 3.
        {std::string(55, 'a') + "\x07" + "bbbbbb", "\"" + std::string(55, 'a') + "...\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quoted_text(c.text), c.shown) << c.text.size();
}

TEST(Diagnostic, OneLineOfAtMost300CharactersAndFaultsNamed) {
    // What a user acts on carries no place in the program; a fault of the
    // program does on the error stream, for its report, but not in a summary.
    const Failure f(FailureKind::MalformedValue, "not a number: \"x\"\nat answer line 3",
                    Place{"/build/src/aqueous/entry.cpp", 170});
    EXPECT_EQ(f.diagnostic(), "halmor: not a number: \"x\" at answer line 3");
    EXPECT_EQ(diagnostic_text(f.data(), 292), "not a number: \"x\" at answer line 3");
    const Failure placed(FailureKind::Fault, "unit 12 is not connected", Place{"/build/src/io/units.cpp", 90});
    EXPECT_EQ(placed.diagnostic(), "halmor: internal fault: unit 12 is not connected [src/io/units.cpp:90]");
    EXPECT_EQ(diagnostic_text(placed.data(), 292), "internal fault: unit 12 is not connected");
    const Failure fault(FailureKind::Fault, "unit 12 is not connected");
    EXPECT_EQ(fault.diagnostic(), "halmor: internal fault: unit 12 is not connected");
    const Failure longer(FailureKind::WriteFailed, std::string(400, 'w'), Place{"src/io/files.cpp", 9});
    const std::string d = longer.diagnostic();
    EXPECT_EQ(d.size(), 300u);
    EXPECT_TRUE(d.ends_with("...")) << d;
}

}  // namespace
}  // namespace halmor::io
