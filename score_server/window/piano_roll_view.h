// The score window's client area: paints the piano roll of its score.
#pragma once

#include "window/piano_roll.h"

#include <QWidget>

namespace morvane::palvero {

class CScore;

class PianoRollView : public QWidget
{
    Q_OBJECT

public:
    PianoRollView(CScore& score, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CScore& m_score;
    PianoRoll m_pianoRoll;
};

} // namespace morvane::palvero
