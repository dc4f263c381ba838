// The main window's drawing: a persistent image that survives covering and
// can be printed, with a user coordinate system in which points are set.
#pragma once

#include <QImage>
#include <QWidget>

namespace morvane::vesk {

class PlotView : public QWidget
{
    Q_OBJECT

public:
    explicit PlotView(QWidget* parent = nullptr);

    // Fills the image with the background colour, black.
    void clear();

    // The user coordinates of the view's edges; y may grow upward (top
    // above bottom). An edge pair without extent is widened by a half unit
    // either way, so that its points land in the middle; coordinates that
    // are not finite draw nothing.
    void setScale(double left, double top, double right, double bottom);

    // Sets the pixel under the point; points outside the view, or not
    // finite, are not drawn.
    void setPoint(double x, double y, QRgb colour)
    {
        const double column = (x - m_left) * m_xScale;
        const double row = (y - m_top) * m_yScale;
        if (!(column >= 0.0 && column < m_width && row >= 0.0 && row < m_height)) {
            return;
        }
        auto* line = reinterpret_cast<QRgb*>(m_bits + static_cast<qsizetype>(row) * m_bytesPerLine);
        line[static_cast<int>(column)] = colour;
    }

    // The part of the image the view shows.
    QImage visibleImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void growImageToView();
    void updateScale();

    QImage m_image;
    uchar* m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
    double m_left = 0.0;
    double m_top = 0.0;
    double m_right = 1.0;
    double m_bottom = 1.0;
    double m_xScale = 0.0;
    double m_yScale = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
};

} // namespace morvane::vesk
