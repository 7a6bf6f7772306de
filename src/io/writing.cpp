/*
 * Writes files through POSIX descriptors and reports trouble as an errno value, 0 meaning success.
 * write_all repeats write calls until every byte is taken. create_unique_file makes a new file
 * named by a stem and a random hex suffix from unique_suffix. write_whole streams a producer's
 * output into such a hidden file in the target's folder and renames it over the target only when
 * every write and the close succeeded, removing it otherwise.
 */
#include "io/writing.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>

namespace halmor::io {

int write_all(int fd, std::string_view bytes, std::size_t& written) {
    written = 0;
    while (written < bytes.size()) {
        // Partial writes are continued from where they stopped, and a write interrupted by a
        // signal is retried. On another error, written tells how many bytes were taken before it.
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

std::string unique_suffix() {
    std::array<unsigned char, 6> bytes{};
    // GRND_NONBLOCK makes getrandom fail instead of waiting when the random pool is not ready yet.
    // A short or failed read falls back to the clock.
    if (::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) != static_cast<ssize_t>(bytes.size())) {
        // No random source yet: the clock's nanoseconds and the process id.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const auto mix = static_cast<unsigned long long>(now.tv_nsec) ^
                         (static_cast<unsigned long long>(::getpid()) << 30) ^
                         static_cast<unsigned long long>(now.tv_sec);
        // The six bytes take bits 0-47 of mix, lowest byte first.
        for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<unsigned char>(mix >> (8 * k));
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    // Each byte gives two hex digits, high nibble first: 0x3f gives "3f". Six bytes give twelve
    // characters.
    for (const unsigned char b : bytes) {
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    return s;
}

int create_new_file(int dir, const std::string& name) {
    // O_EXCL fails with EEXIST when the name exists, and O_NOFOLLOW refuses a symbolic link as the
    // last component. The result is the descriptor, or -1 with errno set.
    return ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
}

int create_unique_file(int dir, const std::string& stem, std::string& name) {
    constexpr int kTries = 100;
    for (int k = 0; k < kTries; ++k) {
        name = stem + unique_suffix();
        const int fd = create_new_file(dir, name);
        // Only a name collision is retried with a fresh suffix. Any other error returns at once
        // with errno as openat left it. After 100 collisions the result is -1 with EEXIST.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int write_whole(int dir, const std::string& path, const Producer& produce) {
    // "out/a.txt" writes ".a.txt." plus a suffix in "out" and renames it to "a.txt". "/a" opens
    // "/" as the folder. A path with no slash uses dir itself.
    const std::size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    int folder = dir;
    if (slash != std::string::npos) {
        folder = ::openat(dir, slash == 0 ? "/" : path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) return errno;
    }
    std::string part;
    const int fd = create_unique_file(folder, "." + base + ".", part);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // Pieces gather into 64 KiB blocks before each write_all. After the first error, later
        // blocks are dropped, but the producer still runs to its end.
        constexpr std::size_t kBlock = std::size_t{64} * 1024;
        std::string block;
        const auto drain = [&] {
            if (err == 0) err = write_all(fd, block);
            block.clear();
        };
        try {
            produce([&](std::string_view piece) {
                block += piece;
                if (block.size() >= kBlock) drain();
            });
        } catch (...) {
            ::close(fd);
            ::unlinkat(folder, part.c_str(), 0);
            if (folder != dir) ::close(folder);
            throw;
        }
        drain();
        if (::close(fd) != 0 && err == 0) err = errno;
        // The rename happens only after every write and the close succeeded, so the target is
        // replaced only by a complete file. Any failure removes the hidden file instead.
        if (err == 0 && ::renameat(folder, part.c_str(), folder, base.c_str()) != 0) err = errno;
        if (err != 0) ::unlinkat(folder, part.c_str(), 0);
    }
    if (folder != dir) ::close(folder);
    return err;
}

int write_whole(int dir, const std::string& path, std::string_view text) {
    // Hands the whole text to the producer version as a single piece.
    return write_whole(dir, path, [&](const std::function<void(std::string_view)>& put) { put(text); });
}

}  // namespace halmor::io
