// Writing and reading with the system's calls, so that every failure keeps
// its errno and none of them ends the process.
#include "driver/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hxshell {

// The whole array is the put area, with no spare byte kept for overflow(), which drains first and
// then stores its character. The descriptor is only borrowed: nothing in this class closes it.
FdOutBuf::FdOutBuf(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

FdOutBuf::~FdOutBuf() { drain(); }

// Resets the put area before writing, while p and left keep the old range. The buffer is therefore
// empty afterwards even when a write fails, and the unwritten bytes are dropped.
bool FdOutBuf::drain() {
    const char* p = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_, buffer_ + sizeof buffer_);
    while (!failed_ && left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 counts as a failure too, or the loop could spin without making progress.
        if (n <= 0) {
            failed_ = true;
            break;
        }
        // write() may take only part: if 10000 of 16384 bytes go out, the loop goes round again
        // for the other 6384.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return !failed_;
}

FdOutBuf::int_type FdOutBuf::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int FdOutBuf::sync() { return drain() ? 0 : -1; }

std::streamsize FdOutBuf::xsputn(const char* s, std::streamsize n) {
    if (failed_) return 0;
    std::streamsize done = 0;
    while (done < n) {
        // Drains only when the buffer is full, so 40000 bytes into an empty buffer go in as 16384,
        // 16384 and 7232. A short count tells the stream that the write failed.
        if (pptr() == epptr() && !drain()) break;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize chunk = n - done < room ? n - done : room;
        std::memcpy(pptr(), s + done, static_cast<std::size_t>(chunk));
        pbump(static_cast<int>(chunk));
        done += chunk;
    }
    return done;
}

std::size_t FdSource::read(char* buf, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd_, buf, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw ReadFailure{std::strerror(errno)};
    }
}

namespace {

int openForReading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ReadFailure{std::strerror(errno)};
    return fd;
}

}  // namespace

bool FdSource::whole() const {
    struct stat st = {};
    return fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

// The file is opened before the base is built, so when that throws there is no object and no
// descriptor to close.
FileSource::FileSource(const std::string& path) : FdSource(openForReading(path)) {}

FileSource::~FileSource() { ::close(fd_); }

std::size_t StreamSource::read(char* buf, std::size_t n) {
    in_.read(buf, static_cast<std::streamsize>(n));
    const std::streamsize got = in_.gcount();
    // Reaching the end sets eofbit and failbit on a short read, which is no error here; gcount()
    // still gives the bytes read.
    if (in_.bad()) throw ReadFailure{"the stream failed"};
    return static_cast<std::size_t>(got);
}

bool LineReader::refill() {
    // Once a read has returned 0 the source is not asked again, so a terminal's end of input stays
    // the end.
    if (atEnd_) return false;
    begin_ = 0;
    end_ = source_.read(buffer_, sizeof buffer_);
    if (end_ == 0) atEnd_ = true;
    return end_ > 0;
}

LineReader::Result LineReader::next(std::string* line) {
    line->clear();
    bool any = false;
    for (;;) {
        if (begin_ == end_ && !refill()) break;
        any = true;
        const char* start = buffer_ + begin_;
        const auto* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        const std::size_t take = nl != nullptr ? static_cast<std::size_t>(nl - start) : end_ - begin_;
        // One byte past the cap is room for a carriage return before the break.
        if (line->size() + take > kMaxLineBytes + 1) return Result::TooLong;
        line->append(start, take);
        begin_ += take;
        if (nl != nullptr) {
            ++begin_;
            break;
        }
    }
    // Tells the end of the source from an empty line, and lets a last line without a '\n' be
    // returned.
    if (!any) return Result::End;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    // The check in the loop lets one extra byte through; if that byte was not a carriage return,
    // the line is refused here.
    if (line->size() > kMaxLineBytes) return Result::TooLong;
    if (atStart_ && line->compare(0, 3, "\xEF\xBB\xBF") == 0) line->erase(0, 3);
    atStart_ = false;
    return Result::Line;
}

}  // namespace hxshell
