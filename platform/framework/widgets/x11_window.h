// What windows need from the X11 display beyond what Qt gives them: a title
// that stays empty, the window manager's close request also for a window
// that a modal window blocks, and the render windows that stand above a
// program's windows. Elsewhere (offscreen, Wayland) these do nothing.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

class QWidget;

namespace morvane::framework {

// Qt shows the program's name where a window's title is empty; this makes
// the title on the display empty again. Call it once the window is shown.
void showEmptyTitleAsEmpty(QWidget& window);

// The atoms a close request is made of.
struct CloseRequestAtoms
{
    std::uint32_t protocols = 0;
    std::uint32_t deleteWindow = 0;
};

// The atoms of the X11 display; zeros without one.
CloseRequestAtoms closeRequestAtoms();

// Whether a native event, as QWidget::nativeEvent receives it, is the
// window manager asking to close the window. Qt drops that request while a
// modal window blocks the window; a window that must hear it anyway looks
// at its native events.
bool isCloseRequest(const QByteArray& eventType, const void* message,
                    const CloseRequestAtoms& atoms);

// The topmost window of the render window program (morvane-render) that
// the window manager keeps above one of owners, in the stacking order the
// window manager tells; 0 when there is none, or no window manager tells
// the order.
std::uint64_t topmostRenderWindowAbove(const std::vector<std::uint64_t>& owners);

} // namespace morvane::framework
