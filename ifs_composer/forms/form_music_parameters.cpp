#include "ifs_composer/forms/form_music_parameters.h"

#include "framework/number_text.h"
#include "framework/widgets/latin1.h"
#include "framework/widgets/text_fit.h"
#include "ifs_composer/model/class_sound.h"
#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

namespace morvane::vesk {

namespace {

using framework::WidestInt32Text;
using framework::WidestNumberText;

constexpr int kTextBoxWidth = 1812;
constexpr int kTextBoxHeight = 288;

// The box's number, or nothing after reporting the error and giving the
// box the focus.
std::optional<double> numberIn(QLineEdit& box)
{
    const std::optional<double> value = framework::parseDouble(framework::fromQString(box.text()));
    if (!value) {
        reportError(RuntimeError(ErrorNumber::TypeMismatch));
        box.setFocus();
    }
    return value;
}

std::optional<std::int32_t> longIn(QLineEdit& box)
{
    const std::optional<double> value = numberIn(box);
    if (!value) {
        return std::nullopt;
    }
    try {
        return toLong(*value);
    } catch (const RuntimeError& error) {
        reportError(error);
        box.setFocus();
        return std::nullopt;
    }
}

} // namespace

FormMusicParameters::FormMusicParameters(ClassSound& sound, QWidget* parent)
    : ParameterWindow("Music Parameters", parent), m_sound(sound),
      m_durationSeconds(
          addTextBox("TextDurationSeconds", "Total duration in seconds", 120, WidestNumberText)),
      m_timeStepCount(
          addTextBox("TextTimeStepCount", "Number of time steps", 480, WidestInt32Text)),
      m_pitchStepCount(
          addTextBox("TextPitchStepCount", "Number of pitch steps", 840, WidestInt32Text))
{
    setObjectName(QStringLiteral("FormMusicParameters"));
    QPushButton* ok = addButton("CommandOK", "&OK", QRect(2040, 1320, 852, 372));
    ok->setDefault(true);
    QPushButton* cancel = addButton("CommandCancel", "&Cancel", QRect(3000, 1320, 852, 372));
    layOut(QRect(1632, 1632, 3960, 1812));
    connect(ok, &QPushButton::clicked, this, &FormMusicParameters::accept);
    connect(cancel, &QPushButton::clicked, this, &FormMusicParameters::reject);

    m_durationSeconds->setText(framework::toQString(plainNumberText(m_sound.durationSeconds())));
    m_timeStepCount->setText(framework::toQString(plainNumberText(m_sound.timeStepCount())));
    m_pitchStepCount->setText(framework::toQString(plainNumberText(m_sound.pitchStepCount())));
}

// The label takes the space left of its box; each box is wide enough for
// every value it takes.
QLineEdit* FormMusicParameters::addTextBox(const char* objectName, const char* label, int top,
                                           const char* widest)
{
    auto* caption = new QLabel(QString::fromLatin1(label), this);
    placeInTwips(*caption, QRect(120, top, 1900, kTextBoxHeight));
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(objectName));
    framework::reserveTextWidth(*box, widest);
    placeInTwips(*box, QRect(2040, top, kTextBoxWidth, kTextBoxHeight));
    return box;
}

void FormMusicParameters::accept()
{
    const std::optional<double> duration = numberIn(*m_durationSeconds);
    if (!duration) {
        return;
    }
    const std::optional<std::int32_t> timeSteps = longIn(*m_timeStepCount);
    if (!timeSteps) {
        return;
    }
    const std::optional<std::int32_t> pitchSteps = longIn(*m_pitchStepCount);
    if (!pitchSteps) {
        return;
    }
    const std::int32_t failure =
        runReportingErrors([&] { m_sound.setStepCounts(*timeSteps, *pitchSteps); });
    if (failure != 0) {
        m_timeStepCount->setFocus();
        return;
    }
    m_sound.setDurationSeconds(*duration);
    QDialog::accept();
}

} // namespace morvane::vesk
