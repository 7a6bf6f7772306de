// The unit table: unit numbers connected to the console or to files, and
// what a statement needs from it. Records reach their files at every console
// read; a failure is told with what a user can act on (the answer line and
// the question, or the file and its line).
#pragma once

#include <fcntl.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/console.hpp"
#include "io/failure.hpp"
#include "io/files.hpp"
#include "io/place.hpp"
#include "io/record.hpp"

namespace halmor::io {

// Where a run finds its data files and puts the files it writes, each opened
// by its plain name relative to the folder's descriptor.
struct Folders {
    int data = AT_FDCWD;
    int out = AT_FDCWD;
};

struct IoOptions {
    // Every record reaches the system before each console read; off for a
    // batch, whose sample folder counts only when complete.
    bool write_through = true;
    // Written files are new: each is created with O_EXCL and O_NOFOLLOW, so
    // that no name already there (a planted link) is written through.
    bool new_files = false;
    // Data files loaded once for many runs, by the name a run opens them
    // under; any other is opened.
    std::vector<std::pair<std::string_view, const LoadedFile*>> loaded;
    // The files a run writes go nowhere: only what it reports counts.
    bool discard_files = false;
};

class Io {
public:
    explicit Io(Console& console, Folders folders = {}, IoOptions options = {});
    ~Io();
    Io(const Io&) = delete;
    Io& operator=(const Io&) = delete;

    // Ties the console units to the console.
    void connect_console(int in_unit, int out_unit);
    // Connects a unit to a data file that must exist, for reading from its start.
    void open_old(int unit, std::string_view name, Place where);
    // Connects a unit to a file for writing: created when missing, an older
    // file replaced. Opening a unit already connected to the same file
    // changes nothing: records written afterwards follow the earlier ones. A
    // file already connected to another unit is refused before it is touched.
    void open_unknown(int unit, std::string_view name, Place where);
    // Steps a data file back by one line.
    void backspace(int unit);
    // The lines of a data file read so far.
    int lines_read(int unit);

    // For a write statement: where its lines go, and the line buffer it reuses.
    LineSink& sink(int unit, Place where);
    std::string& line_buffer() { return line_; }

    // For a read statement: its lines. A console read first hands every
    // written record to the system and shows the prompt.
    LineSource& source(int unit, Place where);
    // Whether a failed read of the unit may be asked again (a person at a
    // terminal), so that the statement keeps the variables' values to restore.
    bool may_ask_again(int unit) const;
    enum class Then { Done, AskAgain, Ended };
    // After a read: Done, AskAgain when the answer was no number and a person
    // may type it again, Ended at the end of the input when the statement has
    // an end-of-file branch. Every other trouble is a Failure.
    // A value that cannot be read is a failure of the given kind.
    Then after_read(int unit, ReadStatus status, const std::string& trouble, bool end_branch, FailureKind bad,
                    Place where);
    // Before a free-form console read is taken: an answer with a comma
    // between digits (8,65) is asked again where a person may type it again,
    // with a note on how it would be read and what to type for each meaning
    // (AskAgain); elsewhere it is taken as read, with a warning (Done).
    Then after_free_form(int unit, const FreeFormReader& r);
    // The console's heading is written: an answer asked again shows what
    // follows it, not the heading again.
    void end_of_heading();

    // A warning to a person, when warnings reach one: one line on the error
    // stream, and kept with the others of the run.
    void warn(std::string_view text);
    const std::vector<std::string>& warnings() const { return warnings_; }
    // The last answer line read and its number in the input.
    std::string_view last_answer() const { return answer_; }
    int answer_line() const { return answer_line_; }

    // The end of a run: every written file's records to the system and the
    // console output out; a Failure when one cannot take them.
    void end_of_run();
    // After a failure: what can still be written is written, nothing thrown.
    void salvage() noexcept;

private:
    struct Unit;
    class ConsoleIn;
    class ConsoleOut;

    Unit* find(int number);
    Unit& unit(int number, Place where);
    [[noreturn]] void fault(std::string what, Place where) const;
    void sync_files();
    std::string question() const;

    Console& console_;
    Folders folders_;
    IoOptions options_;
    std::vector<std::unique_ptr<Unit>> units_;
    std::unique_ptr<ConsoleIn> console_in_;
    std::unique_ptr<ConsoleOut> console_out_;
    std::string line_;
    std::vector<std::string> warnings_;
    std::string answer_;   // the last answer line read
    int answer_line_ = 0;  // its number in the input
};

}  // namespace halmor::io
