#pragma once
// Design files (NAME.sarvel.json): the whole form as a JSON object, so a design
// can be kept, passed on and opened again in the window or the batch command.
// Keys are the batch command's options without their dashes: every field as
// text, "color" as the colour's name, the extra outputs (check boxes as true
// or false, tolerances as text), and "format_version".

#include <stdexcept>
#include <string>

#include "run/form.h"

namespace sarvel {

inline constexpr int DESIGN_FORMAT_VERSION = 1;
inline constexpr const char* DESIGN_SUFFIX = ".sarvel.json";

// A design file that cannot be read: the text names the file and the key at
// fault.
struct DesignError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes a form; gives its design file text (two-space indented JSON, keys in
// form order, ending with a line end). The build book's controls are written
// only where they differ from their defaults.
std::string design_text(const FormSnapshot& form);

// Takes a design file's text and its path (for messages); gives the form.
// Every field, the colour and the format version must be there; the extra
// outputs missing from it keep their defaults; "length-tol-mm", when there,
// gives the length tolerance in millimetres in place of "length-tol". Throws
// DesignError naming the path and the key (the place for text that does not
// read: line and column) for text that is not UTF-8 or not a JSON object, a
// key given twice, a missing key, a value of the wrong kind, an unknown colour
// or key, another format version, or a "file" no run may write
// (output_name_fault). Bytes that are not printable UTF-8 are shown as \xNN.
FormSnapshot parse_design(const std::string& text, const std::string& path);

// The design file's name beside an OBJ path: the OBJ's name with ".obj"
// replaced by DESIGN_SUFFIX (appended when it has no ".obj").
std::string design_path_for(const std::string& obj_path);

// Writes the form's design file through the safe writer (FileError on failure).
void save_design(const std::string& path, const FormSnapshot& form);

// Takes a design file's "file" and the design file's path; gives the final
// component of the name in the design file's folder, so a design file never
// writes outside its own folder. Throws DesignError when that component is
// empty, "." or "..".
std::string output_beside_design(const std::string& file, const std::string& design_path);

// Reads a design file: a regular file of at most a mebibyte; its output name
// as output_beside_design gives it. Throws DesignError naming the file when it
// cannot be read (a device, a FIFO, a larger file) or parsed.
FormSnapshot load_design(const std::string& path);

}  // namespace sarvel
