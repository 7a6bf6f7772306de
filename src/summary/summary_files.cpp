#include "summary/summary_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "io/writing.hpp"

namespace halmor {

namespace {

constexpr std::size_t kBlock = std::size_t{64} * 1024;
// In the spool, a sample is its cells, each a column index and a length
// (32 bits each, in the machine's order) and the field's bytes; an index of
// kEndOfSample ends it.
constexpr std::uint32_t kEndOfSample = 0xFFFFFFFF;

void put_u32(std::string& out, std::uint32_t v) {
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    out.append(bytes, sizeof v);
}

// A spool without a name: gone with its descriptor, whatever ends the batch.
int anonymous_file(int dir) {
    const int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    // A file system without unnamed files: a new name, removed at once.
    for (int k = 0; k < 100; ++k) {
        const std::string name = ".summary.spool." + io::unique_suffix();
        const int named = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (named >= 0) ::unlinkat(dir, name.c_str(), 0);
        if (named >= 0 || errno != EEXIST) return named;
    }
    errno = EEXIST;
    return -1;
}

// Reads the spool from its start, a block at a time.
class SpoolReader {
public:
    explicit SpoolReader(int fd) : fd_(fd) {}
    // n bytes appended to out; false at the end or after a failed read (err()).
    bool take(std::size_t n, std::string& out) {
        while (n > 0) {
            if (at_ == buffer_.size() && !refill()) return false;
            const std::size_t k = std::min(n, buffer_.size() - at_);
            out.append(buffer_, at_, k);
            at_ += k;
            n -= k;
        }
        return true;
    }
    bool take_u32(std::uint32_t& v) {
        if (at_ + sizeof v <= buffer_.size()) {
            std::memcpy(&v, buffer_.data() + at_, sizeof v);
            at_ += sizeof v;
            return true;
        }
        word_.clear();
        if (!take(sizeof v, word_)) return false;
        std::memcpy(&v, word_.data(), sizeof v);
        return true;
    }
    int err() const { return err_; }

private:
    bool refill() {
        buffer_.resize(kBlock);
        at_ = 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err_ = errno;
            buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            return n > 0;
        }
    }
    int fd_;
    std::string buffer_;
    std::size_t at_ = 0;
    std::string word_;
    int err_ = 0;
};

}  // namespace

SummaryFiles::SummaryFiles(int dir, const Summary& described, std::string_view program, std::string_view version)
    : dir_(dir) {
    json_.fd = io::create_unique_file(dir_, ".summary.json.", json_name_);
    if (json_.fd < 0) {
        fail(errno);
        return;
    }
    spool_.fd = anonymous_file(dir_);
    if (spool_.fd < 0) {
        fail(errno);
        return;
    }
    put(json_, described.json_start(program, version));
}

SummaryFiles::~SummaryFiles() {
    if (json_.fd >= 0) ::close(json_.fd);
    if (spool_.fd >= 0) ::close(spool_.fd);
    if (!json_name_.empty()) ::unlinkat(dir_, json_name_.c_str(), 0);
}

void SummaryFiles::fail(int err) {
    if (error_ == 0) error_ = err;
}

void SummaryFiles::drain(Out& out) {
    if (error_ == 0 && out.fd >= 0) fail(io::write_all(out.fd, out.block));
    out.block.clear();
}

void SummaryFiles::put(Out& out, std::string_view bytes) {
    out.block += bytes;
    if (out.block.size() >= kBlock) drain(out);
}

int SummaryFiles::add(const RenderedSample& sample) {
    if (error_ != 0) return error_;
    put(json_, Summary::json_sample_separator(samples_));
    put(json_, sample.json);
    std::string cells;
    cells.reserve(sample.cell_count() * 32 + sizeof kEndOfSample);
    std::size_t k = 0;
    sample.for_each_cell([&](std::string_view name, std::string_view field) {
        put_u32(cells, column_of(k++, name));
        put_u32(cells, static_cast<std::uint32_t>(field.size()));
        cells += field;
    });
    put_u32(cells, kEndOfSample);
    put(spool_, cells);
    ++samples_;
    return error_;
}

std::uint32_t SummaryFiles::column_of(std::size_t k, std::string_view name) {
    // Samples of one table mostly have the same columns in the same order:
    // the k-th cell's column is first looked for where the last sample had it.
    if (k < recent_.size() && *recent_[k].first == name) return recent_[k].second;
    auto at = column_index_.find(name);
    if (at == column_index_.end()) {
        at = column_index_.emplace(std::string(name), static_cast<std::uint32_t>(columns_.size())).first;
        columns_.emplace_back(name);
    }
    if (k >= recent_.size()) recent_.resize(k + 1);
    recent_[k] = {&at->first, at->second};
    return at->second;
}

// The CSV: its header, then each sample of the spool on its line.
int SummaryFiles::write_csv(int fd) {
    const CsvLayout layout = csv_layout(columns_);
    Out csv{fd, {}};
    put(csv, layout.header);
    if (::lseek(spool_.fd, 0, SEEK_SET) != 0) return errno;
    SpoolReader in(spool_.fd);
    // A sample's fields one after the other, and where each is in them, by
    // its place in the line.
    std::string fields;
    struct Span {
        std::size_t from = 0;
        std::size_t size = 0;
    };
    std::vector<Span> cells(columns_.size());
    std::string line;
    for (std::size_t k = 0; k < samples_ && error_ == 0; ++k) {
        std::fill(cells.begin(), cells.end(), Span{});
        fields.clear();
        std::uint32_t column = 0;
        std::uint32_t size = 0;
        while (in.take_u32(column) && column != kEndOfSample && column < layout.position.size() &&
               in.take_u32(size)) {
            const std::size_t from = fields.size();
            if (!in.take(size, fields)) break;
            cells[layout.position[column]] = {from, size};
        }
        if (column != kEndOfSample) return in.err() != 0 ? in.err() : EIO;
        line.clear();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0) line += ',';
            line.append(fields, cells[c].from, cells[c].size);
        }
        line += "\r\n";
        put(csv, line);
    }
    drain(csv);
    return error_;
}

int SummaryFiles::finish(const nlohmann::ordered_json* ending, const std::string& csv_name,
                         const std::string& json_name) {
    put(json_, Summary::json_end(samples_, ending));
    drain(json_);
    drain(spool_);
    if (json_.fd >= 0 && ::close(json_.fd) != 0) fail(errno);
    json_.fd = -1;
    if (error_ != 0) return error_;

    std::string csv_temp;
    const int csv = io::create_unique_file(dir_, ".summary.csv.", csv_temp);
    if (csv < 0) {
        fail(errno);
        return error_;
    }
    fail(write_csv(csv));
    if (::close(csv) != 0) fail(errno);
    if (error_ == 0 && ::renameat(dir_, csv_temp.c_str(), dir_, csv_name.c_str()) != 0) fail(errno);
    if (error_ != 0) {
        ::unlinkat(dir_, csv_temp.c_str(), 0);
        return error_;
    }
    if (::renameat(dir_, json_name_.c_str(), dir_, json_name.c_str()) != 0) {
        fail(errno);
        ::unlinkat(dir_, csv_name.c_str(), 0);  // neither, rather than one alone
        return error_;
    }
    json_name_.clear();
    return 0;
}

}  // namespace halmor
