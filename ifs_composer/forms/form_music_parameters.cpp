/*
 * Builds the Music Parameters dialog: three text boxes, filled from the sound when the window
 * opens, with OK and Cancel. OK checks the boxes in order (duration, time steps, pitch steps)
 * through valueIn and stops at the first bad one, which is reported and given the focus. When all
 * three pass, the step counts go into the sound under runReportingErrors. Only if that succeeds
 * are the duration set and the dialog closed. Cancel leaves the sound as it was.
 */
#include "ifs_composer/forms/form_music_parameters.h"

#include "framework/number_text.h"
#include "framework/widgets/text_fit.h"
#include "framework/widgets/utf8_text.h"
#include "ifs_composer/model/additive_synthesis.h"
#include "ifs_composer/model/class_sound.h"
#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>

namespace morvane::vesk {

namespace {

using framework::WidestInt32Text;
using framework::WidestNumberText;

constexpr int kTextBoxWidth = 1812;
constexpr int kTextBoxHeight = 288;

constexpr const char* kDurationLabel = "Total duration in seconds";
constexpr const char* kTimeStepsLabel = "Number of time steps";
constexpr const char* kPitchStepsLabel = "Number of pitch steps";

// What a box takes: a number above 0 (a duration) or a whole number from 1
// (a count), up to the maximum.
struct Range
{
    bool whole;
    double maximum;

    // Counts include 1 and durations exclude 0. A duration of 0 is refused and 0.5 is taken. A
    // count is rounded first, so 0.4 becomes 0 and is refused.
    bool contains(double value) const
    {
        return whole ? value >= 1.0 && value <= maximum : value > 0.0 && value <= maximum;
    }

    std::string text() const
    {
        return whole ? "a whole number from 1 to " + plainNumberText(maximum)
                     : "a number greater than 0 and at most " + plainNumberText(maximum);
    }
};

const Range kDurationRange{.whole = false, .maximum = ClassSound::kMaximumDurationSeconds};
const Range kTimeStepRange{.whole = true, .maximum = kMaximumTimeStepCount};
const Range kPitchStepRange{.whole = true, .maximum = ClassSound::kMaximumPitchStepCount};

// The box's value, rounded when the range is of whole numbers; nothing
// after telling the user what the box takes and giving it the focus.
std::optional<double> valueIn(QLineEdit& box, const char* label, const Range& range)
{
    const std::string text = framework::fromQString(box.text());
    const std::optional<double> number = framework::parseDouble(text);
    std::optional<double> value;
    if (number) {
        // Rounding happens before the range test, so a count of 0.6 becomes 1 and passes.
        value = range.whole ? roundHalfEven(*number) : *number;
    }
    if (value && range.contains(*value)) {
        return value;
    }
    const std::string requirement = "Enter " + range.text() + ".";
    // Text that parses but falls outside the range is reported as Overflow. Text that does not
    // parse is reported as TypeMismatch. Both messages quote the text and state the range.
    if (number) {
        reportError(RuntimeError(ErrorNumber::Overflow,
                                 std::string(label) + ": " + quotedText(text) + " is out of range.")
                        .withDetail(requirement));
    } else {
        reportError(RuntimeError(ErrorNumber::TypeMismatch)
                        .withDetail(std::string(label) + ": " + quotedText(text) +
                                    " is not a number. " + requirement));
    }
    // The focus moves to the bad box so that the user can correct it while the window stays open.
    box.setFocus();
    return std::nullopt;
}

} // namespace

// The boxes are made in the member initializers at tops of 120, 480 and 840 twips. This order
// follows the order in which the members are declared.
FormMusicParameters::FormMusicParameters(ClassSound& sound, QWidget* parent)
    : ParameterWindow("Music Parameters", parent), m_sound(sound),
      m_durationSeconds(addTextBox("TextDurationSeconds", kDurationLabel, 120, WidestNumberText)),
      m_timeStepCount(addTextBox("TextTimeStepCount", kTimeStepsLabel, 480, WidestInt32Text)),
      m_pitchStepCount(addTextBox("TextPitchStepCount", kPitchStepsLabel, 840, WidestInt32Text))
{
    setObjectName(QStringLiteral("FormMusicParameters"));
    QPushButton* ok = addButton("CommandOK", "&OK", QRect(2040, 1320, 852, 372));
    // As the default button, OK is pressed by Enter, which runs the checks in accept.
    ok->setDefault(true);
    QPushButton* cancel = addButton("CommandCancel", "&Cancel", QRect(3000, 1320, 852, 372));
    layOut(QRect(1632, 1632, 3960, 1812));
    connect(ok, &QPushButton::clicked, this, &FormMusicParameters::accept);
    connect(cancel, &QPushButton::clicked, this, &FormMusicParameters::reject);

    // The boxes start from the sound's current values, so pressing OK with no edits stores the
    // same values again.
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
    // The box is sized so that the widest text of its kind fits without scrolling.
    framework::reserveTextWidth(*box, widest);
    placeInTwips(*box, QRect(2040, top, kTextBoxWidth, kTextBoxHeight));
    return box;
}

void FormMusicParameters::accept()
{
    const std::optional<double> duration =
        valueIn(*m_durationSeconds, kDurationLabel, kDurationRange);
    if (!duration) {
        return;
    }
    const std::optional<double> timeSteps =
        valueIn(*m_timeStepCount, kTimeStepsLabel, kTimeStepRange);
    if (!timeSteps) {
        return;
    }
    const std::optional<double> pitchSteps =
        valueIn(*m_pitchStepCount, kPitchStepsLabel, kPitchStepRange);
    if (!pitchSteps) {
        return;
    }
    // Only the grid's memory can still fail.
    const std::int32_t failure = runReportingErrors([&] {
        // The casts drop no fraction, because valueIn has already rounded both counts.
        m_sound.setStepCounts(static_cast<std::int32_t>(*timeSteps),
                              static_cast<std::int32_t>(*pitchSteps));
    });
    // The failure has already been reported. The duration is not yet set, and the dialog stays
    // open with the focus on the pitch box.
    if (failure != 0) {
        m_pitchStepCount->setFocus();
        return;
    }
    m_sound.setDurationSeconds(*duration);
    // The base class is called directly, because calling accept here would run this override
    // again.
    QDialog::accept();
}

} // namespace morvane::vesk
