// The model's file members: the parameter file and the Fractint import.
#include "framework/file.h"
#include "ifs_composer/model/class_vesk.h"
#include "ifs_composer/model/fractint_import.h"
#include "ifs_composer/model/parameter_file.h"
#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/text_file.h"

namespace morvane::vesk {

std::int32_t ClassVesk::fileSave()
{
    return runReportingErrors([this] {
        if (m_filename.empty()) {
            throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
        }
        const ParameterSet parameters{.operators = m_operators,
                                      .timeStepCount = m_sound.timeStepCount(),
                                      .pitchStepCount = m_sound.pitchStepCount(),
                                      .durationSeconds = m_sound.durationSeconds(),
                                      .iterationDuration = m_iterationDuration,
                                      .iterationControl = m_iterationControl};
        framework::writeWholeFileAtomically(m_filename, parameterFileText(parameters));
    });
}

std::int32_t ClassVesk::fileSaveAs(const std::string& newFilename)
{
    setFilename(newFilename);
    return fileSave();
}

std::int32_t ClassVesk::fileOpen(const std::string& newFilename)
{
    // The name is kept even when the file cannot be read, so that a Save
    // that follows creates the file that was missing.
    setFilename(newFilename);
    return runReportingErrors([this] {
        ParameterSet parameters = parseParameterFile(readFileText(m_filename));
        // The only step that can still fail comes first, so that a failure
        // leaves the whole model as it was.
        m_sound.setStepCounts(parameters.timeStepCount, parameters.pitchStepCount);
        m_operators = std::move(parameters.operators);
        m_sound.setDurationSeconds(parameters.durationSeconds);
        m_iterationDuration = parameters.iterationDuration;
        m_iterationControl = parameters.iterationControl;
    });
}

std::int32_t ClassVesk::fileImport(const std::string& newFilename)
{
    return runReportingErrors([&] {
        m_operators = parseFractintSystem(readFileText(newFilename));
        m_iterationDuration = kDefaultIterationDuration;
    });
}

} // namespace morvane::vesk
