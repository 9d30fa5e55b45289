#include "common/output_hold.h"

#include <utility>

#include "common/console.h"

namespace sarvel {

void report_line(OutputHold* hold, std::string_view line) {
    if (hold) {
        hold->entries.push_back({std::nullopt, std::string(line)});
    } else {
        console_line(line);
    }
}

void finish_output(OutputFile& file, OutputHold* hold) {
    if (hold) {
        hold->entries.push_back({std::move(file), {}});
    } else {
        commit_output(file);
    }
}

void write_whole_output(const std::string& path, std::string_view data, OutputHold* hold) {
    OutputFile file = open_output(path);
    write_output(file, data);
    finish_output(file, hold);
}

void release_held(OutputHold& hold) {
    // Taken out first, so a failing commit leaves hold empty and the entries
    // after it are dropped (their temporary files removed) on the way out.
    std::vector<OutputHold::Entry> entries = std::move(hold.entries);
    hold.entries.clear();
    for (OutputHold::Entry& e : entries) {
        if (e.file) {
            commit_output(*e.file);
        } else {
            console_line(e.line);
        }
    }
}

}  // namespace sarvel
