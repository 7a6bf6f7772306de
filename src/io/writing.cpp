#include "io/writing.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace halmor::io {

int write_all(int fd, std::string_view bytes, std::size_t& written) {
    written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

int write_all(int fd, std::string_view bytes) {
    std::size_t written = 0;
    return write_all(fd, bytes, written);
}

int write_whole(int dir, const std::string& path, const Producer& produce) {
    const std::size_t slash = path.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::string part = path.substr(0, base) + "." + path.substr(base) + ".partial";
    const int fd = ::openat(dir, part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    constexpr std::size_t kBlock = std::size_t{64} * 1024;
    std::string block;
    int err = 0;
    const auto drain = [&] {
        if (err == 0) err = write_all(fd, block);
        block.clear();
    };
    produce([&](std::string_view piece) {
        block += piece;
        if (block.size() >= kBlock) drain();
    });
    drain();
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::renameat(dir, part.c_str(), dir, path.c_str()) != 0) err = errno;
    if (err != 0) ::unlinkat(dir, part.c_str(), 0);
    return err;
}

int write_whole(int dir, const std::string& path, std::string_view text) {
    return write_whole(dir, path, [&](const std::function<void(std::string_view)>& put) { put(text); });
}

}  // namespace halmor::io
