#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "common/block_stream.h"
#include "common/file_io.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// Item k is written as "k;" so the file shows the order of every item.
void numbered(std::string& out, std::size_t first, std::size_t last) {
    for (std::size_t k = first; k < last; ++k) out += std::to_string(k) + ';';
}

std::string numbered_text(std::size_t count) {
    std::string out;
    numbered(out, 0, count);
    return out;
}

TEST(BlockStream, WritesEveryItemOnceInOrderWhateverTheBlockSize) {
    testing::TempDir dir;
    const std::string path = dir.file("out.txt");
    struct Case {
        std::size_t count, block_items;
    };
    // Empty, one short block, exact multiples, a short last block, more blocks than workers.
    for (const Case c : {Case{0, 4}, Case{3, 10}, Case{12, 4}, Case{13, 4}, Case{1000, 7}, Case{5, 0}}) {
        OutputFile file = open_output(path);
        write_output(file, "head|");
        format_and_write_blocks(file, c.count, c.block_items, numbered, nullptr);
        commit_output(file);
        EXPECT_EQ(testing::slurp(path), "head|" + numbered_text(c.count)) << c.count << " " << c.block_items;
    }
}

TEST(BlockStream, AFailingBlockOrAStopLeavesTheTargetAsItWas) {
    testing::TempDir dir;
    const std::string path = dir.file("out.txt");
    testing::spit(path, "earlier bytes");
    {
        OutputFile file = open_output(path);
        const BlockFormatter failing = [](std::string& out, std::size_t first, std::size_t last) {
            if (first >= 40) throw std::runtime_error("blok ne može");
            numbered(out, first, last);
        };
        EXPECT_THROW(format_and_write_blocks(file, 100, 10, failing, nullptr), std::runtime_error);
    }
    EXPECT_EQ(testing::slurp(path), "earlier bytes");
    {
        // The flag is raised while the third block is formatted; nothing after it is written.
        StopFlag stop{false};
        std::atomic<std::size_t> formatted{0};
        const BlockFormatter raising = [&](std::string& out, std::size_t first, std::size_t last) {
            if (first == 20) stop = true;
            ++formatted;
            numbered(out, first, last);
        };
        OutputFile file = open_output(path);
        EXPECT_THROW(format_and_write_blocks(file, 10000, 10, raising, &stop), RunStopped);
        EXPECT_LT(formatted.load(), 10u);
    }
    EXPECT_EQ(testing::slurp(path), "earlier bytes");
}

}  // namespace
}  // namespace sarvel
