// The files of a run: data files read line by line as far as the dialogue
// reads them, and written files whose records reach the system at every
// console read and whenever a block of them is full.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_id.hpp"
#include "io/line_reader.hpp"
#include "io/record.hpp"

namespace halmor::io {

// The lines of a data file read once and shared by many runs (a batch):
// every line a run may read, or why the file cannot be opened.
struct LoadedFile {
    std::vector<std::string> lines;
    std::string open_failure;  // empty when the file opened
};

// A data file opened for reading: a regular file, read line by line.
class DataFile final : public LineSource {
public:
    static constexpr std::size_t kLineLimit = std::size_t{64} * 1024;

    // Opens name in the folder dir; a Failure when it is missing, not a
    // regular file, or cannot be read.
    DataFile(int dir, std::string_view name);
    // The lines of a file loaded beforehand.
    DataFile(std::string_view name, const LoadedFile& loaded);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // The next line; a line longer than the limit or a failed read is a Failure.
    bool next(std::string_view& line) override;
    // Steps back by one line: the line just read is read again.
    void step_back();

    const std::string& name() const { return name_; }
    int line_number() const { return line_no_; }
    FileId id() const { return id_; }

private:
    std::string name_;
    int fd_ = -1;
    std::unique_ptr<LineReader> reader_;
    const LoadedFile* loaded_ = nullptr;
    FileId id_;
    int line_no_ = 0;
    std::string last_;  // the line just read, kept for a step back
    bool again_ = false;
};

// A written file: records end in CR LF and are kept in a block until sync().
class OutFile final : public LineSink {
public:
    static constexpr std::size_t kBlock = std::size_t{64} * 1024;

    // Opens (or creates) name in the folder dir without touching its content;
    // with only_new, creates it where no file of that name exists and never
    // through a link.
    OutFile(int dir, std::string_view name, bool only_new = false);
    // A file written nowhere: its records are taken and dropped (a run whose
    // figures alone are wanted).
    explicit OutFile(std::string_view name) : name_(name) {}
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    FileId id() const { return id_; }
    const std::string& name() const { return name_; }
    // What an older file held is removed: the file holds exactly this run's records.
    void start();

    // One record; a full block is written out at once.
    void line(std::string_view text) override;
    // The records so far to the system. A failed write ends the run with a
    // Failure naming the file and the cause, after cutting the file back to
    // its last complete record.
    void sync();

private:
    std::string name_;
    int fd_ = -1;
    FileId id_;
    bool regular_ = false;
    off_t size_ = 0;   // bytes of complete records in the file
    off_t older_ = 0;  // bytes of an older file under the name, until start()
    bool failed_ = false;
    std::string block_;
};

// Opens the file name in the folder dir for reading, without waiting on a FIFO
// that has no writer: its descriptor when it is a regular file. A Failure
// otherwise, naming the file as shown: "cannot open SHOWN: ..." or "cannot
// read SHOWN: it is a FIFO" (a folder, a device...).
int open_regular_file(int dir, const std::string& name, const std::string& shown);

// What a file of this mode is, for a message ("a FIFO", "a folder"); otherwise
// for a kind without a name here.
std::string_view kind_of_file(mode_t mode, std::string_view otherwise);

// Why a file cannot be opened in dir, from the errno of the failed open: a
// folder that no longer exists is named as such.
std::string open_failure_text(int dir, int err);

}  // namespace halmor::io
