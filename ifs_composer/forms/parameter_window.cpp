/*
 * Gives the parameter dialogs a fixed frame and places their child widgets in twips through one
 * shared placement object, then sizes and positions the window in the scale that placement settled
 * on. A subclass places each control with placeInTwips or addButton, calls layOut once, and only
 * then calls followColumnsOf. That last call records the laid-out window and grid sizes as the
 * base that every later column fit widens from. On each fit, the grid and the window grow by the
 * same amount, held to the screen's free width, and a visible window shifts left if it would pass
 * the right edge.
 */
#include "ifs_composer/forms/parameter_window.h"

#include "framework/widgets/dialog_units.h"
#include "ifs_composer/forms/parameter_grid.h"
#include "ifs_composer/forms/twips.h"

#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace morvane::vesk {

ParameterWindow::ParameterWindow(const char* caption, QWidget* parent) : QDialog(parent)
{
    // CustomizeWindowHint drops the default frame buttons, so only the title and the close button
    // named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(caption));
}

void ParameterWindow::placeInTwips(QWidget& widget, const QRect& twipsGeometry)
{
    m_placement.place(widget, twipsGeometry);
}

QPushButton* ParameterWindow::addButton(const char* objectName, const char* caption,
                                        const QRect& twipsGeometry)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), this);
    button->setObjectName(QString::fromLatin1(objectName));
    // In a QDialog an auto-default button becomes the default once it has focus; turning that off
    // keeps Enter from pressing whichever button was focused last.
    button->setAutoDefault(false);
    placeInTwips(*button, twipsGeometry);
    return button;
}

void ParameterWindow::layOut(const QRect& twipsGeometry)
{
    // The position uses the scale that apply returned, which may be wider than the font's scale
    // where captions needed room.
    const QSizeF scale = m_placement.apply(*this, twipsGeometry.size(), twipScale(font()));
    move(framework::unitsToPixels(twipsGeometry.x(), scale.width()),
         framework::unitsToPixels(twipsGeometry.y(), scale.height()));
}

void ParameterWindow::followColumnsOf(ParameterGrid& grid)
{
    // This snapshot becomes the base for every later fit, so it must be taken after layOut.
    m_laidOutSize = size();
    m_laidOutGridWidth = grid.width();
    connect(&grid, &ParameterGrid::columnsFitted, this, [this, &grid] { fitToColumns(grid); });
}

void ParameterWindow::fitToColumns(ParameterGrid& grid)
{
    // Widening is measured from the laid-out width and is never negative, so a narrower fit
    // returns both widgets to their laid-out widths.
    int widening = std::max(0, grid.widthForColumns() - m_laidOutGridWidth);
    if (const QScreen* shownOn = screen()) {
        const QRect available = shownOn->availableGeometry();
        const int frame = frameGeometry().width() - width();
        widening =
            std::min(widening, std::max(0, available.width() - frame - m_laidOutSize.width()));
        // A window that grows past the screen's right edge moves left.
        const int past = x() + frame + m_laidOutSize.width() + widening - available.right() - 1;
        // For example, with x 1500, frame 16, laid-out width 600, widening 100 and
        // available.right() 1919, past is 296 and the window moves to x 1204.
        if (isVisible() && past > 0) {
            move(std::max(available.left(), x() - past), y());
        }
    }
    grid.resize(m_laidOutGridWidth + widening, grid.height());
    setFixedSize(m_laidOutSize.width() + widening, m_laidOutSize.height());
}

} // namespace morvane::vesk
