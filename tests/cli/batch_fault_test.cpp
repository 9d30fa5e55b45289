// The batch command against faults of its surroundings: a read-only output it
// must not replace, and being killed while it writes the large tube file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace sarvel {
namespace {

namespace fs = std::filesystem;

// Starts sarvel_batch with args in dir, its output streams going to log_dir;
// gives its process id.
pid_t start_batch(const fs::path& dir, const fs::path& log_dir, const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (log_dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (log_dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<char*> argv{const_cast<char*>(SARVEL_BATCH_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, SARVEL_BATCH_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    return pid;
}

// The size of a file that process pid has open for writing in dir (the
// output being written), or -1 while there is none.
long long output_being_written(pid_t pid, const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (ec || target.parent_path() != dir || target.extension() == ".lock") continue;
        struct stat st;
        if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
    }
    return -1;
}

using testing::names_in;

// A read-only tube file ends the run with one failure line naming it, and
// keeps its bytes and mode.
TEST(BatchFaults, ReadOnlyOutputIsNotReplaced) {
    testing::TempDir dir, logs;
    const std::string tube = dir.file("dome.ply");
    testing::spit(tube, "earlier tube file");
    ASSERT_EQ(::chmod(tube.c_str(), 0444), 0);
    const pid_t pid = start_batch(dir.path(), logs.path(), {"--file", "dome.obj", "--n", "3", "--segs", "3"});
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    const std::string err = testing::slurp(logs.file("err.txt"));
    const std::string expected = "❌ Greška: fajl nije dozvoljeno menjati 'dome.ply': ";
    EXPECT_NE(err.find("\n" + expected), std::string::npos) << err;
    EXPECT_EQ(err.find("❌"), err.rfind("❌")) << err;
    EXPECT_EQ(testing::slurp(tube), "earlier tube file");
    struct stat st;
    ASSERT_EQ(::stat(tube.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"dome.obj", "dome.ply"}));
}

// Killed while it writes the tube file of a large lattice, the command
// leaves no temporary file and the earlier tube file as it was.
TEST(BatchFaults, KilledWhileWritingLeavesNoTemporaryFile) {
    testing::TempDir dir, logs;
    const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "the file system of " << dir.path() << " makes no unnamed files";
    ::close(probe);
    const std::string tube = dir.file("dome.ply");
    testing::spit(tube, "earlier tube file");

    const pid_t pid = start_batch(dir.path(), logs.path(), {"--file", "dome.obj", "--n", "150", "--segs", "150"});
    // The tube file is the output written after the wireframe's log line;
    // wait until a megabyte of it is written, then kill.
    bool killed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) break;  // finished before the kill
        if (testing::slurp(logs.file("err.txt")).find("✅ Sačuvan: dome.obj") != std::string::npos &&
            output_being_written(pid, dir.path()) > (1 << 20)) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!killed) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(killed) << "the command ended before it was caught writing the tube file";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // A killed run cannot remove its lock file; the lock itself went with the
    // process, so the file is harmless: the next run takes it and removes it.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"dome.obj", "dome.obj.lock", "dome.ply"}));
    EXPECT_EQ(testing::slurp(tube), "earlier tube file");
    const pid_t next = start_batch(dir.path(), logs.path(), {"--file", "dome.obj", "--no-wait"});
    ASSERT_EQ(::waitpid(next, &status, 0), next);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing::slurp(logs.file("err.txt"));
    EXPECT_FALSE(fs::exists(dir.file("dome.obj.lock")));
}

}  // namespace
}  // namespace sarvel
