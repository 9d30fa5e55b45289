#pragma once
// What the PDF writer cannot do, done through libqpdf on the written bytes: a
// file embedded as an attachment (the document's EmbeddedFiles name tree), a
// page moved into place and the outline (bookmarks).

#include <string>
#include <vector>

namespace sarvel::book {

// An attachment: its file name, bytes, media type and description.
struct PdfAttachment {
    std::string name, data, media_type, description;
};

// A bookmark: its title (UTF-8) and the page it opens (from 1).
struct OutlineEntry {
    std::string title;
    int page = 0;
};

// Takes a whole PDF's bytes, the place (from 1) the last page moves to (0:
// it stays), the outline's entries (pages as numbered after the move) and
// the attachment; gives the PDF's bytes with the page moved, the outline set
// and shown when the document opens, and the file attached. Throws
// std::runtime_error when the PDF cannot be read or a page is out of range.
std::string finish_pdf(const std::string& pdf, int last_page_to, const std::vector<OutlineEntry>& outline,
                       const PdfAttachment& attachment);

// Takes a whole PDF's bytes, the attachment's file name, its bytes, its
// media type and a description; gives the PDF's bytes with the file attached.
// Throws std::runtime_error when the PDF cannot be read.
std::string attach_file(const std::string& pdf, const std::string& name, const std::string& data,
                        const std::string& media_type, const std::string& description);

}  // namespace sarvel::book
