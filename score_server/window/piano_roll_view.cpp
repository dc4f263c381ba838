#include "window/piano_roll_view.h"

#include "framework/ui_services.h"
#include "score.h"
#include "window/piano_roll.h"

#include <QPaintEvent>
#include <QPainter>

namespace morvane::palvero {

PianoRollView::PianoRollView(CScore& score, QWidget* parent) : QWidget(parent), m_score(score)
{
    // The display holds the keyboard focus, so that the menu bar, which
    // takes it while its menus are worked by keyboard, has a widget to give
    // it back to. Without one the menu bar kept it and ate every Escape.
    // The display ignores the keys, which go on to the window: Escape and
    // Enter end it.
    setFocusPolicy(Qt::StrongFocus);
}

void PianoRollView::paintEvent(QPaintEvent* event)
{
    // A score in the middle of changing, or an empty one, shows the plain background.
    if (m_score.busy() || m_score.data().notes.empty())
        return;
    const framework::WaitCursor wait;
    const QRect exposed = event->rect();
    const QImage& picture =
        m_pianoRoll.render(m_score.data(), width(), height(), exposed.left(), exposed.right() + 1);
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}

} // namespace morvane::palvero
