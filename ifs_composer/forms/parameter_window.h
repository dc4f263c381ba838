// What the three parameter windows share: a fixed frame without minimise
// and maximise boxes, no task bar entry, and controls placed in twips that
// are laid out together, widened where a caption would not fit.
#pragma once

#include "framework/widgets/fitted_placement.h"

#include <QDialog>
#include <QRect>

class QPushButton;

namespace morvane::vesk {

class ParameterWindow : public QDialog
{
    Q_OBJECT

public:
    // Gives the window its frame and caption; it is deleted when closed.
    ParameterWindow(const char* caption, QWidget* parent);

protected:
    // A child widget placed and sized in twips.
    void placeInTwips(QWidget& widget, const QRect& twipsGeometry);
    // A button with its caption (an '&' marks the access key), placed in twips.
    QPushButton* addButton(const char* objectName, const char* caption, const QRect& twipsGeometry);
    // Lays the placed widgets out and gives the window its place and fixed
    // size, all in the font's scale or as much wider as the captions need.
    void layOut(const QRect& twipsGeometry);

private:
    framework::FittedPlacement m_placement;
};

} // namespace morvane::vesk
