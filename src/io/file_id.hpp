// What tells one file from another, whatever its names.
#pragma once

#include <sys/types.h>

namespace halmor::io {

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool known = false;
    bool operator==(const FileId& o) const { return known && o.known && dev == o.dev && ino == o.ino; }
};

}  // namespace halmor::io
