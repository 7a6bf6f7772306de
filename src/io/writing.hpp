#pragma once

// Bytes to a descriptor, new files, and files written whole.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace halmor::io {

// Writes all of bytes to fd, going on after a signal interrupts a write;
// errno of a failure, or 0. written counts the bytes that reached the file.
int write_all(int fd, std::string_view bytes, std::size_t& written);
int write_all(int fd, std::string_view bytes);

// A fresh suffix for a temporary name: 12 hexadecimal digits of the system's
// random source.
std::string unique_suffix();

// Creates the file name in the folder dir for writing, where nothing of that
// name exists (O_EXCL) and never through a link (O_NOFOLLOW); its descriptor,
// or -1 with errno set.
int create_new_file(int dir, const std::string& name);

// Creates a new file in the folder dir under a fresh name, stem followed by
// a unique suffix, trying other suffixes while a name is taken; its
// descriptor and name, or -1 with errno set.
int create_unique_file(int dir, const std::string& stem, std::string& name);

// The text of a file handed over in pieces: produce calls put with each.
using Producer = std::function<void(const std::function<void(std::string_view)>& put)>;

// The file path (relative to the folder dir) written whole: the text goes to
// a new hidden file ".NAME." and a unique suffix beside it, a block at a
// time, which is renamed to the path once complete, so that a reader never
// sees half of it. The temporary file is created new (a name already there,
// such as a planted link, is never written through), and the rename replaces
// whatever the path names (a link included) without following it. After a
// failure the temporary file is removed. errno of a failure, or 0.
int write_whole(int dir, const std::string& path, const Producer& produce);
int write_whole(int dir, const std::string& path, std::string_view text);

}  // namespace halmor::io
