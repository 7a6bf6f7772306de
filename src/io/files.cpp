/*
 * Opens the files of a run relative to a folder descriptor. DataFile reads lines either from a
 * LineReader on its own descriptor or from a LoadedFile shared by many runs, counting lines and
 * allowing a step back of one line. OutFile collects CR LF records in a block and writes them at
 * sync() or once the block reaches 64 KiB. On a failed write it cuts a regular file back to its
 * last whole record and writes nothing more. The constructor opens without truncating, so start()
 * must come before the first record to remove an older file's content.
 */
#include "io/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/failure.hpp"
#include "io/writing.hpp"

namespace halmor::io {

namespace {

FileId id_of(const struct stat& st) { return {st.st_dev, st.st_ino, true}; }

}  // namespace

std::string_view kind_of_file(mode_t m, std::string_view otherwise) {
    if (S_ISREG(m)) return "a file";
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    return otherwise;
}

std::string open_failure_text(int dir, int err) {
    if (err == ENOENT) {
        struct stat st {};
        // ENOENT can also mean that the run's folder itself was removed: a failing fstatat on "."
        // or a link count of zero tells that case from a missing file.
        if (::fstatat(dir, ".", &st, 0) != 0 || st.st_nlink == 0) return "the folder of the run no longer exists";
    }
    return system_error_text(err);
}

int open_regular_file(int dir, const std::string& name, const std::string& shown) {
    // Opened without waiting: a FIFO with no writer would block the open.
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw Failure(FailureKind::OpenMissing, "cannot open " + shown + ": " + open_failure_text(dir, err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw Failure(FailureKind::OpenMissing, "cannot open " + shown + ": " + system_error_text(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Failure(FailureKind::NotRegular, "cannot read " + shown + ": it is " +
                                                   std::string(kind_of_file(st.st_mode, "not a regular file")));
    }
    return fd;
}

DataFile::DataFile(int dir, std::string_view name) : name_(name) {
    fd_ = open_regular_file(dir, name_, name_);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int err = errno;
        throw Failure(FailureKind::OpenMissing, "cannot open " + name_ + ": " + system_error_text(err));
    }
    id_ = id_of(st);
    reader_ = std::make_unique<LineReader>(fd_, kLineLimit);
}

DataFile::DataFile(std::string_view name, const LoadedFile& loaded) : name_(name), loaded_(&loaded) {
    if (!loaded.open_failure.empty()) throw Failure(FailureKind::OpenMissing, loaded.open_failure);
}

DataFile::~DataFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool DataFile::next(std::string_view& line) {
    // A stepped-back line is served from the copy in last_ and counted again.
    if (again_) {
        again_ = false;
        ++line_no_;
        line = last_;
        return true;
    }
    if (loaded_) {
        // For loaded lines, line_no_ is also the index of the next line, so step_back rewinds by
        // decrementing it alone, without again_.
        if (static_cast<std::size_t>(line_no_) >= loaded_->lines.size()) return false;
        line = loaded_->lines[static_cast<std::size_t>(line_no_++)];
        return true;
    }
    switch (reader_->next(line)) {
        case LineReader::Got::Line:
            ++line_no_;
            last_.assign(line);
            return true;
        case LineReader::Got::End: return false;
        case LineReader::Got::TooLong:
            throw Failure(FailureKind::LineTooLong,
                          name_ + " line " + std::to_string(line_no_ + 1) + " is longer than 64 KiB");
        case LineReader::Got::Error: break;
    }
    throw Failure(FailureKind::ReadFailed, "cannot read " + name_ + ": " + system_error_text(reader_->error()));
}

void DataFile::step_back() {
    if (line_no_ == 0) return;
    --line_no_;
    if (!loaded_) again_ = true;
}

OutFile::OutFile(int dir, std::string_view name, bool only_new) : name_(name) {
    // With only_new, O_EXCL makes the open fail where the name already exists, and O_NOFOLLOW
    // refuses a symbolic link as the name.
    const int fresh = only_new ? O_EXCL | O_NOFOLLOW : 0;
    // Without O_TRUNC, an older file's content stays until start().
    fd_ = ::openat(dir, name_.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | fresh, 0666);
    if (fd_ < 0) {
        const int err = errno;
        throw Failure(FailureKind::OpenCreate, "cannot create " + name_ + ": " + open_failure_text(dir, err));
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int err = errno;
        throw Failure(FailureKind::OpenCreate, "cannot create " + name_ + ": " + system_error_text(err));
    }
    id_ = id_of(st);
    regular_ = S_ISREG(st.st_mode);
    // Only a regular file's older content is counted; start() truncates only when it is positive.
    older_ = regular_ ? st.st_size : 0;
    // Opened without waiting for a reader of a FIFO; written with waiting.
    if (!regular_) {
        const int flags = ::fcntl(fd_, F_GETFL);
        // Clearing O_NONBLOCK makes writes to a FIFO or device wait for the reader instead of
        // failing with EAGAIN.
        if (flags != -1) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
}

OutFile::~OutFile() {
    if (fd_ >= 0) ::close(fd_);
}

void OutFile::start() {
    if (older_ > 0 && ::ftruncate(fd_, 0) != 0) {
        const int err = errno;
        throw Failure(FailureKind::OpenCreate, "cannot replace " + name_ + ": " + system_error_text(err));
    }
}

void OutFile::line(std::string_view text) {
    block_ += text;
    block_ += "\r\n";
    if (block_.size() >= kBlock) sync();
}

void OutFile::sync() {
    // A file written nowhere has no descriptor: its records are dropped here.
    if (fd_ < 0) block_.clear();
    if (block_.empty() || failed_) return;
    std::size_t done = 0;
    const int err = write_all(fd_, block_, done);
    if (err == 0) {
        size_ += static_cast<off_t>(done);
        block_.clear();
        return;
    }
    // Whole records only: a record cut by the failed write is taken back.
    const std::size_t end = std::string_view(block_.data(), done).rfind("\r\n");
    const std::size_t keep = end == std::string_view::npos ? 0 : end + 2;
    // Only a regular file can be truncated; on a FIFO the bytes of a partial record stay written.
    if (regular_ && keep < done) {
        if (::ftruncate(fd_, size_ + static_cast<off_t>(keep)) != 0) {
            // Nothing more can be done for the file; the failure says what happened.
        }
    }
    size_ += static_cast<off_t>(keep);
    block_.clear();
    // From now on sync() returns without writing, so the Failure is thrown once.
    failed_ = true;
    throw Failure(FailureKind::WriteFailed, "cannot write " + name_ + ": " + system_error_text(err));
}

}  // namespace halmor::io
