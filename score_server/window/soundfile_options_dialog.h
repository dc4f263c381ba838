// The Soundfile options dialog: the options Csound renders the score with.
#pragma once

#include "framework/widgets/template_dialog.h"

#include <array>
#include <string>

namespace morvane::palvero {

class CScore;

class CSoundfileOptionsDialog : public framework::TemplateDialog
{
    Q_OBJECT

public:
    explicit CSoundfileOptionsDialog(CScore& score, QWidget* parent = nullptr);

    // Stores every option into the score and ends with OK. Every text is
    // accepted: a number box whose text does not begin with a number stores 0.
    void accept() override;

private:
    void buildControls();
    void takeScoreValues();
    void fillControls();
    void takeControls();

    CScore& m_score;
    // Ticked states of the flags g, H, N, v and R.
    std::array<bool, 5> m_flags{};
    std::string m_otherOptions;
    std::string m_controlRatio = "10";
    std::string m_sampleFormat = "s  16 bit signed";
    std::string m_sampleRate;
    std::string m_channels;
    std::string m_soundfileFormat = "W  Windows WAV";
};

} // namespace morvane::palvero
