// The design-file reader: any bytes either give a form or fail with one
// DesignError whose text is printable UTF-8 (no control character, no byte of
// the input that is not UTF-8). A form read writes back to a text that reads
// to the same form, its output name is one a run may write, and taken beside
// the design file it stays in that file's folder; the form then parses or
// fails with a FieldError.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/name_check.h"
#include "run/design_file.h"

namespace {

void check_message(const std::string& what) {
    if (sarvel::invalid_utf8_at(what)) std::abort();
    for (const char c : what) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sarvel::FormSnapshot form;
    try {
        form = sarvel::parse_design(text, "d/x.sarvel.json");
    } catch (const sarvel::DesignError& e) {
        check_message(e.what());
        return 0;
    }
    if (sarvel::parse_design(sarvel::design_text(form), "d/x.sarvel.json") != form) std::abort();
    const std::string& file = form.texts[sarvel::FILE_FIELD];
    if (sarvel::output_name_fault(file, sarvel::OUTPUT_NAME_EXTRA)) std::abort();
    try {
        const std::string beside = sarvel::output_beside_design(file, "d/x.sarvel.json");
        if (beside.rfind("d/", 0) != 0 || beside.find('/', 2) != std::string::npos || beside == "d/.." ||
            beside == "d/.") {
            std::abort();
        }
    } catch (const sarvel::DesignError& e) {
        check_message(e.what());
    }
    // The form itself: the run reads it or names the field at fault. The
    // name is taken beside a folder that does not exist, so nothing is touched.
    form.texts[sarvel::FILE_FIELD] = "/nonexistent-sarvel-fuzz/k.obj";
    try {
        sarvel::parse_form(form);
    } catch (const sarvel::FieldError& e) {
        check_message(e.what());
    }
    return 0;
}
