/*
 * A sunken frame that draws its own text, elided at the right, with a height taken from the font
 * and a width left entirely to the layout.
 */
#include "ifs_composer/forms/status_panel.h"

#include <QPainter>

namespace morvane::vesk {

namespace {

constexpr int kTextMargin = 3;

} // namespace

StatusPanel::StatusPanel(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The ignored horizontal policy and the zero-width size hint together keep the text from ever
    // affecting the layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void StatusPanel::setText(const QString& text)
{
    // Unchanged text skips the repaint.
    if (text != m_text) {
        m_text = text;
        update();
    }
}

QSize StatusPanel::sizeHint() const
{
    return QSize(0, fontMetrics().height() + 2 * (frameWidth() + kTextMargin));
}

void StatusPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(kTextMargin, 0, -kTextMargin, 0);
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, area.width()));
}

} // namespace morvane::vesk
