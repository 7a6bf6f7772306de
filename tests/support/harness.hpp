// Whole runs for tests: a scratch directory, the entry function driven with
// an answer script through string streams, and the files the run left.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace halmor::test {

// A fresh directory under the system's temporary directory, removed again
// when the object goes.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    void put(std::string_view name, std::string_view content) const;
    std::string get(std::string_view name) const;  // whole file, bytes as stored
    bool exists(std::string_view name) const;

private:
    std::filesystem::path dir_;
};

struct RunResult {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the program once in the scratch directory with the answers on standard input.
RunResult run_in(const Scratch& dir, std::string_view answers);

// Lines joined as a written file holds them: each ends in CR LF.
std::string crlf(std::initializer_list<std::string_view> lines);
// Lines joined as the console shows them: each ends in LF.
std::string lf(std::initializer_list<std::string_view> lines);

// A file below tests/ (e.g. "fixtures/kestoban_small.qvn"), bytes as stored.
std::string test_file(std::string_view relative);

// The text of a file read whole; throws when it cannot be read.
std::string read_file(const std::filesystem::path& p);

}  // namespace halmor::test
