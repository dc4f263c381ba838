#include "window/piano_roll_view.h"

#include "framework/ui_services.h"
#include "score.h"
#include "window/piano_roll.h"

#include <QPainter>

namespace morvane::palvero {

PianoRollView::PianoRollView(CScore& score, QWidget* parent) : QWidget(parent), m_score(score) {}

void PianoRollView::paintEvent(QPaintEvent*)
{
    // A score in the middle of changing, or an empty one, shows the plain background.
    if (m_score.busy() || m_score.data().notes.empty())
        return;
    const framework::WaitCursor wait;
    const QImage picture = renderPianoRoll(m_score.data(), width(), height());
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}

} // namespace morvane::palvero
