// The shell's streams: standard output and error written with write(2), so a
// closed pipe or a full disk is seen at the record that met it, and call
// files read in lines with a hard cap, whatever the file holds.
#pragma once

#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>

namespace hxshell {

// One line of a call file may hold this many bytes, its line break and one
// carriage return before it not counted. Past it the file is given up.
constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;

// An output buffer over a file descriptor. After the first failed write it
// fails every later one, and the stream over it goes bad.
class FdOutBuf : public std::streambuf {
public:
    explicit FdOutBuf(int fd);
    ~FdOutBuf() override;

protected:
    int_type overflow(int_type c) override;
    int sync() override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    bool drain();
    int fd_;
    bool failed_ = false;
    char buffer_[1 << 14];
};

// Why a call file could not be read, in the system's words.
struct ReadFailure {
    std::string why;
};

// Where a call file's bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to n bytes into buf; 0 at the end. Throws ReadFailure.
    virtual std::size_t read(char* buf, std::size_t n) = 0;
    // True when the whole source may be read before any of it runs (a
    // regular file); a pipe or a terminal runs line by line as it arrives.
    virtual bool whole() const { return false; }
};

class FdSource : public ByteSource {
public:
    explicit FdSource(int fd) : fd_(fd) {}
    std::size_t read(char* buf, std::size_t n) override;
    bool whole() const override;

protected:
    int fd_;
};

// A file opened for reading, closed with the object. Throws ReadFailure
// with the system's reason when it cannot be opened.
class FileSource : public FdSource {
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
};

class StreamSource : public ByteSource {
public:
    explicit StreamSource(std::istream& in) : in_(in) {}
    std::size_t read(char* buf, std::size_t n) override;
    bool whole() const override { return true; }

private:
    std::istream& in_;
};

// Splits a source into lines: without the '\n', without one '\r' before it,
// and without a byte-order mark at the start of the first.
class LineReader {
public:
    enum class Result { Line, End, TooLong };
    explicit LineReader(ByteSource& source) : source_(source) {}
    // Throws ReadFailure. After TooLong the reader is of no further use.
    Result next(std::string* line);

private:
    bool refill();
    ByteSource& source_;
    char buffer_[1 << 16];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atStart_ = true;
    bool atEnd_ = false;
};

}  // namespace hxshell
