/*
 * Makes a batch's output folder appear whole or not at all: the batch writes into a hidden folder
 * made beside the target and then swaps it into the target's name. The constructor opens the
 * parent folder, takes a lock on a file beside the target, checks what the target is and removes
 * hidden folders that killed batches left there; then make builds the hidden folder with its
 * marker, and either put_in_place or discard ends the batch. Every call works relative to the
 * descriptor of the parent, and no call follows a link at the target or inside the trees it
 * removes. The destructor closes the descriptors and gives up the lock.
 */
#include "batch/folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "batch/table.hpp"
#include "io/failure.hpp"
#include "io/files.hpp"
#include "io/writing.hpp"

namespace halmor::batch {

namespace {

// The longest hidden name is "." + name + ".halmor-new." + the unique suffix, and it must stay
// within the 255-byte limit on one name.
constexpr std::size_t kNameLimit = 200;  // room for the hidden names beside it within 255 bytes
// A removal deeper than this stops with ELOOP instead of going on down.
constexpr int kDepthLimit = 64;          // folders inside folders that a removal follows

// Every refusal is a Failure of the OpenCreate kind, carrying the message for the user.
[[noreturn]] void refuse(const std::string& message) { throw io::Failure(io::FailureKind::OpenCreate, message); }

// The folder part and the last part of a path; trailing slashes aside.
std::pair<std::string, std::string> split(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // Examples: "a/b/" gives "a" and "b", "b" gives "." and "b", "/b" gives "/" and "b", and "/"
    // gives "/" and an empty name, which the constructor refuses.
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos) return {".", p};
    return {slash == 0 ? "/" : p.substr(0, slash), p.substr(slash + 1)};
}

bool has_marker(int folder) {
    struct stat m {};
    // AT_SYMLINK_NOFOLLOW together with S_ISREG means a link named like the marker does not count
    // as one.
    return ::fstatat(folder, std::string(kBatchMarkerName).c_str(), &m, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(m.st_mode);
}

// The names in an opened folder, at most `most` of them, "." and ".." aside.
std::vector<std::string> names_in(DIR* d, std::size_t most) {
    std::vector<std::string> names;
    // The cap keeps one round of removal to a bounded list; the caller rereads the folder for what
    // is left.
    while (names.size() < most) {
        const dirent* e = ::readdir(d);
        if (!e) break;
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    return names;
}

int remove_tree_at(int parent, const std::string& name, int depth) {
    if (depth > kDepthLimit) return ELOOP;
    // O_NOFOLLOW means a link in place of a folder is never entered; it fails to open here and is
    // not walked.
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder already gone counts as removed.
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    int first = 0;
    // A round of names, each removed; again from the start until a round
    // finds nothing, or removes nothing.
    for (;;) {
        const std::vector<std::string> names = names_in(d, 4096);
        std::size_t removed = 0;
        for (const std::string& n : names) {
            // unlinkat on a folder fails with EISDIR on Linux and with EPERM in POSIX, so either
            // error leads to a removal of that folder's contents first.
            int err = ::unlinkat(fd, n.c_str(), 0) == 0 ? 0 : errno;
            if (err == EISDIR || err == EPERM) err = remove_tree_at(fd, n, depth + 1);
            if (err == 0) ++removed;
            // Only the first error is kept; later entries are still tried.
            if (first == 0) first = err;
        }
        // After a round the folder is read again from the start, because removing entries while
        // reading may skip some. A round that removes nothing ends the loop, so names that cannot
        // be removed do not loop forever.
        if (names.empty() || removed == 0) break;
        ::rewinddir(d);
    }
    ::closedir(d);
    // The folder itself goes last, and its own error counts only when nothing before it failed.
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && first == 0) first = errno;
    return first;
}

}  // namespace

int remove_tree(int parent, const std::string& name) { return remove_tree_at(parent, name, 0); }

// path_ is the escaped form, cut to 120 characters, used in every message; the raw path is split
// for the names.
OutputFolder::OutputFolder(int dir, const std::string& path, bool force) : path_(io::escaped_text(path, 120)) {
    auto [folder, name] = split(path);
    if (name.empty() || name == "." || name == "..")
        refuse(path_ + " names no folder of its own: a batch replaces its folder whole, so give it a name, such as " +
               (path == "/" ? std::string() : path_ + "/") + "batch");
    if (name.size() > kNameLimit) refuse("the folder name " + path_ + " is longer than 200 bytes");
    name_ = std::move(name);
    // Every later call names the target, the lock and the hidden folders relative to this
    // descriptor.
    parent_ = ::openat(dir, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_ < 0) refuse("cannot open the folder of " + path_ + ": " + io::system_error_text(errno));
    // A constructor that throws runs no destructor, so this cleanup unlocks and closes the parent
    // itself; no hidden folder exists yet.
    try {
        lock();
        look(force);
        remove_leftovers();
    } catch (...) {
        unlock();
        ::close(parent_);
        throw;
    }
}

OutputFolder::~OutputFolder() {
    // Closed before the unlock, and the parent last, since unlock still needs it to find the
    // lock's name.
    if (work_fd_ >= 0) ::close(work_fd_);
    unlock();
    if (parent_ >= 0) ::close(parent_);
}

void OutputFolder::unlock() {
    if (lock_fd_ >= 0) {
        // Removed while it is held: a batch that opened it meanwhile finds the
        // name gone when it has the lock, and takes the lock again.
        const std::string lock_name = "." + name_ + ".halmor-lock";
        struct stat held {};
        struct stat named {};
        // The name is removed only while it still names the file this batch holds (same inode and
        // device), so a newer batch's lock file is not removed.
        if (::fstat(lock_fd_, &held) == 0 && ::fstatat(parent_, lock_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            ::unlinkat(parent_, lock_name.c_str(), 0);
        ::close(lock_fd_);
        lock_fd_ = -1;
    }
}

void OutputFolder::lock() {
    const std::string lock_name = "." + name_ + ".halmor-lock";
    // Ten attempts cover a lock file removed and made again by other batches while this one tries;
    // after that the batch gives up.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // O_NOFOLLOW makes a link at the lock name fail with ELOOP, and O_NONBLOCK keeps the open
        // from waiting on a special file.
        const int fd = ::openat(parent_, lock_name.c_str(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int err = errno;
            refuse("cannot lock " + path_ + ": " +
                   (err == ELOOP ? "its lock file " + lock_name + " is a symbolic link" : io::system_error_text(err)));
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            refuse("cannot lock " + path_ + ": its lock file " + lock_name + " is not a regular file");
        }
        struct flock want {};
        want.l_type = F_WRLCK;
        want.l_whence = SEEK_SET;
        // F_SETLK does not wait; a lock held elsewhere fails at once with EAGAIN or EACCES.
        if (::fcntl(fd, F_SETLK, &want) != 0) {
            const int err = errno;
            struct flock holder {};
            holder.l_type = F_WRLCK;
            holder.l_whence = SEEK_SET;
            // F_GETLK asks who holds it, giving the holder's process id for the message; no holder
            // means it was released in between, so the next attempt goes ahead.
            const bool known = ::fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK;
            ::close(fd);
            if (err != EAGAIN && err != EACCES) refuse("cannot lock " + path_ + ": " + io::system_error_text(err));
            if (!known) continue;  // released meanwhile
            refuse(path_ + " is being written by another batch (process " + std::to_string(holder.l_pid) + ")");
        }
        // The name may have been removed, and made anew, by a batch that
        // ended meanwhile: the lock counts on the file the name holds.
        struct stat named {};
        // A lock on a file that no longer has this name would keep no other batch out, so the
        // batch tries again with a fresh open.
        if (::fstatat(parent_, lock_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != st.st_ino ||
            named.st_dev != st.st_dev) {
            ::close(fd);
            continue;
        }
        // For a person who looks: the process that holds it.
        const std::string pid = std::to_string(::getpid()) + "\n";
        // Truncated first so that a shorter id leaves nothing of an older one behind.
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // Only a note: the lock holds without it.
        }
        lock_fd_ = fd;
        return;
    }
    refuse("cannot lock " + path_ + ": its lock file keeps changing");
}

void OutputFolder::look(bool force) {
    struct stat st {};
    if (::fstatat(parent_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Nothing under the name: found_ stays Nothing and the batch will make the folder.
        if (errno == ENOENT) return;
        refuse("cannot use " + path_ + ": " + io::system_error_text(errno));
    }
    if (S_ISLNK(st.st_mode))
        refuse(path_ +
               " is a symbolic link: a batch replaces its folder whole and follows no link; give the folder itself");
    if (!S_ISDIR(st.st_mode))
        refuse(path_ + " is " + std::string(io::kind_of_file(st.st_mode, "not a folder")) + ", not a folder");
    struct stat parent {};
    // A device different from the parent's means a mount point; when fstat fails the check is
    // skipped.
    if (::fstat(parent_, &parent) == 0 && parent.st_dev != st.st_dev)
        refuse(path_ + " is a mount point: a batch replaces its folder whole, so give a folder inside it, such as " +
               path_ + "/batch");
    const int fd = ::openat(parent_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) refuse("cannot open " + path_ + ": " + io::system_error_text(errno));
    // Checked on the descriptor before fdopendir takes it over.
    const bool marked = has_marker(fd);
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        refuse("cannot read " + path_ + ": " + io::system_error_text(errno));
    }
    // One name is enough to tell empty from not empty.
    const bool empty = names_in(d, 1).empty();
    ::closedir(d);
    if (empty) {
        found_ = Found::EmptyFolder;
    } else if (!marked) {
        refuse(path_ +
               " holds files that no batch wrote; a batch replaces its folder whole, so it is left as it is "
               "(--force or not): give another folder with --out");
    } else if (!force) {
        refuse(path_ + " holds an earlier batch; give --force to replace it");
    } else {
        found_ = Found::BatchFolder;
        // The folder must be writable and searchable before anything is written, since its
        // contents are removed once the new folder replaces it.
        if (::faccessat(parent_, name_.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            refuse("cannot replace " + path_ + ": " + io::system_error_text(errno));
    }
    // Kept so put_in_place can tell whether another folder took the name while the batch ran.
    found_ino_ = st.st_ino;
}

// Hidden folders of batches into the same place that were killed before
// they ended (a batch holds the lock while it lives): each with a marker.
void OutputFolder::remove_leftovers() const {
    const std::string fresh = "." + name_ + ".halmor-new.";
    const std::string old = "." + name_ + ".halmor-old.";
    // Reads the parent through ".", relative to its descriptor; a folder that cannot be read
    // leaves the leftovers as they are.
    const int fd = ::openat(parent_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n.starts_with(fresh) || n.starts_with(old)) found.emplace_back(n);
    }
    ::closedir(d);
    for (const std::string& n : found) {
        const int leftover = ::openat(parent_, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (leftover < 0) continue;
        const bool marked = has_marker(leftover);
        ::close(leftover);
        // A hidden folder without the marker is left alone, and a failed removal is ignored.
        if (marked) remove_tree(parent_, n);
    }
}

int OutputFolder::make(const std::string& marker_text) {
    // Loops until the hidden folder is open; up to 100 names already taken are skipped before a
    // collision counts as a failure.
    for (int attempt = 0; work_fd_ < 0; ++attempt) {
        suffix_ = io::unique_suffix();
        const std::string name = "." + name_ + ".halmor-new." + suffix_;
        if (::mkdirat(parent_, name.c_str(), 0777) != 0) {
            if (errno == EEXIST && attempt < 100) continue;
            refuse("cannot write the batch's folder " + path_ + ": " + io::system_error_text(errno));
        }
        work_name_ = name;
        work_fd_ = ::openat(parent_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (work_fd_ < 0) {
            const int err = errno;
            ::unlinkat(parent_, name.c_str(), AT_REMOVEDIR);
            work_name_.clear();
            refuse("cannot write the batch's folder " + path_ + ": " + io::system_error_text(err));
        }
    }
    // The marker goes in before any output, so a batch killed from now on leaves a folder that
    // remove_leftovers recognises.
    const int fd = io::create_new_file(work_fd_, std::string(kBatchMarkerName));
    // err is the errno of a failed create, otherwise what write_all returns; a failed close then
    // counts too.
    int err = fd < 0 ? errno : io::write_all(fd, marker_text);
    if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
    // On failure the hidden folder and anything in it are removed, so the refusal leaves the
    // parent as it was.
    if (err != 0) {
        ::close(work_fd_);
        work_fd_ = -1;
        remove_tree(parent_, work_name_);
        work_name_.clear();
        refuse("cannot write the batch's folder " + path_ + ": " + io::system_error_text(err));
    }
    return work_fd_;
}

std::string OutputFolder::put_in_place() {
    // Nothing made: nothing to put in place, and no error.
    if (work_name_.empty()) return "";
    const std::string left = "; this batch is left in " + io::escaped_text(work_name_, 120);
    if (found_ == Found::Nothing) {
        // RENAME_NOREPLACE fails with EEXIST rather than overwrite a target that appeared while
        // the batch ran.
        int err = ::renameat2(parent_, work_name_.c_str(), parent_, name_.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
        if (err == EINVAL || err == ENOSYS) {
            // A file system without the flag: a rename, where nothing has the name.
            struct stat st {};
            if (::fstatat(parent_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                err = EEXIST;
            else
                err = ::renameat(parent_, work_name_.c_str(), parent_, name_.c_str()) == 0 ? 0 : errno;
        }
        // ENOTEMPTY as well, for a folder that appeared under the name in the fallback rename.
        if (err == EEXIST || err == ENOTEMPTY) return path_ + " appeared while the batch ran" + left;
        if (err != 0) return "cannot put the batch in place as " + path_ + ": " + io::system_error_text(err) + left;
        // Cleared so that a later discard leaves the folder now in place alone.
        work_name_.clear();
        return "";
    }
    struct stat st {};
    // The target must still be the very folder look found; any other folder, a file or nothing
    // under the name stops the swap.
    if (::fstatat(parent_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_ino != found_ino_)
        return path_ + " changed while the batch ran" + left;
    std::string old = "." + name_ + ".halmor-old." + suffix_;
    // RENAME_EXCHANGE swaps the two names in one step, so the path is never missing; afterwards
    // the hidden name holds the replaced folder.
    if (::renameat2(parent_, work_name_.c_str(), parent_, name_.c_str(), RENAME_EXCHANGE) == 0) {
        // The folder replaced is now under the hidden name: named as old.
        if (::renameat(parent_, work_name_.c_str(), parent_, old.c_str()) != 0) old = work_name_;
    } else if (errno == EINVAL || errno == ENOSYS) {
        // A file system that cannot swap two names: two renames.
        if (::renameat(parent_, name_.c_str(), parent_, old.c_str()) != 0)
            return "cannot put the batch in place of " + path_ + ": " + io::system_error_text(errno) + left;
        // If the second rename fails, the replaced folder is renamed back so the path names it
        // again.
        if (::renameat(parent_, work_name_.c_str(), parent_, name_.c_str()) != 0) {
            const int err = errno;
            ::renameat(parent_, old.c_str(), parent_, name_.c_str());
            return "cannot put the batch in place of " + path_ + ": " + io::system_error_text(err) + left;
        }
    } else {
        return "cannot put the batch in place of " + path_ + ": " + io::system_error_text(errno) + left;
    }
    work_name_.clear();
    // By now the new folder holds the path, so a failed removal only leaves the old one under its
    // hidden name.
    return remove_old(old);
}

void OutputFolder::discard() {
    if (work_name_.empty()) return;
    // The descriptor is closed before the tree goes, and set to -1 so the destructor does not
    // close it twice.
    if (work_fd_ >= 0) ::close(work_fd_);
    work_fd_ = -1;
    remove_tree(parent_, work_name_);
    work_name_.clear();
}

// The folder replaced, now under a hidden name: an empty one only while it is
// empty, a batch's whole while it has its marker.
std::string OutputFolder::remove_old(const std::string& old_name) const {
    int err = 0;
    if (found_ == Found::EmptyFolder) {
        // An empty folder is removed only with AT_REMOVEDIR, which fails if anything was put in it
        // in the meantime.
        if (::unlinkat(parent_, old_name.c_str(), AT_REMOVEDIR) != 0) err = errno;
    } else {
        const int fd = ::openat(parent_, old_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool marked = fd >= 0 && has_marker(fd);
        if (fd >= 0) ::close(fd);
        // A folder without its marker, or one that cannot be opened, is kept and reported as not
        // empty.
        err = marked ? remove_tree(parent_, old_name) : ENOTEMPTY;
    }
    if (err == 0) return "";
    return "the folder the batch replaced is left as " + io::escaped_text(old_name, 120) + ": " +
           io::system_error_text(err);
}

}  // namespace halmor::batch
