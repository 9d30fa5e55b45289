/*
 * Places a second window beside a given one: to its right if it fits, else to its left, else
 * against the roomier screen edge.
 */
#include "gui/window_placement.h"

#include <algorithm>

QRect place_beside(const QRect& window, QSize size, const QRect& screen) {
    if (screen.isNull()) return {QPoint(window.right() + 1, window.top()), size};
    // Shrinking to the screen first keeps low <= high in both clamps below, as std::clamp
    // requires.
    size = size.boundedTo(screen.size());
    const int room_right = screen.right() - window.right();
    const int room_left = window.left() - screen.left();
    int x = 0;
    if (room_right >= size.width()) {
        x = window.right() + 1;
    } else if (room_left >= size.width()) {
        x = window.left() - size.width();
    } else {
        x = room_right >= room_left ? screen.right() + 1 - size.width() : screen.left();
    }
    x = std::clamp(x, screen.left(), screen.right() + 1 - size.width());
    const int y = std::clamp(window.top(), screen.top(), screen.bottom() + 1 - size.height());
    return {QPoint(x, y), size};
}
