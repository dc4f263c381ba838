// The Score options dialog: the score's four file names and its equal
// temperament.
#pragma once

#include "framework/widgets/data_exchange.h"
#include "framework/widgets/template_dialog.h"

#include <cstdint>
#include <string>

namespace morvane::palvero {

class CScore;

class CScoreOptionsDialog : public framework::TemplateDialog
{
    Q_OBJECT

public:
    // Takes the score's values; the output names are derived from the
    // score's file name, and kept in the score, when they are empty.
    explicit CScoreOptionsDialog(CScore& score, QWidget* parent = nullptr);

    // Stores all six values and ends with OK, unless a box does not hold a
    // number: then nothing is stored and the dialog stays open.
    void accept() override;

private:
    void buildControls();
    bool exchange(framework::ExchangeDirection direction);
    void selectFile(bool save, const char* filter, std::string& field);

    CScore& m_score;
    std::int32_t m_useEqualTemperament = 0;
    double m_divisionsPerOctave = 0.0;
    std::string m_inputMidiFilename;
    std::string m_inputSoundFilename;
    std::string m_outputMidiFilename;
    std::string m_outputSoundFilename;
};

} // namespace morvane::palvero
