// The output lock never removes a file it does not own, and output names are
// checked before anything is opened.

#include "common/output_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/name_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

namespace fs = std::filesystem;

// A name with a NUL byte would reach the system as the text before it: the
// lock refuses it, and the file named by that text keeps its bytes.
TEST(OutputLock, NameWithANulByteTouchesNoFile) {
    testing::TempDir dir;
    const std::string victim = dir.file("thesis.tex");
    testing::spit(victim, "years of work");
    std::string path = victim;
    path.push_back('\0');
    path += ".obj.lock";
    EXPECT_THROW({ const OutputLock lock = lock_output(path, false, nullptr, {}); }, LockRefused);
    EXPECT_EQ(testing::slurp(victim), "years of work");
}

// What stands under the lock's name and is not an empty file (a file with
// contents, a folder, a link) is refused and left as it is; an empty file left
// by a run that ended without letting go is taken and removed.
TEST(OutputLock, OnlyALockFileIsTakenAndRemoved) {
    testing::TempDir dir;
    const std::string full = dir.file("a.obj.lock");
    testing::spit(full, "not a lock");
    EXPECT_THROW({ const OutputLock lock = lock_output(full, false, nullptr, {}); }, LockRefused);
    EXPECT_EQ(testing::slurp(full), "not a lock");
    fs::create_directory(dir.file("b.obj.lock"));
    EXPECT_THROW({ const OutputLock lock = lock_output(dir.file("b.obj.lock"), false, nullptr, {}); }, LockRefused);
    EXPECT_TRUE(fs::is_directory(dir.file("b.obj.lock")));
    fs::create_symlink(full, dir.file("c.obj.lock"));
    EXPECT_THROW({ const OutputLock lock = lock_output(dir.file("c.obj.lock"), false, nullptr, {}); }, LockRefused);
    EXPECT_EQ(testing::slurp(full), "not a lock");
    const std::string left = dir.file("d.obj.lock");
    testing::spit(left, "");
    {
        const OutputLock lock = lock_output(left, false, nullptr, {});
        EXPECT_GE(lock.fd, 0);
    }
    EXPECT_FALSE(fs::exists(left));
}

// A file put in the lock's place while the lock is held is not the lock's:
// letting go leaves it.
TEST(OutputLock, LettingGoLeavesAFileThatReplacedTheLock) {
    testing::TempDir dir;
    const std::string path = dir.file("k.obj.lock");
    {
        const OutputLock lock = lock_output(path, false, nullptr, {});
        ASSERT_GE(lock.fd, 0);
        testing::spit(dir.file("other"), "someone else's");
        fs::rename(dir.file("other"), path);
    }
    EXPECT_EQ(testing::slurp(path), "someone else's");
    // remove_held_locks removes what is held, and only that.
    fs::remove(path);
    OutputLock held = lock_output(path, false, nullptr, {});
    ASSERT_TRUE(fs::exists(path));
    remove_held_locks();
    EXPECT_FALSE(fs::exists(path));
}

TEST(OutputNames, ControlCharactersBadUtf8AndLongNamesAreRefused) {
    const struct {
        std::string path;
        std::string fault;  // a piece of the reason, empty for a good name
    } cases[] = {
        {"kupola.obj", ""},
        {"kupole/č ž.obj", ""},
        {std::string("a\0b.obj", 7), "NUL (\\x00) na mestu 2"},
        {"a\nb.obj", "kontrolni znak \\x0a na mestu 2"},
        {"a\x7f.obj", "kontrolni znak \\x7f"},
        {"a\xff.obj", "UTF-8 tekst (bajt \\xff na mestu 2)"},
        {"a\xc0\xaf.obj", "UTF-8"},  // an overlong '/'
        {"f/" + std::string(250, 'x') + ".obj", "254 bajtova"},
        {std::string(200, 'y') + "/" + std::string(200, 'x') + ".obj", ""},
    };
    for (const auto& c : cases) {
        const auto fault = output_name_fault(c.path, 20);
        if (c.fault.empty()) {
            EXPECT_FALSE(fault) << printable_text(c.path) << ": " << *fault;
        } else {
            ASSERT_TRUE(fault) << printable_text(c.path);
            EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
        }
    }
    EXPECT_EQ(printable_text(std::string("ok č\0\x1b[31m\xff", 12)), "ok č\\x00\\x1b[31m\\xff");
    EXPECT_EQ(invalid_utf8_at("ab\xe2\x82"), 2u);
    EXPECT_FALSE(invalid_utf8_at("ćao €"));
}

}  // namespace
}  // namespace sarvel
