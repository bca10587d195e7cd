#pragma once
// What the configuration window asks of its grids' cell editors (the pages'
// GridCellDelegate, grid_cells.h): whether a cell is left open on a text it
// refuses, so that the window neither saves nor turns the page under it.

#include <QString>

#include <optional>

namespace sparvel {

class OpenCellEditor {
public:
    virtual ~OpenCellEditor() = default;

    // A number cell's editor is left open holding a text the cell refuses:
    // the refusal, naming the cell; none when no such editor is open.
    virtual std::optional<QString> openCellRefusal() const = 0;
    // That editor, its page in front, given the focus with its text selected.
    virtual void showOpenCell() = 0;
    // Closes an open editor without taking its text, as the window is left.
    virtual void dropOpenEditor() = 0;
};

} // namespace sparvel
