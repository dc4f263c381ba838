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

    // Takes the three boxes into the sound and closes the window. A box
    // that does not hold a number in its range (a duration above 0 and up
    // to ClassSound::kMaximumDurationSeconds, time steps up to the most
    // that render, pitch steps up to ClassSound::kMaximumPitchStepCount) is
    // reported with its label and its range, gets the focus, and nothing
    // changes.
    void accept() override;

private:
    QLineEdit* addTextBox(const char* objectName, const char* label, int top, const char* widest);

    ClassSound& m_sound;
    QLineEdit* m_durationSeconds;
    QLineEdit* m_timeStepCount;
    QLineEdit* m_pitchStepCount;
};

} // namespace morvane::vesk
