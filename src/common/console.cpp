/*
 * Joins the text and its line end in one buffer, so a single fwrite carries both.
 */
#include "common/console.h"

#include <string>

namespace sarvel {

void write_line(std::FILE* stream, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

}  // namespace sarvel
