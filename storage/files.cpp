/*
 * Reads and writes files through POSIX descriptors so that a target path holds either its old
 * content or a complete new one. Writing goes through a temporary in the target's folder: it is
 * created exclusively, filled by the caller's writer, synced and closed, and only then given the
 * final name by rename (replace) or link (create). Reading opens first and checks the type on the
 * open descriptor, and the stream class puts a seekable buffer on top. FolderLock serialises
 * processes, and has to be held before stale temporaries are removed, since a live writer's
 * temporary looks just like an abandoned one.
 */
#include "storage/files.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

std::string reason(int err) { return std::strerror(err); }

std::string baseOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary names differ between processes, between calls and between runs
// that reuse a process number, so no two writers ever share one.
std::string temporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(path);
    const std::size_t slash = path.find_last_of('/');
    const std::string base = baseOf(path);
    const auto clock = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    // For saves/a.dat, process 812 and a first call, the suffix is .812.0. followed by up to eight
    // hex digits and .tmp. removeStaleTemporaries parses this shape, so the two must change
    // together.
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.%llx.tmp", static_cast<long>(::getpid()), counter.fetch_add(1),
                  clock & 0xFFFFFFFFull);
    // The temporary sits beside the target because rename and link cannot cross file systems. A
    // bare file name stays relative, without a "./" in front.
    return (slash == std::string::npos ? std::string() : folder + "/") + "." + base + suffix;
}

// Creates a fresh temporary, writes and syncs it. On success fd is closed
// and the name is returned in tmp; on failure nothing is left.
bool writeTemporary(const std::string& path, const Writer& write, std::string& tmp, std::string& error) {
    const Temporary t = createTemporary(path);
    const int fd = t.fd;
    tmp = t.name;
    if (fd < 0) {
        error = t.error;
        return false;
    }
    // Once fdopen succeeds the stream owns fd and fclose closes it; only when fdopen fails must fd
    // be closed by hand.
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        error = "cannot write " + path + ": " + reason(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // A writer may return false without any system call having failed. Clearing errno first keeps
    // an old value out of the message, which then reads "write failed".
    errno = 0;
    bool ok = write(f);
    int err = errno;
    if (ok && std::fflush(f) != 0) ok = false, err = errno;
    // Order matters: fflush moves the stream's buffer to the kernel, and fsync can only sync what
    // is already there. The ok guards keep the first error from being overwritten by a later one.
    if (ok && ::fsync(fileno(f)) != 0) ok = false, err = errno;
    // fclose stands before the test of ok so that it runs after a failure too; otherwise the
    // descriptor would leak.
    if (std::fclose(f) != 0 && ok) ok = false, err = errno;
    if (!ok) {
        error = "cannot write " + path + ": " + (err ? reason(err) : std::string("write failed"));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

Temporary createTemporary(const std::string& path) {
    Temporary t;
    for (int attempt = 0; attempt < 100 && t.fd < 0; ++attempt) {
        t.name = temporaryName(path);
        // O_EXCL: a name that exists in any form (a link too) is never used.
        t.fd = ::open(t.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name collision is worth another try, and each try gets a new name from the
        // counter. Other errors, such as a missing folder, would just repeat.
        if (t.fd < 0 && errno != EEXIST) break;
    }
    if (t.fd < 0) t.error = "cannot write " + path + ": " + reason(errno);
    return t;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

Opened openForReading(const std::string& path) {
    Opened o;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        o.missing = errno == ENOENT;
        o.error = reason(errno);
        return o;
    }
    // The type is read from the descriptor, not the path, so what is checked is the very file that
    // will be read, even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        o.error = reason(errno);
        ::close(fd);
        return o;
    }
    if (!S_ISREG(st.st_mode)) {
        o.error = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return o;
    }
    // O_NONBLOCK was needed only for the open; the caller gets an ordinary blocking descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    o.fd = fd;
    o.size = static_cast<std::uint64_t>(st.st_size);
    return o;
}

long readUpTo(int fd, void* buffer, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, static_cast<char*>(buffer) + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        // An error discards the count of bytes already read in this call, though the descriptor
        // has moved past them.
        if (r < 0) return -1;
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<long>(done);
}

InputFile::InputFile(const std::string& path) : std::istream(nullptr) {
    Opened o = openForReading(path);
    missing_ = o.missing;
    error_ = o.error;
    size_ = o.size;
    buf_.fd = o.fd;
    // The base class is built before buf_, so it starts with a null buffer and is attached here.
    // init also resets the stream state, so failbit has to be set after it.
    init(&buf_);
    if (o.fd < 0) setstate(std::ios::failbit);
}

InputFile::~InputFile() {
    if (buf_.fd >= 0) ::close(buf_.fd);
}

InputFile::Buffer::int_type InputFile::Buffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const long n = readUpTo(fd, data_, sizeof data_);
    if (n <= 0) return traits_type::eof();
    // A 10000-byte file arrives as 8192 bytes, then 1808, then 0, which ends the stream.
    setg(data_, data_, data_ + n);
    return traits_type::to_int_type(*gptr());
}

InputFile::Buffer::pos_type InputFile::Buffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                       std::ios_base::openmode which) {
    if (!(which & std::ios_base::in) || fd < 0) return pos_type(off_type(-1));
    off_t target = 0;
    if (dir == std::ios_base::cur) {
        // The kernel's position is ahead of ours by what is still buffered.
        const off_t now = ::lseek(fd, 0, SEEK_CUR);
        if (now < 0) return pos_type(off_type(-1));
        // With the kernel at 8192 and 8000 bytes unread, the reader is at 192; a seek of +100 goes
        // to 292. An offset of 0, as tellg asks, returns 192 and keeps the buffer.
        target = now - (egptr() - gptr()) + off;
        if (off == 0) return pos_type(target);
        dir = std::ios_base::beg;
        off = target;
    }
    const off_t at = ::lseek(fd, static_cast<off_t>(off), dir == std::ios_base::beg ? SEEK_SET : SEEK_END);
    if (at < 0) return pos_type(off_type(-1));
    // Dropping the buffered bytes makes the next read call underflow at the new position.
    setg(data_, data_, data_);
    return pos_type(at);
}

InputFile::Buffer::pos_type InputFile::Buffer::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

bool writeAll(std::FILE* f, const void* bytes, std::size_t n) { return std::fwrite(bytes, 1, n, f) == n; }

bool replaceFile(const std::string& path, const Writer& write, std::string& error) {
    std::string tmp;
    if (!writeTemporary(path, write, tmp, error)) return false;
    // rename swaps the name in one step, so a reader opening path finds the old file or the
    // finished new one.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + reason(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool createFile(const std::string& path, const Writer& write, std::string& error, bool& exists) {
    exists = false;
    std::string tmp;
    if (!writeTemporary(path, write, tmp, error)) return false;
    // link() takes the name only when it is free, links included.
    const bool linked = ::link(tmp.c_str(), path.c_str()) == 0;
    // Saved at once, because the unlink below can change errno. The temporary's name goes in both
    // cases; after a successful link the content lives on under path.
    const int err = errno;
    ::unlink(tmp.c_str());
    if (!linked) {
        exists = err == EEXIST;
        error = "cannot write " + path + ": " + reason(err);
        return false;
    }
    return true;
}

void removeStaleTemporaries(const std::string& path) {
    const std::string folder = folderOf(path);
    std::string prefix = ".";
    prefix += baseOf(path);
    prefix += '.';
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // The length test guarantees a non-empty middle and keeps the substr below from
        // underflowing.
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        // Only names of the form this module makes: pid.counter.hex
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        int dots = 0;
        bool ours = true;
        for (char c : middle) {
            if (c == '.')
                ++dots;
            else if (!std::isxdigit(static_cast<unsigned char>(c)))
                ours = false;
        }
        // For hs.dat, .hs.dat.812.0.1f.tmp leaves 812.0.1f and passes. A temporary of hs.dat.bak
        // shares the prefix but leaves bak.812.0.1f, with a k and three dots, and is kept.
        if (!ours || dots != 2) continue;
        struct stat st {};
        const std::string full = folder + "/" + name;
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(full.c_str());
    }
    ::closedir(dir);
}

namespace {

// What the lock is taken on: the folder, or where it cannot be opened for
// reading (write and search permission only) the lock file beside path.
int openLockTarget(const std::string& path, std::string& error) {
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only a permission failure leads to the lock file; success and other errors return here.
    if (folder >= 0 || errno != EACCES) {
        if (folder < 0) error = "cannot open the folder of " + path + ": " + reason(errno);
        return folder;
    }
    const std::string name = folderOf(path) + "/." + baseOf(path) + ".lock";
    // Non-blocking: a FIFO put there must not hang the save.
    int fd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + name + ": " + reason(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "the lock file " + name + " is not a regular file";
        return -1;
    }
    return fd;
}

}  // namespace

FolderLock::FolderLock(const std::string& path, int waitMs) {
    const int fd = openLockTarget(path, error_);
    if (fd < 0) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // flock has no timeout, so the lock is polled without blocking, every 10 ms until the
        // deadline. The first try comes before the deadline check, so a wait of 0 still tries
        // once.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = "cannot lock the folder of " + path + ": " + reason(errno);
            break;
        }
        if (Clock::now() >= end) {
            timedOut_ = true;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.1f", waitMs / 1000.0);
            error_ = "another game has held the lock on the folder of " + path + " for " + seconds + " seconds";
            break;
        }
        const timespec pause{0, 10'000'000};
        ::nanosleep(&pause, nullptr);
    }
    ::close(fd);
}

FolderLock::~FolderLock() {
    // Closing the descriptor releases the lock; a lock file, if one was used, stays in place for
    // the next holder.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace files
