/*
 * Consoles on the process descriptors and on an answer script. StandardConsole reads answers
 * through a LineReader on descriptor 0 and keeps standard output in a string of up to 16 KiB.
 * Error lines drain that string first so that the two streams stay in order. Once a write to
 * standard output fails, out_broken_ stops every later attempt, including the destructor's last
 * drain. The constructor records the identity of each standard descriptor that is a regular file,
 * so that stream_on can name a data or written file that is one of them.
 */
#include "io/console.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/failure.hpp"
#include "io/writing.hpp"

namespace halmor::io {

namespace {

constexpr std::size_t kOutputBuffer = std::size_t{16} * 1024;

// F_GETFD fails with EBADF only for a descriptor that is not open; any other error still counts as
// open.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

bool is_regular(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

StandardConsole::StandardConsole()
    : in_(STDIN_FILENO, kAnswerLimit),
      interactive_(::isatty(STDIN_FILENO) == 1),
      // Answers from a regular file wait for nobody: the prompts may go out
      // in one write at the end. A person or a program behind a pipe waits.
      prompt_before_read_(!is_regular(STDIN_FILENO)),
      warnings_(::isatty(STDERR_FILENO) == 1) {
    out_.reserve(kOutputBuffer);
    for (int fd = 0; fd < 3; ++fd) {
        struct stat st {};
        // A descriptor that is not a regular file keeps an unknown FileId, which never compares
        // equal, so stream_on never names it.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) streams_[fd] = {st.st_dev, st.st_ino, true};
    }
}

const char* StandardConsole::stream_on(const FileId& id) const {
    static constexpr const char* kNames[3] = {"standard input", "standard output", "standard error"};
    for (int fd = 0; fd < 3; ++fd)
        if (streams_[fd] == id) return kNames[fd];
    return nullptr;
}

StandardConsole::~StandardConsole() {
    // A failure of this last drain is dropped: a destructor cannot throw it.
    if (!out_broken_) drain();
}

const char* StandardConsole::closed_stream() {
    if (!is_open(STDIN_FILENO)) return "standard input";
    if (!is_open(STDOUT_FILENO)) return "standard output";
    if (!is_open(STDERR_FILENO)) return "standard error";
    return nullptr;
}

void StandardConsole::tell_closed(const char* stream) {
    if (is_open(STDERR_FILENO)) write_all(STDERR_FILENO, std::string("halmor: ") + stream + " is closed\n");
}

bool StandardConsole::read_line(std::string_view& line) {
    switch (in_.next(line)) {
        case LineReader::Got::Line: return true;
        case LineReader::Got::End: return false;
        case LineReader::Got::TooLong: throw Failure(FailureKind::LineTooLong, "an answer line is longer than 1 MiB");
        case LineReader::Got::Error: break;
    }
    throw Failure(FailureKind::ReadFailed, "cannot read the answers: " + system_error_text(in_.error()));
}

int StandardConsole::drain() {
    const int err = write_all(STDOUT_FILENO, out_);
    out_.clear();
    return err;
}

void StandardConsole::write(std::string_view bytes) {
    if (out_broken_) return;
    // Pending output goes out before the buffer would overflow; a single write larger than 16 KiB
    // is still kept whole and goes out at the next flush.
    if (out_.size() + bytes.size() > kOutputBuffer) flush();
    out_ += bytes;
}

void StandardConsole::flush() {
    if (out_broken_ || out_.empty()) return;
    if (const int err = drain()) {
        out_broken_ = true;
        throw Failure(FailureKind::WriteFailed, "cannot write to standard output: " + system_error_text(err));
    }
}

void StandardConsole::error_line(std::string_view line) {
    // A failed drain here only marks output broken, since error_line must not throw.
    if (!out_broken_ && !out_.empty() && drain() != 0) out_broken_ = true;
    std::string l(line);
    l += '\n';
    write_all(STDERR_FILENO, l);
}

bool ScriptConsole::read_line(std::string_view& line) {
    if (pos_ >= answers_.size()) return false;
    std::size_t nl = answers_.find('\n', pos_);
    if (nl == std::string::npos) nl = answers_.size();
    line = std::string_view(answers_).substr(pos_, nl - pos_);
    // After a last line without LF, pos_ passes the end and the next call returns false.
    pos_ = nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The limit is checked after the CR is dropped, so a line of exactly the limit followed by CR
    // is taken.
    if (line.size() > kAnswerLimit) throw Failure(FailureKind::LineTooLong, "an answer line is longer than 1 MiB");
    ++taken_;
    return true;
}

}  // namespace halmor::io
