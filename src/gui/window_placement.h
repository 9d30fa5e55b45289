#pragma once
// Where a new window opens: beside the main window, on the same screen, and
// always wholly on that screen.

#include <QRect>
#include <QSize>

// Takes the main window's frame, the new window's frame size and the screen's
// available area (null when unknown); gives the new window's frame: on the
// side of the main window with room for it (the right one first), else over
// the main window at the side with more room, shrunk to the screen when larger
// and moved so that all of it is on the screen. Unknown screen: right beside
// the main window. Constant time.
QRect place_beside(const QRect& window, QSize size, const QRect& screen);
