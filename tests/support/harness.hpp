// Whole runs for tests: a scratch directory, the run driven with an answer
// script through an in-memory console, and the files the run left; and one
// run driven phase by phase over the same kind of console and directory.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.hpp"
#include "io/console.hpp"

namespace halmor::test {

// A fresh directory under the system's temporary directory, removed again
// when the object goes; with a descriptor of it for runs to open files in.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    int fd() const { return fd_; }
    io::Folders folders() const { return {fd_, fd_}; }
    void put(std::string_view name, std::string_view content) const;
    std::string get(std::string_view name) const;  // whole file, bytes as stored
    bool exists(std::string_view name) const;

private:
    std::filesystem::path dir_;
    int fd_ = -1;
};

struct RunResult {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
    std::optional<io::Diagnostic> failure;  // what ended the run, with its place in the program
};

// Runs the program once in the scratch directory with the answers on standard input.
RunResult run_in(const Scratch& dir, std::string_view answers);
// The same after putting the two data files, KESTOBAN.QVN and GAS.STO, there.
RunResult run_over(const Scratch& dir, std::string_view kestoban, std::string_view gas_sto,
                   std::string_view answers);

// One run driven directly, a phase at a time: the answers on console input,
// console output kept, files in a scratch directory, the console units of
// the records connected.
struct DirectRun {
    explicit DirectRun(std::string answers = "");

    Scratch dir;
    io::ScriptConsole console;
    halmor::Run run;

    const std::string& out() const { return console.out; }
};

// Lines joined as a written file holds them: each ends in CR LF.
std::string crlf(std::initializer_list<std::string_view> lines);
// Lines joined as the console shows them, or as answers are typed: each ends in LF.
std::string lf(std::initializer_list<std::string_view> lines);
std::string lf(const std::vector<std::string>& lines);

// A file below tests/ (e.g. "fixtures/kestoban_small.qvn"), bytes as stored.
std::string test_file(std::string_view relative);

// The text of a file read whole; throws when it cannot be read.
std::string read_file(const std::filesystem::path& p);

}  // namespace halmor::test
