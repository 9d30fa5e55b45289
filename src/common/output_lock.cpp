#include "common/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace sarvel {
namespace {

// True while the open lock file is still the one named path: the run that
// held it removes it before letting go, and a run that was waiting on the
// removed file must take the new one instead.
bool still_named(int fd, const std::string& path) {
    struct stat open_file, named;
    return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

void release(OutputLock& lock) {
    if (lock.fd < 0) return;
    // Removed while still held, so no one takes a lock on a file about to go.
    ::unlink(lock.path.c_str());
    ::close(std::exchange(lock.fd, -1));
}

}  // namespace

OutputLock::OutputLock(OutputLock&& other) noexcept : path(std::move(other.path)), fd(std::exchange(other.fd, -1)) {}

OutputLock& OutputLock::operator=(OutputLock&& other) noexcept {
    if (this != &other) {
        release(*this);
        path = std::move(other.path);
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

OutputLock::~OutputLock() { release(*this); }

OutputLock lock_output(const std::string& path, bool wait, const StopFlag* stop,
                       const std::function<void()>& waiting) {
    bool told = false;
    for (;;) {
        OutputLock lock;
        lock.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (lock.fd < 0) return {};
        lock.path = path;
        while (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) {
                ::close(std::exchange(lock.fd, -1));
                return {};
            }
            if (!wait) {
                ::close(std::exchange(lock.fd, -1));
                throw OutputBusy("drugi proračun upravo piše iste fajlove ('" + path + "')");
            }
            if (!told && waiting) waiting();
            told = true;
            if (stop && stop->load(std::memory_order_relaxed)) {
                ::close(std::exchange(lock.fd, -1));
                throw RunStopped();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (still_named(lock.fd, path)) return lock;
        ::close(std::exchange(lock.fd, -1));  // removed by the run that held it: take the new one
    }
}

}  // namespace sarvel
