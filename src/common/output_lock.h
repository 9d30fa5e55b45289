#pragma once
// One run at a time per output name: an advisory lock (flock) on a file beside
// the outputs, held while a run writes them. Any program that takes the lock
// through here (the window, the batch command) waits for or refuses another
// that holds it. The lock file is removed when the lock is let go, so a
// folder holds it only while a run writes there. Only a lock file is ever
// removed: one this lock made, or an empty regular file left under the lock's
// name by a run that ended without letting go, and only while the name still
// names the very file the lock holds (same device and inode).

#include <sys/types.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "common/stop.h"

namespace sarvel {

// Another run holds the lock and the caller would not wait.
struct OutputBusy : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The lock's name is taken by something that is not a lock file (a folder, a
// link, a file with contents), or holds a NUL byte: nothing is opened there.
struct LockRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A held lock; letting it go (destruction) removes the lock file.
struct OutputLock {
    std::string path;
    int fd = -1;  // -1 when no lock is held
    dev_t device = 0;  // the identity of the file held, checked before it is removed
    ino_t inode = 0;

    OutputLock() = default;
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;
    OutputLock(OutputLock&& other) noexcept;
    OutputLock& operator=(OutputLock&& other) noexcept;
    ~OutputLock();
};

// Takes the lock file's path, whether to wait, a stop flag or none and what to
// do once when the lock is found held (before waiting). Gives the held lock,
// or an empty one when the lock file cannot be made (the run's own writes then
// fail with their own texts). Throws LockRefused naming path when the path
// holds a NUL byte or names something other than an empty regular file,
// OutputBusy naming path when held and wait is false, RunStopped when stop is
// set while waiting.
OutputLock lock_output(const std::string& path, bool wait, const StopFlag* stop,
                       const std::function<void()>& waiting);

// Removes the lock files this process holds (each only while its name still
// names the file held), for a program about to end at once (a second stop
// signal) without unwinding; the locks themselves go with the process.
void remove_held_locks();

}  // namespace sarvel
