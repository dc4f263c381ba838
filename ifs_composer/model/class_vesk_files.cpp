// The model's file members: the parameter file and the Fractint import.
#include "framework/file_read.h"
#include "framework/file_save.h"
#include "ifs_composer/model/class_vesk.h"
#include "ifs_composer/model/fractint_import.h"
#include "ifs_composer/model/parameter_file.h"
#include "ifs_composer/model/runtime_error.h"

namespace morvane::vesk {

namespace {

// A parameter file is read a line at a time, no further than its last value.
// From a pipe or a device it may hold what Vesk writes for the most maps,
// 4096 of them, at most 26 bytes a line: some 440 MB. No line of one comes
// near the line limit, a number with blanks around it.
constexpr std::uint64_t kParameterFileStreamLimit = 512 * framework::kMebibyte;
constexpr std::uint64_t kParameterLineLimit = 4096;
// The most that an IFS file may hold: thousands of systems. A larger file is
// refused before it is read.
constexpr std::uint64_t kIfsFileLimit = framework::kMebibyte;

} // namespace

std::int32_t ClassVesk::fileSave()
{
    return saveTo(m_filename);
}

// The model takes the new name only once it has been saved under it, so
// that a Save that follows a failed Save as goes where the last one went.
std::int32_t ClassVesk::fileSaveAs(const std::string& newFilename)
{
    const std::int32_t result = saveTo(newFilename);
    if (result == 0) {
        setFilename(newFilename);
    }
    return result;
}

std::int32_t ClassVesk::saveTo(const std::string& path) const
{
    return runReportingErrors([&] {
        if (path.empty()) {
            throw RuntimeError(ErrorNumber::BadFileNameOrNumber)
                .withDetail("The model has no file name yet: save it under a name first.");
        }
        const ParameterSet parameters{.operators = m_operators,
                                      .timeStepCount = m_sound.timeStepCount(),
                                      .pitchStepCount = m_sound.pitchStepCount(),
                                      .durationSeconds = m_sound.durationSeconds(),
                                      .iterationDuration = m_iterationDuration,
                                      .iterationControl = m_iterationControl};
        framework::saveWholeFile(path, parameterFileText(parameters));
    });
}

std::int32_t ClassVesk::fileOpen(const std::string& newFilename)
{
    // The model and its name change only once the file has been read, so
    // that a Save that follows a failed open never writes over that file.
    return runReportingErrors([&] {
        framework::FileLines lines(newFilename, kParameterFileStreamLimit, kParameterLineLimit);
        ParameterSet parameters =
            addingPlace(newFilename, [&] { return parseParameterFile(lines); });
        // The only step that can still fail comes first, so that a failure
        // leaves the whole model as it was.
        m_sound.setStepCounts(parameters.timeStepCount, parameters.pitchStepCount);
        m_operators = std::move(parameters.operators);
        m_sound.setDurationSeconds(parameters.durationSeconds);
        m_iterationDuration = parameters.iterationDuration;
        m_iterationControl = parameters.iterationControl;
        setFilename(newFilename);
    });
}

std::int32_t ClassVesk::fileImport(const std::string& newFilename)
{
    return runReportingErrors([&] {
        const framework::FileContent contents =
            framework::readWholeFile(newFilename, kIfsFileLimit);
        m_operators =
            addingPlace(newFilename, [&] { return parseFractintSystem(contents.text()); });
        m_iterationDuration = kDefaultIterationDuration;
    });
}

} // namespace morvane::vesk
