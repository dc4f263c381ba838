// The window that edits the music parameters of the model's sound: the
// total duration and the numbers of time and pitch steps of the grid.
#pragma once

#include <QDialog>

class QLineEdit;

namespace morvane::vesk {

class ClassSound;

class FormMusicParameters : public QDialog
{
    Q_OBJECT

public:
    FormMusicParameters(ClassSound& sound, QWidget* parent);

    // Takes the three boxes into the sound and closes the window; a box
    // that does not hold a fitting number is reported, gets the focus, and
    // nothing changes.
    void accept() override;

private:
    ClassSound& m_sound;
    QLineEdit* m_durationSeconds;
    QLineEdit* m_timeStepCount;
    QLineEdit* m_pitchStepCount;
};

} // namespace morvane::vesk
