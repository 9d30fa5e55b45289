#pragma once
// The page types of the build book, each drawn by a function of its own onto
// the canvas from the run's content, in the order the book puts them.

#include "book/book_canvas.h"
#include "run/book_stage.h"

namespace sarvel::book {

// The cover: the dome in the view's three-quarter picture, the parameters of
// the run and its summary (height, footprint, area, counts).
void draw_cover(Canvas& canvas, const BookContent& content);

// The bill of materials: strut parts with counts and cut lengths, boards to
// buy, hub kinds with counts, panel parts, sheets to buy and fasteners.
void draw_materials(Canvas& canvas, const BookContent& content);

// The board cutting plan of the recommended stock length: every board as a
// bar of its pieces with its line of text, and the other lengths' figures.
void draw_cutting_plan(Canvas& canvas, const BookContent& content);

// The sheets of the panel nesting, each drawn to scale with its parts.
void draw_nesting(Canvas& canvas, const BookContent& content);

// The connector kinds several to a page: each with a polar diagram of its
// slots at their true angles, each slot with its strut part, end and bend,
// and a table of them.
void draw_hub_sheets(Canvas& canvas, const BookContent& content);

// The panel parts as the book's templates option asks: a part's outline at
// true size, tiled across pages with 10 mm overlap, each page with its row
// and column, alignment marks and a 100 mm test square; or a page of the
// dimensions to mark it by (sides, angles, bevels, a drawing at scale and
// how to mark it with a tape and a trammel). Automatic: templates for parts
// whose tiles take at most MOST_TEMPLATE_PAGES pages, dimensions for the rest;
// all: templates for every part; none: dimensions for every part.
inline constexpr std::size_t MOST_TEMPLATE_PAGES = 4;
void draw_templates(Canvas& canvas, const BookContent& content);

// The assembly map: a top and a side view, every connector numbered as in
// the nodes file and every strut labelled with its part.
void draw_assembly_map(Canvas& canvas, const BookContent& content);

// The structural check's summary, when the check ran.
void draw_structure_summary(Canvas& canvas, const BookContent& content);

}  // namespace sarvel::book
