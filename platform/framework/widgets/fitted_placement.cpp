#include "framework/widgets/fitted_placement.h"

#include "framework/widgets/dialog_units.h"
#include "framework/widgets/text_fit.h"

namespace morvane::framework {

namespace {

// The pixels that the units from `start` on span at `scale`: both edges are
// rounded to whole pixels.
int span(int start, int units, double scale)
{
    return unitsToPixels(start + units, scale) - unitsToPixels(start, scale);
}

// Grows the scale, where the span falls short of `pixels`, to one at which
// it reaches them however the edges round.
void growToSpan(double& scale, int start, int units, int pixels)
{
    if (pixels > 0 && units > 0 && span(start, units, scale) < pixels)
        scale = (pixels + 1.0) / units;
}

} // namespace

void FittedPlacement::place(QWidget& control, const QRect& designRect)
{
    m_placements.push_back({&control, designRect});
}

QSizeF FittedPlacement::apply(QWidget& window, const QSize& windowDesignSize, QSizeF scale) const
{
    // A larger scale can round one control's edges a pixel closer while
    // another control grows, so the check runs until nothing grows.
    for (QSizeF before; before != scale;) {
        before = scale;
        for (const Placement& placement : m_placements) {
            if (placement.control == nullptr)
                continue;
            const QSize needed = sizeForText(*placement.control);
            const QRect& rect = placement.designRect;
            double width = scale.width();
            double height = scale.height();
            growToSpan(width, rect.x(), rect.width(), needed.width());
            growToSpan(height, rect.y(), rect.height(), needed.height());
            scale = QSizeF(width, height);
        }
    }
    for (const Placement& placement : m_placements) {
        if (placement.control == nullptr)
            continue;
        const QRect& rect = placement.designRect;
        placement.control->setGeometry(unitsToPixels(rect.x(), scale.width()),
                                       unitsToPixels(rect.y(), scale.height()),
                                       span(rect.x(), rect.width(), scale.width()),
                                       span(rect.y(), rect.height(), scale.height()));
    }
    window.setFixedSize(unitsToPixels(windowDesignSize.width(), scale.width()),
                        unitsToPixels(windowDesignSize.height(), scale.height()));
    return scale;
}

} // namespace morvane::framework
