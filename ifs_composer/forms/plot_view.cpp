/*
 * Keeps an RGB32 image at least as large as the widget has ever been, and paints each exposed area
 * from it. The image's bits pointer, its line stride and the pixels-per-unit values are cached, so
 * the inline setPoint writes pixels directly. Each resize grows the image if needed, refreshes
 * that cache and recomputes the scale; setScale recomputes the scale as well.
 */
#include "ifs_composer/forms/plot_view.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <limits>

namespace morvane::vesk {

namespace {

constexpr QRgb kBackground = qRgb(0, 0, 0);

void widenWhenFlat(double& first, double& second)
{
    // For example, left = right = 3 becomes 2.5 to 3.5, so x = 3 falls in the middle column.
    if (first == second) {
        first -= 0.5;
        second += 0.5;
    }
}

// Pixels per user unit, NaN when the edges give no usable extent.
double pixelsPerUnit(double pixels, double from, double to)
{
    const double extent = to - from;
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(extent) || extent == 0.0) {
        // A NaN scale makes every comparison in setPoint false, so no point is drawn.
        return std::numeric_limits<double>::quiet_NaN();
    }
    return pixels / extent;
}

} // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    growImageToView();
}

void PlotView::clear()
{
    m_image.fill(kBackground);
    update();
}

void PlotView::setScale(double left, double top, double right, double bottom)
{
    widenWhenFlat(left, right);
    widenWhenFlat(top, bottom);
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    updateScale();
}

QImage PlotView::visibleImage() const
{
    return m_image.copy(0, 0, width(), height());
}

void PlotView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), m_image, area);
}

void PlotView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    growImageToView();
}

void PlotView::growImageToView()
{
    // The image never shrinks, so content outside a narrowed view survives a later widening; the
    // 1×1 floor keeps bits() usable at size zero.
    const QSize wanted = m_image.size().expandedTo(size()).expandedTo(QSize(1, 1));
    if (wanted != m_image.size()) {
        QImage grown(wanted, QImage::Format_RGB32);
        grown.fill(kBackground);
        QPainter painter(&grown);
        painter.drawImage(0, 0, m_image);
        painter.end();
        m_image = std::move(grown);
    }
    // setPoint writes through this pointer, so it is fetched again after every possible
    // reallocation.
    m_bits = m_image.bits();
    m_bytesPerLine = m_image.bytesPerLine();
    updateScale();
}

void PlotView::updateScale()
{
    // The widget size, not the image size, bounds setPoint, so pixels beyond the visible area are
    // never set.
    m_width = width();
    m_height = height();
    m_xScale = pixelsPerUnit(m_width, m_left, m_right);
    m_yScale = pixelsPerUnit(m_height, m_top, m_bottom);
}

} // namespace morvane::vesk
