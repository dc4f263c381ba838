// What the three parameter windows share: a fixed frame without minimise
// and maximise boxes, no task bar entry, and a place and size in twips.
#pragma once

#include <QDialog>
#include <QRect>

class QPushButton;

namespace morvane::vesk {

// Gives the window its frame, place and size and deletes it when closed.
void setUpParameterWindow(QDialog& window, const char* caption, const QRect& twipsGeometry);

// A child widget placed and sized in twips.
void placeInTwips(QWidget& widget, const QRect& twipsGeometry);

// A button with its caption (an '&' marks the access key), placed in twips.
QPushButton* addButton(QDialog& window, const char* objectName, const char* caption,
                       const QRect& twipsGeometry);

} // namespace morvane::vesk
