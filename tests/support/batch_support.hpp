// What the batch's tests share: a worked-out row's job, and the files a run
// of answers leaves beside the sample data files.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "batch/table.hpp"
#include "io/console.hpp"
#include "run/run.hpp"
#include "support/harness.hpp"
#include "support/paths.hpp"

namespace halmor::test {

// The job of a row that worked out; a row error is thrown with its place.
inline const batch::Job& job_of(const batch::RowResult& r) {
    if (const batch::RowError* e = std::get_if<batch::RowError>(&r))
        throw std::runtime_error("row " + std::to_string(e->row) + ", column " + e->column + ": " + e->message);
    return std::get<batch::Job>(r);
}

// The files a run of the answers leaves in a scratch folder over the sample
// data files; the run ends with status 0 having read every answer.
inline std::map<std::string, std::string> files_of_run(const std::string& answers) {
    Scratch dir;
    dir.put("KESTOBAN.QVN", read_file(kExamples / "KESTOBAN.QVN"));
    dir.put("GAS.STO", read_file(kExamples / "GAS.STO"));
    io::ScriptConsole console(answers);
    {
        auto run = std::make_unique<Run>(console, dir.folders());
        EXPECT_EQ(run_dialogue(*run), 0) << console.err;
    }
    EXPECT_EQ(console.unread(), "");
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name != "KESTOBAN.QVN" && name != "GAS.STO") files[name] = read_file(e.path());
    }
    return files;
}

}  // namespace halmor::test
