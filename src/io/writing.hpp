#pragma once

// Bytes to a descriptor, and files written whole.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace halmor::io {

// Writes all of bytes to fd, going on after a signal interrupts a write;
// errno of a failure, or 0. written counts the bytes that reached the file.
int write_all(int fd, std::string_view bytes, std::size_t& written);
int write_all(int fd, std::string_view bytes);

// The text of a file handed over in pieces: produce calls put with each.
using Producer = std::function<void(const std::function<void(std::string_view)>& put)>;

// The file path (relative to the folder dir) written whole: the text goes to
// a hidden ".NAME.partial" beside it, a block at a time, which is renamed to
// the path once complete, so that a reader never sees half of it; after a
// failure the partial file is removed. errno of a failure, or 0.
int write_whole(int dir, const std::string& path, const Producer& produce);
int write_whole(int dir, const std::string& path, std::string_view text);

}  // namespace halmor::io
