// What the three parameter windows share: a fixed frame without minimise
// and maximise boxes, no task bar entry, and controls placed in twips that
// are laid out together, widened where a caption would not fit.
#pragma once

#include "framework/widgets/fitted_placement.h"

#include <QDialog>
#include <QRect>
#include <QSize>

class QPushButton;

namespace morvane::vesk {

class ParameterGrid;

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
    // After layOut: the grid and the window widen with the grid's columns
    // whenever they are fitted, as far as the screen allows (the grid
    // scrolls beyond), and narrow again down to their laid-out widths.
    void followColumnsOf(ParameterGrid& grid);

private:
    void fitToColumns(ParameterGrid& grid);

    framework::FittedPlacement m_placement;
    QSize m_laidOutSize;
    int m_laidOutGridWidth = 0;
};

} // namespace morvane::vesk
