#pragma once
// Panel templates at true size tiled across sheets of paper: each panel part
// laid on a canvas of its own (millimetres, y down, the outer face up), cut
// into tiles the size of the printable area that overlap their neighbours,
// and the tiles the outline or its label fall on. Toolkit-free.

#include <array>
#include <cstddef>
#include <vector>

namespace sarvel::book {

using Point2 = std::array<double, 2>;

// A part's outlines on its canvas.
struct TemplateCanvas {
    std::vector<Point2> cut;     // the outline to cut (inset), closed implicitly
    std::vector<Point2> centre;  // the outline through the nodes' centres
    Point2 label{};              // where its name goes: the centroid of the cut outline
    double width = 0.0, height = 0.0;  // of the canvas, millimetres
};

// Takes a part's cut and node-centre outlines in millimetres with y up (as
// laid flat, outer face up) and a margin; gives them on a canvas with y down,
// the outlines' box moved in by the margin on every side.
TemplateCanvas template_canvas(const std::vector<Point2>& cut_y_up, const std::vector<Point2>& centre_y_up,
                               double margin);

// The tiles of a canvas: tile (row, col) covers x from col * (tile_w -
// overlap) to that plus tile_w, and likewise in y.
struct TileGrid {
    double tile_w = 0.0, tile_h = 0.0, overlap = 0.0;
    std::size_t rows = 0, cols = 0;
};

// Takes the canvas size, the tile size and the overlap (smaller than the
// tile); gives the fewest rows and columns that cover it.
TileGrid tile_grid(double width, double height, double tile_w, double tile_h, double overlap);

// Takes the grid and a tile; gives its top left corner on the canvas.
Point2 tile_origin(const TileGrid& grid, std::size_t row, std::size_t col);

// Takes a canvas and its grid; gives the tiles, row by row, that any side of
// either outline crosses or that hold the label: the tiles worth printing.
std::vector<std::array<std::size_t, 2>> inked_tiles(const TemplateCanvas& canvas, const TileGrid& grid);

}  // namespace sarvel::book
