// Opening and writing the files the game and its tools keep, so that nothing a
// player has is ever followed, hung on, cut short or written over by accident.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <streambuf>
#include <string>

namespace files {

// A file opened for reading: a descriptor, or why there is none. Only a
// regular file opens; a FIFO or a device is refused instead of waited on.
struct Opened {
    int fd = -1;
    bool missing = false;  // no such file: the one failure that means "nothing saved yet"
    std::string error;     // why not, for a message; empty when open
    std::uint64_t size = 0;

    explicit operator bool() const { return fd >= 0; }
};
Opened openForReading(const std::string& path);

// Reads up to n bytes, going on after interruptions and short reads. Returns
// the count read, or -1 with errno set.
long readUpTo(int fd, void* buffer, std::size_t n);

// A regular file as a seekable input stream, opened without blocking.
class InputFile : public std::istream {
public:
    explicit InputFile(const std::string& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return buf_.fd >= 0; }
    bool missing() const { return missing_; }
    const std::string& error() const { return error_; }
    std::uint64_t size() const { return size_; }

private:
    class Buffer : public std::streambuf {
    public:
        int fd = -1;

    protected:
        int_type underflow() override;
        pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
        pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

    private:
        char data_[8192];
    };
    Buffer buf_;
    bool missing_ = false;
    std::string error_;
    std::uint64_t size_ = 0;
};

// Writes the bytes the writer puts into a new file of a unique name in the
// target's folder (created exclusively: never through a link, never over a
// file that is there), syncs it and renames it over path. On any failure path
// is untouched, the temporary is gone and error says why.
using Writer = std::function<bool(std::FILE*)>;
bool replaceFile(const std::string& path, const Writer& write, std::string& error);

// The same, but path must not exist yet: the finished file takes the name only
// if nobody holds it (exists is set when that was the failure).
bool createFile(const std::string& path, const Writer& write, std::string& error, bool& exists);

// A new empty file of a unique name in path's folder, made as replaceFile
// makes its temporaries and left open for writing, for a writer that keeps
// writing and renames it over path itself. fd is -1 and error says why when
// it cannot be made.
struct Temporary {
    int fd = -1;
    std::string name;
    std::string error;
};
Temporary createTemporary(const std::string& path);

// Writes all of the bytes to a stream; false on a short write.
bool writeAll(std::FILE* f, const void* bytes, std::size_t n);

// An exclusive advisory lock on the folder that holds path, so that games
// running at once take turns; released when the object goes. Locking the
// folder rather than a file of its own leaves nothing behind. A folder the
// player may write but not list cannot be opened for the lock: there the
// lock is a file, .NAME.lock beside path, made once and never followed if it
// is a link.
//
// It waits at most waitMs: a game stopped while it holds the lock (Ctrl+Z, a
// debugger, a stalled disk) must not hang every other game's save.
class FolderLock {
public:
    static constexpr int WAIT_MS = 3000;

    explicit FolderLock(const std::string& path, int waitMs = WAIT_MS);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }
    // Not held because another holder kept it for the whole wait.
    bool timedOut() const { return timedOut_; }
    // Why it is not held, when it is not; empty otherwise.
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    bool timedOut_ = false;
    std::string error_;
};

// Removes temporaries that writers of path killed mid-write left behind.
// Only for a caller holding the FolderLock, when no writer can be at work.
void removeStaleTemporaries(const std::string& path);

// The folder part of path ("." when it has none).
std::string folderOf(const std::string& path);

}  // namespace files
