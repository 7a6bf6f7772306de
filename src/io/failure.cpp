#include "io/failure.hpp"

#include <string_view>

namespace halmor {

const char* describe(FailureKind kind) {
    switch (kind) {
        case FailureKind::EndOfInput: return "end of input";
        case FailureKind::MalformedValue: return "malformed value";
        case FailureKind::MalformedField: return "malformed character in a numeric field";
        case FailureKind::OpenMissing: return "cannot open data file";
        case FailureKind::OpenCreate: return "cannot create file";
        case FailureKind::WriteFailed: return "cannot write record";
        case FailureKind::DoesNotFit: return "data file does not fit the tables";
    }
    return "failure";
}

Failure::Failure(FailureKind kind, int unit, std::string file, std::string detail,
                 std::source_location where)
    : std::runtime_error(describe(kind)),
      kind_(kind),
      unit_(unit),
      file_(std::move(file)),
      detail_(std::move(detail)),
      where_(where) {}

namespace {
// The file name below src/, so the diagnostic does not carry build paths.
std::string_view short_path(std::string_view p) {
    std::size_t at = p.rfind("/src/");
    return at == std::string_view::npos ? p : p.substr(at + 1);
}

// "void halmor::catalogue(halmor::Run&)" -> "catalogue": the routine's own name.
std::string_view routine(std::string_view f) {
    std::size_t paren = f.find('(');
    if (paren == std::string_view::npos) return f;
    std::string_view head = f.substr(0, paren);
    std::size_t colon = head.rfind("::");
    std::size_t space = head.rfind(' ');
    std::size_t from = 0;
    if (colon != std::string_view::npos) from = colon + 2;
    else if (space != std::string_view::npos) from = space + 1;
    std::string_view name = head.substr(from);
    return name.empty() ? f : name;
}

// Keeps a diagnostic on one line whatever the detail holds.
void append_clean(std::string& out, std::string_view s) {
    for (char c : s) out.push_back(c == '\n' || c == '\r' ? ' ' : c);
}
}  // namespace

std::string Failure::diagnostic() const {
    std::string s = "halmor: ";
    s += describe(kind_);
    if (!detail_.empty()) {
        s += " (";
        append_clean(s, detail_);
        s += ")";
    }
    s += " on unit ";
    s += std::to_string(unit_);
    s += ", ";
    append_clean(s, file_);
    s += ", at ";
    append_clean(s, routine(where_.function_name()));
    s += " (";
    append_clean(s, short_path(where_.file_name()));
    s += ':';
    s += std::to_string(where_.line());
    s += ')';
    return s;
}

}  // namespace halmor
