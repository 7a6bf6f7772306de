// The console of a run: answers in, prompts and listings out, diagnostics
// and warnings on the error stream. The standard descriptors in a process,
// an answer script in memory for tests and batches.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/file_id.hpp"
#include "io/line_reader.hpp"

namespace halmor::io {

class Console {
public:
    virtual ~Console() = default;

    // The next answer line, without its line end (a CR before the LF
    // dropped); false at the end of the answers. A line longer than the
    // answer limit or a failed read is a Failure.
    virtual bool read_line(std::string_view& line) = 0;
    // Standard output, buffered.
    virtual void write(std::string_view bytes) = 0;
    // Pending output out now; a Failure when it cannot be written.
    virtual void flush() = 0;
    // One line on the error stream, after any pending output so that the two
    // stay in order. Never fails: nothing is left to tell a failure to.
    virtual void error_line(std::string_view line) = 0;

    // A person answers at a terminal: an answer that is not a number where a
    // number is needed is asked again.
    virtual bool interactive() const = 0;
    // Someone waits for each prompt before answering: it goes out before every read.
    virtual bool prompt_before_read() const = 0;
    // Warnings reach a person.
    virtual bool warnings() const = 0;
    // The standard stream ("standard output") that is the file id, or nullptr.
    virtual const char* stream_on(const FileId& id) const = 0;

    // The longest answer line taken.
    static constexpr std::size_t kAnswerLimit = std::size_t{1} << 20;
};

// Descriptors 0, 1 and 2 of the process, with small buffers of their own.
class StandardConsole final : public Console {
public:
    StandardConsole();
    ~StandardConsole() override;
    StandardConsole(const StandardConsole&) = delete;
    StandardConsole& operator=(const StandardConsole&) = delete;

    // The name of a standard stream closed at the start ("standard output"),
    // or nullptr when all three are open.
    static const char* closed_stream();
    // Tells that the stream is closed, on standard error when that is open.
    static void tell_closed(const char* stream);

    bool read_line(std::string_view& line) override;
    void write(std::string_view bytes) override;
    void flush() override;
    void error_line(std::string_view line) override;
    bool interactive() const override { return interactive_; }
    bool prompt_before_read() const override { return prompt_before_read_; }
    bool warnings() const override { return warnings_; }
    const char* stream_on(const FileId& id) const override;

private:
    // Writes the buffer out; errno of a failure, or 0.
    int drain();

    LineReader in_;
    std::string out_;
    bool out_broken_ = false;  // output failed once: nothing more is tried
    bool interactive_ = false;
    bool prompt_before_read_ = true;
    bool warnings_ = false;
    FileId streams_[3];  // descriptors 0, 1 and 2 where they are regular files
};

// Answers from a script in memory; what the run writes kept in strings.
class ScriptConsole final : public Console {
public:
    explicit ScriptConsole(std::string_view answers) : answers_(answers) {}
    // More answers after those given so far.
    void add_answers(std::string_view more) { answers_ += more; }

    bool read_line(std::string_view& line) override;
    void write(std::string_view bytes) override {
        if (keep_output) out += bytes;
    }
    void flush() override {}
    void error_line(std::string_view line) override {
        err += line;
        err += '\n';
    }
    bool interactive() const override { return interactive_answers; }
    bool prompt_before_read() const override { return true; }
    bool warnings() const override { return show_warnings; }
    const char* stream_on(const FileId&) const override { return nullptr; }

    // The answer lines taken so far.
    int answers_taken() const { return taken_; }
    // What is left of the script, unread.
    std::string_view unread() const { return std::string_view(answers_).substr(pos_); }

    std::string out;  // standard output
    std::string err;  // diagnostics and warnings
    bool keep_output = true;
    bool interactive_answers = false;
    bool show_warnings = false;

private:
    std::string answers_;
    std::size_t pos_ = 0;
    int taken_ = 0;
};

}  // namespace halmor::io
