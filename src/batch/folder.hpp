// The folder of a batch, written whole: the batch writes into a new hidden
// folder beside it, made for this batch alone, and puts that folder in its
// place when it ends. A folder is replaced only when a batch made it (its
// marker file says so) and --force is given, or when it is empty; the old one
// is removed after the new one is in place. A lock on a file beside the
// folder keeps a second batch out for the whole time.
#pragma once

#include <sys/types.h>

#include <string>

namespace halmor::batch {

class OutputFolder {
public:
    // Checks the place of the folder path (relative to the folder dir): opens
    // the folder that holds it, takes the lock, and looks at what the path
    // names. A Failure, with nothing touched, when a batch may not write
    // there: another batch holds the lock; the path is a file, a link, a
    // mount point or a folder with files that no batch made; a batch's folder
    // without force. Hidden folders that a batch into the same place left
    // when it was killed are removed.
    OutputFolder(int dir, const std::string& path, bool force);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Makes the new hidden folder, the marker (with its text) first in it;
    // its descriptor. A Failure when it cannot be made.
    int make(const std::string& marker_text);
    // The hidden folder's descriptor, or -1 before make().
    int work() const { return work_fd_; }
    // The path as given, for messages.
    const std::string& path() const { return path_; }

    // Puts the hidden folder in place of the path, then removes the folder it
    // replaced. Empty when all went well; else what went wrong, for one line
    // of the error stream (the new folder may still be under its hidden name,
    // or the old one left under one).
    std::string put_in_place();
    // Removes the hidden folder: the batch leaves the path as it was.
    void discard();

private:
    enum class Found { Nothing, EmptyFolder, BatchFolder };
    void lock();
    void unlock();
    void look(bool force);
    void remove_leftovers() const;
    std::string remove_old(const std::string& old_name) const;

    std::string path_;
    std::string name_;  // the last part of the path
    int parent_ = -1;   // the folder that holds it
    int lock_fd_ = -1;
    Found found_ = Found::Nothing;
    ino_t found_ino_ = 0;
    std::string work_name_;
    std::string suffix_;
    int work_fd_ = -1;
};

// Removes the folder name of the folder parent and everything in it, never
// following a link: each entry is removed relative to the opened folder that
// holds it. errno of the first failure, or 0.
int remove_tree(int parent, const std::string& name);

}  // namespace halmor::batch
