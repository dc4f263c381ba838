// The window that edits the music parameters of the model's sound: the
// total duration and the numbers of time and pitch steps of the grid.
#pragma once

#include "ifs_composer/forms/parameter_window.h"

class QLineEdit;

namespace morvane::vesk {

class ClassSound;

class FormMusicParameters : public ParameterWindow
{
    Q_OBJECT

public:
    FormMusicParameters(ClassSound& sound, QWidget* parent);

    // Takes the three boxes into the sound and closes the window; a box
    // that does not hold a fitting number is reported, gets the focus, and
    // nothing changes.
    void accept() override;

private:
    QLineEdit* addTextBox(const char* objectName, const char* label, int top, const char* widest);

    ClassSound& m_sound;
    QLineEdit* m_durationSeconds;
    QLineEdit* m_timeStepCount;
    QLineEdit* m_pitchStepCount;
};

} // namespace morvane::vesk
