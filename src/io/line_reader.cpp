/*
 * Splits the bytes of a file descriptor into lines, reading one fixed-size block at a time and
 * handing out views that point either into that block or into long_. next() searches the unread
 * part, begin_ to end_, for an LF. A line that crosses the end of the block is collected in long_,
 * and fill() refills the block only once it is used up.
 */
#include "io/line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace halmor::io {

namespace {
constexpr std::size_t kBlock = std::size_t{64} * 1024;

std::string_view without_cr(std::string_view l) {
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
}
}  // namespace

LineReader::LineReader(int fd, std::size_t max_line) : fd_(fd), max_(max_line) {}

bool LineReader::fill() {
    if (!buf_) buf_ = std::make_unique_for_overwrite<char[]>(kBlock);
    for (;;) {
        const ssize_t n = ::read(fd_, buf_.get(), kBlock);
        if (n >= 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
            // A read of zero bytes marks the end but still counts as success, so next() can return
            // a last line that has no LF before it returns End.
            if (n == 0) eof_ = true;
            return true;
        }
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
    }
}

LineReader::Got LineReader::next(std::string_view& line) {
    long_.clear();
    for (;;) {
        if (begin_ < end_) {
            const char* from = buf_.get() + begin_;
            const void* nl = std::memchr(from, '\n', end_ - begin_);
            if (nl) {
                const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(nl) - from);
                begin_ += n + 1;
                if (long_.empty()) {
                    // The limit plus one leaves room for a CR that without_cr drops: with max_ 10,
                    // the 11 bytes "0123456789\r" pass here and become a 10-character line, which
                    // the check below accepts.
                    if (n > max_ + 1) return Got::TooLong;
                    line = without_cr({from, n});
                } else {
                    if (long_.size() + n > max_ + 1) return Got::TooLong;
                    long_.append(from, n);
                    line = without_cr(long_);
                }
                if (line.size() > max_) return Got::TooLong;
                return Got::Line;
            }
            // The line goes on in the next block.
            if (long_.size() + (end_ - begin_) > max_ + 1) return Got::TooLong;
            long_.append(from, end_ - begin_);
            begin_ = end_;
        }
        if (eof_) {
            if (long_.empty()) return Got::End;
            line = without_cr(long_);
            if (line.size() > max_) return Got::TooLong;
            return Got::Line;
        }
        if (!fill()) return Got::Error;
    }
}

}  // namespace halmor::io
