#pragma once
// The build book's writer as the run takes it from its caller, so the run
// stays free of any drawing toolkit; the content is in run/book_stage.h.

#include <functional>
#include <string>

namespace sarvel {

struct BookContent;

// Draws the book of the content into the file at path, through the safe
// writer; throws FileError or std::runtime_error naming what failed.
using BookWriter = std::function<void(const BookContent& content, const std::string& path)>;

}  // namespace sarvel
