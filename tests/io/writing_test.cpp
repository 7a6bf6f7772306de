// Files written whole: complete under their names, or not there at all, and
// never written through a link.

#include "io/writing.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <vector>
#include <string>

#include "support/harness.hpp"

namespace halmor::io {
namespace {

using halmor::test::Scratch;

// Pieces beyond one 64 KiB block arrive whole and in order, and nothing of
// the temporary file is left beside the result, also in a sub-folder.
TEST(WriteWhole, PiecesArriveInOrderAndNoPartialFileStays) {
    Scratch dir;
    std::filesystem::create_directory(dir.path() / "sub");
    std::string expected;
    const auto produce = [&](const std::function<void(std::string_view)>& put) {
        for (int k = 0; k < 20000; ++k) put("line " + std::to_string(k) + "\n");
    };
    produce([&](std::string_view piece) { expected += piece; });
    ASSERT_GT(expected.size(), 64u * 1024u * 2u);

    ASSERT_EQ(write_whole(dir.fd(), "sub/table.csv", produce), 0);
    EXPECT_EQ(dir.get("sub/table.csv"), expected);
    ASSERT_EQ(write_whole(dir.fd(), "short.svg", std::string_view("<svg/>")), 0);
    EXPECT_EQ(dir.get("short.svg"), "<svg/>");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        names.push_back(std::filesystem::relative(e.path(), dir.path()).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"short.svg", "sub", "sub/table.csv"}));
}

// A link planted under the old temporary name, or under the file's own name,
// is never written through: the file's name is replaced, the link's target
// keeps its bytes.
TEST(WriteWhole, ALinkIsReplacedNeverFollowed) {
    Scratch dir;
    dir.put("victim", "victim\n");
    std::filesystem::create_symlink("victim", dir.path() / ".s.csv.partial");
    std::filesystem::create_symlink("victim", dir.path() / "s.csv");
    ASSERT_EQ(write_whole(dir.fd(), "s.csv", std::string_view("text")), 0);
    EXPECT_EQ(dir.get("victim"), "victim\n");
    EXPECT_EQ(dir.get("s.csv"), "text");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "s.csv"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / ".s.csv.partial"));
}

// A name that cannot take the file: the system's reason, the partial file
// removed, and an older file of that name left as it was.
TEST(WriteWhole, AFailureLeavesNoPartialFile) {
    Scratch dir;
    std::filesystem::create_directory(dir.path() / "taken");
    dir.put("taken/inner", "x");  // a folder that is not empty cannot be replaced
    EXPECT_NE(write_whole(dir.fd(), "taken", std::string_view("text")), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(dir.get("taken/inner"), "x");

    EXPECT_EQ(write_whole(dir.fd(), "missing/file.csv", std::string_view("text")), ENOENT);
}

}  // namespace
}  // namespace halmor::io
