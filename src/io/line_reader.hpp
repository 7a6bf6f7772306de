// Lines from a file descriptor, read in blocks as far as they are asked for,
// with a limit on the length of one line so that memory stays bounded.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace halmor::io {

class LineReader {
public:
    enum class Got { Line, End, TooLong, Error };

    LineReader(int fd, std::size_t max_line);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its LF (a CR before it dropped); a last line
    // without LF counts. The view stays valid until the next call. After
    // Error, error() holds errno.
    Got next(std::string_view& line);
    int error() const { return error_; }

private:
    bool fill();

    int fd_;
    std::size_t max_;
    std::unique_ptr<char[]> buf_;  // a block, allocated at the first read and never cleared
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    int error_ = 0;
    std::string long_;  // a line that runs over the end of the block
};

}  // namespace halmor::io
