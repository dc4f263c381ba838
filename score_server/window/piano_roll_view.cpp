#include "window/piano_roll_view.h"

#include "framework/ui_services.h"
#include "score.h"
#include "window/piano_roll.h"

#include <QPaintEvent>
#include <QPainter>

namespace morvane::palvero {

PianoRollView::PianoRollView(CScore& score, QWidget* parent) : QWidget(parent), m_score(score) {}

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
