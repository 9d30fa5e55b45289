#pragma once
// The build book (NAME_knjiga.pdf): every page type in turn, drawn as vectors
// through Qt's PDF writer on the paper the form names, with the design file
// attached so the book says which dome it is. Needs a QGuiApplication (the
// offscreen platform will do); may run on any thread.

#include <string>

#include "run/book_stage.h"

namespace sarvel::book {

// Takes the content; gives the PDF's bytes: the cover, the bill of
// materials, the cutting plan, the nesting, a sheet per hub kind, the panel
// templates, the assembly map and, when the check ran, the structural
// summary; the design file text attached as NAME.sarvel.json.
std::string book_pdf_bytes(const BookContent& content);

// Writes book_pdf_bytes to path through the safe writer (FileError).
void write_book_pdf(const BookContent& content, const std::string& path);

}  // namespace sarvel::book
