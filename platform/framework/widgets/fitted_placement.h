// Places a window's controls at rectangles given in a design unit (dialog
// units, twips) and converts them to pixels all at once. Where the font's
// own scale leaves a control too small for its text, the scale grows in
// that direction until every text fits: the controls and the window widen
// (or heighten) alike, so the arrangement stays as designed and no text is
// cut.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QWidget>
#include <vector>

namespace morvane::framework {

class FittedPlacement
{
public:
    void place(QWidget& control, const QRect& designRect);

    // Sets the geometry of every placed control and fixes the window's size
    // to windowDesignSize, at `scale` pixels per unit or as much more as the
    // texts need. Returns the scale used.
    QSizeF apply(QWidget& window, const QSize& windowDesignSize, QSizeF scale) const;

private:
    struct Placement
    {
        QPointer<QWidget> control;
        QRect designRect;
    };

    std::vector<Placement> m_placements;
};

} // namespace morvane::framework
