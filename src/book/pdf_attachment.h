#pragma once
// A file embedded in a PDF as an attachment (the document's EmbeddedFiles
// name tree), through libqpdf, since the PDF writer draws pages only.

#include <string>

namespace sarvel::book {

// Takes a whole PDF's bytes, the attachment's file name, its bytes, its
// media type and a description; gives the PDF's bytes with the file attached.
// Throws std::runtime_error when the PDF cannot be read.
std::string attach_file(const std::string& pdf, const std::string& name, const std::string& data,
                        const std::string& media_type, const std::string& description);

}  // namespace sarvel::book
