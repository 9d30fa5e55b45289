// The batch command against signals and a second run on the same name: a stop
// by SIGINT or SIGTERM ends the run as the window's stop button does and
// leaves no temporary file, and two runs writing one name take turns.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/test_support.h"

namespace sarvel {
namespace {

struct Status {
    int code;
    std::string err;
};

// Runs a shell script in dir with sarvel_batch as $B and the preload that
// refuses unnamed temporary files as $NO_TMPFILE; gives its status and what
// it wrote to standard error.
Status run_script(const testing::TempDir& dir, const std::string& script) {
    const std::string err = dir.file("script_err.txt");
    const std::string cmd = "cd '" + dir.path().string() + "' && B='" SARVEL_BATCH_PATH "' && NO_TMPFILE='" +
                            NO_TMPFILE_SHIM + "' && export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}" +
                            "verify_asan_link_order=0\" && { " + script + " ; } 2>'" + err + "' </dev/null >/dev/null";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing::slurp(err)};
}

// The trial of a stop: in folder $1, an n = 120 run whose temporary files
// have names gets signal $2 after $3 s, once a temporary file is there (and
// signal $4 right after, when given); its status goes to status.txt, its log
// to err.txt.
constexpr const char* kTrial =
    "trial() { mkdir -p $1 && cd $1 || return; LD_PRELOAD=$NO_TMPFILE $B --file dome.obj --n 120 --segs 120 "
    "2>err.txt >/dev/null & pid=$!; sleep $3; "
    "for i in $(seq 500); do ls | grep -q '[.]tmp' && break; sleep 0.01; done; "
    "kill -$2 $pid; [ -n \"$4\" ] && sleep 0.01 && kill -$4 $pid; "
    "wait $pid; echo $? >$1/status.txt; }; ";

// What a trial left: its status, its log and whether a temporary or the lock
// file is left.
void expect_clean_stop(const testing::TempDir& dir, const std::string& name, bool stop_line) {
    const std::string folder = dir.file(name);
    EXPECT_EQ(testing::slurp(folder + "/status.txt"), "1\n") << name << ": " << testing::slurp(folder + "/err.txt");
    const std::string err = testing::slurp(folder + "/err.txt");
    if (stop_line) {
        EXPECT_NE(err.find("⛔ Proračun je prekinut.\n"), std::string::npos) << name << ": " << err;
    }
    for (const std::string& file : testing::names_in(folder)) {
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << name << " left " << file;
        EXPECT_FALSE(file.ends_with(".lock")) << name << " left " << file;
    }
}

// SIGINT or SIGTERM 0.3 s into the run: it stops as the window's stop button
// stops it, with the stop line and status 1, and no temporary file is left.
// Ten trials of each, two side by side at a time.
TEST(BatchSignals, AStopBySignalLeavesNoTemporaryFile) {
    testing::TempDir dir;
    std::string script = kTrial;
    for (const char* signal : {"INT", "TERM"}) {
        for (int round = 0; round < 5; ++round) {
            for (int i = 0; i < 2; ++i) {
                script += "( trial " + dir.file(std::string(signal) + std::to_string(round * 2 + i)) + " " + signal +
                          " 0.3 ) & ";
            }
            script += "wait; ";
        }
    }
    const Status s = run_script(dir, script + "true");
    ASSERT_EQ(s.code, 0) << s.err;
    for (const char* signal : {"INT", "TERM"}) {
        for (int t = 0; t < 10; ++t) expect_clean_stop(dir, signal + std::to_string(t), true);
    }
}

// A second signal ends the command at once, still without a temporary file
// and without the lock file.
TEST(BatchSignals, ASecondSignalEndsAtOnceWithoutTemporaries) {
    testing::TempDir dir;
    std::string script = kTrial;
    for (int i = 0; i < 2; ++i) {
        script += "( trial " + dir.file("twice" + std::to_string(i)) + (i % 2 ? " INT 0.3 TERM" : " TERM 0.3 INT") + " ) & ";
    }
    const Status s = run_script(dir, script + "wait");
    ASSERT_EQ(s.code, 0) << s.err;
    for (int i = 0; i < 2; ++i) expect_clean_stop(dir, "twice" + std::to_string(i), false);
}

// The files of a run, by name.
std::map<std::string, std::string> run_files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : testing::names_in(folder)) {
        if (name.starts_with("dome")) files[name] = testing::slurp(folder + "/" + name);
    }
    return files;
}

// Two runs on one name started 0.1 s apart take turns: the folder ends with
// one consistent set of files, all from one of the runs. Ten trials, two side
// by side at a time.
TEST(BatchLock, TwoRunsOnOneNameGiveOneConsistentSet) {
    testing::TempDir dir;
    const std::string a = "$B --file dome.obj --n 40 --segs 40 --color 2";
    const std::string b = "$B --file dome.obj --n 41 --segs 40 --color 3";
    std::string script = "mkdir ref_a ref_b && (cd ref_a && " + a + ") && (cd ref_b && " + b + ") && " +
                         "race() { mkdir $1 && cd $1 && { " + a + " 2>a.txt & sleep 0.1; " + b +
                         " 2>b.txt; wait; }; }; ";
    for (int round = 0; round < 5; ++round) {
        script += "race " + dir.file("t" + std::to_string(2 * round)) + " & race " +
                  dir.file("t" + std::to_string(2 * round + 1)) + " & wait; ";
    }
    const Status s = run_script(dir, script + "true");
    ASSERT_EQ(s.code, 0) << s.err;
    const auto ref_a = run_files(dir.file("ref_a"));
    const auto ref_b = run_files(dir.file("ref_b"));
    ASSERT_EQ(ref_a.size(), 8u);
    for (int t = 0; t < 10; ++t) {
        const std::string folder = dir.file("t" + std::to_string(t));
        const auto files = run_files(folder);
        EXPECT_TRUE(files == ref_a || files == ref_b)
            << "trial " << t << ": files of both runs mixed\n" << testing::slurp(folder + "/a.txt")
            << testing::slurp(folder + "/b.txt");
        EXPECT_EQ(testing::names_in(folder).size(), 10u);  // the eight files and the two logs, no lock file
    }
}

// With --no-wait a second run on a name another run is writing fails at once
// with one line, writing nothing.
TEST(BatchLock, NoWaitFailsAtOnceWhileAnotherRunWrites) {
    testing::TempDir dir;
    const Status s = run_script(
        dir, "$B --file dome.obj --n 120 --segs 120 2>a.txt & pid=$!; "
             "for i in $(seq 500); do [ -e dome.obj.lock ] && break; sleep 0.01; done; "
             "$B --file dome.obj --n 12 --no-wait 2>b.txt; echo \"status $?\" >>b.txt; kill -TERM $pid; wait $pid");
    EXPECT_EQ(s.code, 1) << s.err;
    const std::string b = testing::slurp(dir.file("b.txt"));
    EXPECT_EQ(b.substr(b.find('\n') + 1), "❌ Greška: drugi proračun upravo piše iste fajlove ('dome.obj.lock')\nstatus 1\n")
        << b;
    EXPECT_FALSE(std::filesystem::exists(dir.file("dome.obj.lock")));
}

}  // namespace
}  // namespace sarvel
