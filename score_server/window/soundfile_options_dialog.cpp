/*
 * Builds the Soundfile options dialog over a score and writes the user's choices back into the
 * score's data. The constructor lays out the controls, copies the score's values into member
 * strings and flags, then pushes those members into the controls. That order matters, because
 * fillControls finds controls by id. accept reads the controls back into the members and converts
 * each one for the score. A ticked flag becomes its letter, a format box keeps its first character
 * and a number box keeps its leading integer. FlagBoxes gives every flag loop one shared order,
 * and m_flags[i] always belongs to FlagBoxes[i].
 */
#include "window/soundfile_options_dialog.h"

#include "application_title.h"
#include "framework/number_text.h"
#include "framework/ui_services.h"
#include "framework/widgets/data_exchange.h"
#include "framework/widgets/modal_runner.h"
#include "score.h"
#include "window/dialog_commands.h"
#include "window/dialog_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace morvane::palvero {

namespace {

using framework::DataExchange;
using framework::ExchangeDirection;

// Ids of the buttons and of the boxes that are not flags; each flag check box takes its id from
// FlagBoxes.
constexpr int OkId = 1;
constexpr int CancelId = 2;
constexpr int HelpId = 3;
constexpr int SoundfileFormatId = 1018;
constexpr int SampleRateId = 1019;
constexpr int SampleFormatId = 1020;
constexpr int ControlRatioId = 1026;
constexpr int ChannelsId = 1027;
constexpr int OtherOptionsId = 1039;

// One flag check box: its control id, the letter stored in the score when it is ticked, its
// caption, its row in the Csound options group, and the ScoreData string that holds the letter.
struct FlagBox
{
    int id;
    const char* letter;
    const char* text;
    int row;
    std::string ScoreData::*field;
};

// In the order the flags are exchanged: g, H, N, v, R.
constexpr std::array<FlagBox, 5> FlagBoxes{{
    {1021, "g", "Character graphics", 0, &ScoreData::flagG},
    {1022, "H", "Heartbeat indicator", 1, &ScoreData::flagH},
    {1025, "N", "Beep when finished", 4, &ScoreData::flagN},
    {1023, "v", "Verbose compilation", 3, &ScoreData::flagV},
    {1024, "R", "Rewrite soundfile header", 2, &ScoreData::flagR},
}};

// The box text shown for a stored format letter; another letter keeps the default.
struct FormatText
{
    char letter;
    const char* text;
};

// Each stored letter is compared only with the first character of the score's string.
constexpr FormatText SoundfileFormats[] = {
    {'A', "A  Unix/Macintosh AIFF"},
    {'W', "W  Windows WAV"},
    {'h', "h  No header"},
};
constexpr FormatText SampleFormats[] = {
    {'c', "c  8 bit signed"},
    {'f', "f  floating-point"},
    {'l', "l  32 bit signed"},
    {'s', "s  16 bit signed"},
};

// Leaves text unchanged when the stored string is empty or its first character matches no entry,
// so the member keeps its default. For example, a stored "W" gives "W  Windows WAV", while a
// stored "x" keeps whatever text held before.
template <std::size_t N>
void textForLetter(const FormatText (&formats)[N], const std::string& stored, std::string& text)
{
    if (stored.empty())
        return;
    for (const FormatText& format : formats)
        if (format.letter == stored.front())
            text = format.text;
}

// Leading blanks, an optional sign and the digits up to the first other
// character; 0 when there are none. Held inside the 32-bit range.
std::int32_t leadingInteger(const std::string& text)
{
    // Clamping keeps a parsed value that is too large inside the int32 range: "5000000000" stores
    // 2147483647, and a large negative value stores the int32 minimum.
    const long long value = framework::parseLeadingInteger(text);
    return static_cast<std::int32_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// An empty box gives an empty string, because substr(0, 1) on an empty string returns an empty
// string, so the score then stores no format letter.
std::string firstCharacter(const std::string& text)
{
    return text.substr(0, 1);
}

} // namespace

// The order matters: the controls must exist before fillControls looks them up, and the members
// must hold the score's values before they are pushed into the controls.
CSoundfileOptionsDialog::CSoundfileOptionsDialog(CScore& score, QWidget* parent)
    : TemplateDialog("Soundfile options", 252, 207, parent), m_score(score)
{
    buildControls();
    takeScoreValues();
    fillControls();
}

// Five titled combo boxes are stacked in the left column. Each flag's check box is placed by its
// row and not by its position in FlagBoxes, so the screen order is g, H, R, v, N. Only the sample
// format box is not editable, so it can show only its listed entries.
void CSoundfileOptionsDialog::buildControls()
{
    ControlLayout layout(*this);
    const struct
    {
        const char* title;
        int id;
        bool editable;
        QStringList entries;
    } boxes[] = {
        {"Sampling rate (sr in Hz)",
         SampleRateId,
         true,
         {"11025", "22050", "32000", "44100", "48000", "56000", "96000"}},
        {"Control ratio (ksmps)", ControlRatioId, true, {"1", "2", "5", "10", "25", "50", "100"}},
        {"Soundfile format",
         SoundfileFormatId,
         true,
         {"A Unix/Macintosh AIFF", "W Windows WAV", "h No header"}},
        {"Sample format",
         SampleFormatId,
         false,
         {"c  8 bit signed", "s  16 bit signed", "l  32 bit signed", "f  floating-point"}},
        {"Soundfile channels (nchnls)",
         ChannelsId,
         true,
         {"1  Monophonic", "2  Sterephonic", "4  Quadraphonic"}},
    };
    // Group tops run 7, 42, 77, 112 and 147, so the last group ends at 179, above the buttons at
    // 186.
    int top = 7;
    for (const auto& box : boxes) {
        layout.group(box.title, 7, top, 116, 32);
        layout.comboBox(box.id, box.editable, 13, top + 13, 104, 14)->addItems(box.entries);
        top += 35;
    }

    layout.group("Csound options", 129, 7, 116, 82);
    for (const FlagBox& flag : FlagBoxes)
        layout.checkBox(flag.id, flag.text, 135, 19 + 13 * flag.row, 106, 12);
    layout.group("Other options", 129, 93, 116, 86);
    // The other options go onto Csound's command line, which has no line breaks.
    returnPressesDefaultButton(*layout.textEdit(OtherOptionsId, 135, 105, 104, 70));

    auto* ok = layout.button(OkId, "OK", 7, 186, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CSoundfileOptionsDialog::accept);
    auto* cancel = layout.button(CancelId, "Cancel", 63, 186, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &CSoundfileOptionsDialog::reject);
    auto* help = layout.button(HelpId, "Csound &help", 185, 186, 60, 14);
    connect(help, &QPushButton::clicked, this, [] { showCsoundHelp(); });
    layOutControls();
}

// A flag is ticked only when its stored string equals its letter exactly; "" or any other text
// leaves it unticked. The numbers become text, and the format texts change only for a known
// letter.
void CSoundfileOptionsDialog::takeScoreValues()
{
    const ScoreData& data = m_score.data();
    textForLetter(SoundfileFormats, data.soundfileFormat, m_soundfileFormat);
    textForLetter(SampleFormats, data.sampleFormat, m_sampleFormat);
    m_sampleRate = framework::formatInteger(data.sr);
    m_channels = framework::formatInteger(data.nchnls);
    m_controlRatio = framework::formatInteger(data.ksmps);
    for (std::size_t i = 0; i < FlagBoxes.size(); ++i)
        m_flags[i] = data.*FlagBoxes[i].field == FlagBoxes[i].letter;
    m_otherOptions = data.otherOptions;
}

// The combo boxes take their text through setComboText, so an editable box can show a value that
// is not among its entries.
void CSoundfileOptionsDialog::fillControls()
{
    for (std::size_t i = 0; i < FlagBoxes.size(); ++i)
        findControl<QCheckBox>(*this, FlagBoxes[i].id)->setChecked(m_flags[i]);
    DataExchange(*this, ExchangeDirection::ToControls, ApplicationTitle)
        .text(OtherOptionsId, m_otherOptions);
    setComboText(*findControl<QComboBox>(*this, ControlRatioId), m_controlRatio);
    setComboText(*findControl<QComboBox>(*this, SampleFormatId), m_sampleFormat);
    setComboText(*findControl<QComboBox>(*this, SampleRateId), m_sampleRate);
    setComboText(*findControl<QComboBox>(*this, ChannelsId), m_channels);
    setComboText(*findControl<QComboBox>(*this, SoundfileFormatId), m_soundfileFormat);
}

// Reads every control back into the members in the same arrangement as fillControls. The score
// itself is not touched here.
void CSoundfileOptionsDialog::takeControls()
{
    for (std::size_t i = 0; i < FlagBoxes.size(); ++i)
        m_flags[i] = findControl<QCheckBox>(*this, FlagBoxes[i].id)->isChecked();
    DataExchange(*this, ExchangeDirection::FromControls, ApplicationTitle)
        .text(OtherOptionsId, m_otherOptions);
    m_controlRatio = comboText(*findControl<QComboBox>(*this, ControlRatioId));
    m_sampleFormat = comboText(*findControl<QComboBox>(*this, SampleFormatId));
    m_sampleRate = comboText(*findControl<QComboBox>(*this, SampleRateId));
    m_channels = comboText(*findControl<QComboBox>(*this, ChannelsId));
    m_soundfileFormat = comboText(*findControl<QComboBox>(*this, SoundfileFormatId));
}

// Nothing is checked before storing: a sample rate box holding "abc" stores 0, and an empty format
// box stores an empty letter.
void CSoundfileOptionsDialog::accept()
{
    takeControls();
    ScoreData& data = m_score.data();
    for (std::size_t i = 0; i < FlagBoxes.size(); ++i)
        data.*FlagBoxes[i].field = m_flags[i] ? FlagBoxes[i].letter : "";
    data.soundfileFormat = firstCharacter(m_soundfileFormat);
    data.sampleFormat = firstCharacter(m_sampleFormat);
    data.sr = leadingInteger(m_sampleRate);
    data.nchnls = leadingInteger(m_channels);
    data.ksmps = leadingInteger(m_controlRatio);
    data.otherOptions = m_otherOptions;
    done(framework::IdOk);
}

// The result of the modal run is ignored, since the score changes only inside accept.
void openSoundfileOptionsDialog(CScore& score, QWidget& window)
{
    CSoundfileOptionsDialog dialog(score, &window);
    framework::runModal(dialog);
}

} // namespace morvane::palvero
