#include "common/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace sarvel {
namespace {

// The lock files this process holds, for remove_held_locks: a program ending
// at once on a second signal removes them without unwinding its stack.
struct HeldLocks {
    std::mutex mutex;
    struct Entry {
        std::string path;
        dev_t device;
        ino_t inode;
    };
    std::vector<Entry> entries;
};

HeldLocks& held_locks() {
    static HeldLocks* const held = new HeldLocks;  // never destroyed: used until the process ends
    return *held;
}

// True while path names the file of that identity (not following a link).
bool names(const std::string& path, dev_t device, ino_t inode) {
    struct stat named;
    return ::lstat(path.c_str(), &named) == 0 && named.st_dev == device && named.st_ino == inode;
}

void release(OutputLock& lock) {
    if (lock.fd < 0) return;
    {
        HeldLocks& held = held_locks();
        const std::lock_guard guard(held.mutex);
        const auto it = std::find_if(held.entries.begin(), held.entries.end(), [&](const HeldLocks::Entry& e) {
            return e.path == lock.path && e.device == lock.device && e.inode == lock.inode;
        });
        if (it != held.entries.end()) held.entries.erase(it);
        // Removed while still held, so no one takes a lock on a file about to
        // go; only when the name is still the file this lock holds.
        if (names(lock.path, lock.device, lock.inode)) ::unlink(lock.path.c_str());
    }
    ::close(std::exchange(lock.fd, -1));
}

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw LockRefused("fajl zaključavanja '" + path + "': " + why);
}

// Opens the lock file: made anew, or an existing empty regular file (the lock
// file of a run that holds it, or of one that ended without letting go).
// Gives -1 when it cannot be made (no such folder, no right to write there).
int open_lock_file(const std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int made = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (made >= 0 || errno != EEXIST) return made;
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            if (errno == ENOENT) continue;  // removed in between by the run that held it
            if (errno == ELOOP) refuse(path, "na tom mestu je simbolička veza, a ne fajl zaključavanja");
            if (errno == EISDIR) refuse(path, "na tom mestu je folder, a ne fajl zaključavanja");
            return -1;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) {
            const bool regular = S_ISREG(st.st_mode);
            const auto size = st.st_size;
            ::close(fd);
            if (!regular) refuse(path, "na tom mestu nije običan fajl");
            refuse(path, "na tom mestu je fajl sa sadržajem (" + std::to_string(size) +
                             " bajtova), a ne prazan fajl zaključavanja");
        }
        return fd;
    }
    return -1;
}

}  // namespace

OutputLock::OutputLock(OutputLock&& other) noexcept
    : path(std::move(other.path)), fd(std::exchange(other.fd, -1)), device(other.device), inode(other.inode) {}

OutputLock& OutputLock::operator=(OutputLock&& other) noexcept {
    if (this != &other) {
        release(*this);
        path = std::move(other.path);
        fd = std::exchange(other.fd, -1);
        device = other.device;
        inode = other.inode;
    }
    return *this;
}

OutputLock::~OutputLock() { release(*this); }

OutputLock lock_output(const std::string& path, bool wait, const StopFlag* stop,
                       const std::function<void()>& waiting) {
    if (path.find('\0') != std::string::npos) refuse(path.substr(0, path.find('\0')), "naziv sadrži bajt NUL");
    bool told = false;
    for (;;) {
        OutputLock lock;
        const int fd = open_lock_file(path);
        if (fd < 0) return {};
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return {};
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) {
                ::close(fd);
                return {};
            }
            if (!wait) {
                ::close(fd);
                throw OutputBusy("drugi proračun upravo piše iste fajlove ('" + path + "')");
            }
            if (!told && waiting) waiting();
            told = true;
            if (stop && stop->load(std::memory_order_relaxed)) {
                ::close(fd);
                throw RunStopped();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The run that held it removes the file before letting go: a run that
        // waited on the removed file takes the new one instead.
        if (!names(path, st.st_dev, st.st_ino)) {
            ::close(fd);
            continue;
        }
        HeldLocks& held = held_locks();
        const std::lock_guard guard(held.mutex);
        held.entries.push_back({path, st.st_dev, st.st_ino});
        lock.path = path;
        lock.fd = fd;
        lock.device = st.st_dev;
        lock.inode = st.st_ino;
        return lock;
    }
}

void remove_held_locks() {
    HeldLocks& held = held_locks();
    const std::lock_guard guard(held.mutex);
    for (const HeldLocks::Entry& e : held.entries) {
        if (names(e.path, e.device, e.inode)) ::unlink(e.path.c_str());
    }
    held.entries.clear();
}

}  // namespace sarvel
