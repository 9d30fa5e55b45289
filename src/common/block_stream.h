#pragma once
// Large text outputs written as a sequence of blocks: items (rows, entities)
// are formatted block by block on the shared worker pool, a few blocks ahead,
// while the calling thread writes the finished blocks in order. Block buffers
// are reused from block to block, so memory stays at a few blocks of text
// whatever the size of the file, and the bytes do not depend on the number of
// threads.

#include <cstddef>
#include <functional>
#include <string>

#include "common/file_io.h"
#include "common/stop.h"

namespace sarvel {

// Appends the text of items [first, last) to out (which arrives empty).
using BlockFormatter = std::function<void(std::string& out, std::size_t first, std::size_t last)>;

// Formats items [0, count) in blocks of block_items through format and appends
// each block's text to file, in item order. The stop flag is checked before
// each block is written (a stop throws RunStopped; the file is not committed).
// An exception thrown by format is thrown here once the blocks already
// started have ended.
void format_and_write_blocks(OutputFile& file, std::size_t count, std::size_t block_items,
                             const BlockFormatter& format, const StopFlag* stop);

}  // namespace sarvel
