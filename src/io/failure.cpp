#include "io/failure.hpp"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "io/text.hpp"

namespace halmor::io {

namespace {

constexpr std::size_t kDiagnosticLimit = 300;

// Length of the valid UTF-8 sequence of two or more bytes at the start of s,
// or 0. C1 control characters (U+0080..U+009F) count as invalid: a terminal
// may act on them.
std::size_t utf8_length(std::string_view s) {
    std::uint32_t cp = 0;
    const std::size_t n = utf8_sequence(s, cp);
    return n > 1 && cp >= 0xA0 ? n : 0;
}

void append_escaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
}

// The place as "src/aqueous/entry.cpp:170": the file name from its src/
// folder on (the build maps the source tree to a relative path).
std::string place_text(const Place& p) {
    std::string_view f = p.file;
    if (f.empty()) return {};
    const std::size_t at = f.rfind("src/");
    if (at != std::string_view::npos) f.remove_prefix(at);
    return std::string(f) + ":" + std::to_string(p.line);
}

// Cuts s to at most n bytes without splitting a UTF-8 sequence.
void cut_at_boundary(std::string& s, std::size_t n) {
    if (s.size() <= n) return;
    std::size_t k = n;
    while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    s.resize(k);
}

}  // namespace

Failure::Failure(FailureKind kind, std::string message, Place where) : d_{kind, std::move(message), where} {}

namespace {

// The diagnostic's text, cut to the limit; the place after it when asked
// for, known and fitting.
std::string formatted(const Diagnostic& d, std::size_t limit, bool with_place) {
    // A fault of the program says so: no input should ever cause one.
    std::string s = d.kind == FailureKind::Fault ? "internal fault: " : "";
    // The text is built from quoted pieces; line ends never reach it, but
    // a diagnostic stays one line whatever it holds.
    for (char c : d.text) s.push_back(c == '\n' || c == '\r' ? ' ' : c);
    const std::string place = with_place ? place_text(d.where) : std::string();
    if (!place.empty()) {
        const std::string tail = " [" + place + "]";
        if (s.size() + tail.size() <= limit) {
            s += tail;
            return s;
        }
    }
    if (s.size() > limit) {
        cut_at_boundary(s, limit - 3);
        s += "...";
    }
    return s;
}

}  // namespace

std::string diagnostic_text(const Diagnostic& d, std::size_t limit) { return formatted(d, limit, false); }

std::string diagnostic_line(const Diagnostic& d) {
    constexpr std::string_view kProgram = "halmor: ";
    return std::string(kProgram) + formatted(d, kDiagnosticLimit - kProgram.size(), d.kind == FailureKind::Fault);
}

std::string escaped_text(std::string_view text, std::size_t limit) {
    // The text as whole pieces (a character, or one \xNN escape), each
    // ending at an offset of body; a cut takes whole pieces only.
    std::string body;
    std::vector<std::size_t> ends;
    bool cut = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t step = 1;
        const std::size_t before = body.size();
        if (c >= 0x20 && c < 0x7F) {
            body.push_back(static_cast<char>(c));
        } else if (c >= 0x80 && (step = utf8_length(text.substr(i))) > 0) {
            body.append(text.substr(i, step));
        } else {
            step = 1;
            append_escaped(body, c);
        }
        if (body.size() > limit) {
            body.resize(before);
            cut = true;
            break;
        }
        ends.push_back(body.size());
        i += step;
    }
    if (cut) {
        // Room for the three dots, taken from whole pieces at the end.
        while (!ends.empty() && ends.back() + 3 > limit) ends.pop_back();
        body.resize(ends.empty() ? 0 : ends.back());
        body += "...";
    }
    return body;
}

std::string quoted_text(std::string_view text, std::size_t limit) { return "\"" + escaped_text(text, limit) + "\""; }

std::string system_error_text(int err) {
    // strerror_r in its GNU form returns the text; the XSI form fills buf.
    char buf[128] = {};
    const auto r = strerror_r(err, buf, sizeof buf);
    if constexpr (std::is_same_v<std::remove_cv_t<decltype(r)>, char*>) {
        return r;
    } else {
        return r == decltype(r){} ? buf : "error " + std::to_string(err);
    }
}

}  // namespace halmor::io
