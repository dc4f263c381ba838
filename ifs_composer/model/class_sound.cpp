/*
 * Holds the sound grid as floats, pitch step by pitch step, each run covering time steps 1 to
 * timeStepCount. It resizes the grid without losing cells where the layout allows, and renders it
 * to sound. A render first checks Csound's limits, then normalises the column sums, claims the
 * render, writes the analysis data, orchestra and score, and starts Csound. Play and render return
 * a task number, or 0 when nothing was started; their file and start work runs inside
 * runReportingErrors.
 */
#include "ifs_composer/model/class_sound.h"

#include "framework/csound_render.h"
#include "framework/file_save.h"
#include "framework/memory_budget.h"
#include "framework/path_names.h"
#include "framework/process_start.h"
#include "framework/ui_services.h"
#include "ifs_composer/model/additive_limits.h"
#include "ifs_composer/model/additive_synthesis.h"
#include "ifs_composer/model/application_title.h"
#include "ifs_composer/model/runtime_error.h"

#include <algorithm>
#include <cfloat>
#include <string>

namespace morvane::vesk {

namespace {

constexpr double kNormalisedColumnSum = 32767.0;

std::int32_t requireStarted(std::int32_t startResult)
{
    // Start results up to and including 32 count as failures and become a RuntimeError.
    constexpr std::int32_t kLastFailure = 32;
    if (startResult <= kLastFailure) {
        throw runtimeErrorFromStart(startResult);
    }
    return startResult;
}

} // namespace

std::string derivedFilename(const std::string& path, const char* extension)
{
    // An empty path yields an empty name rather than a name derived from it.
    return path.empty() ? std::string() : framework::replaceExtensionAfterFirstDot(path, extension);
}

ClassSound::ClassSound()
{
    classInitialize();
}

void ClassSound::classInitialize()
{
    m_durationSeconds = kDefaultDurationSeconds;
    m_cells.assign(std::size_t{kDefaultTimeStepCount} * kDefaultPitchStepCount, 0.0f);
    m_timeStepCount = kDefaultTimeStepCount;
    m_pitchStepCount = kDefaultPitchStepCount;
}

void ClassSound::setTimeStepCount(std::int32_t count)
{
    setStepCounts(count, m_pitchStepCount);
}

void ClassSound::setPitchStepCount(std::int32_t count)
{
    setStepCounts(m_timeStepCount, count);
}

void ClassSound::setStepCounts(std::int32_t timeStepCount, std::int32_t pitchStepCount)
{
    // Equal counts return early, so the cells are kept and no allocation is made.
    if (timeStepCount == m_timeStepCount && pitchStepCount == m_pitchStepCount) {
        return;
    }
    const std::string grid = "A grid of " + std::to_string(timeStepCount) + " time steps by " +
                             std::to_string(pitchStepCount) + " pitch steps";
    // This check comes before any allocation, so invalid counts leave the grid as it was.
    if (timeStepCount < 1 || pitchStepCount < 1) {
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange)
            .withDetail(grid + " has no cells: each count must be at least 1.");
    }
    // The product is taken in 64 bits; for example, 50000 × 50000 = 2.5e9 would overflow a 32-bit
    // int.
    const auto cellCount =
        static_cast<std::uint64_t>(timeStepCount) * static_cast<std::uint64_t>(pitchStepCount);
    if (cellCount > kMaximumCellCount) {
        throw RuntimeError(ErrorNumber::OutOfMemory)
            .withDetail(grid + " has more than the " + std::to_string(kMaximumCellCount) +
                        " cells that a grid may hold.");
    }
    try {
        // The memory check runs before the vector is built, so a failure leaves the old grid in
        // place.
        framework::reserveMemoryFor(cellCount, sizeof(float));
    } catch (const std::bad_alloc&) {
        throw RuntimeError(ErrorNumber::OutOfMemory)
            .withDetail(grid + " does not fit the free memory.");
    }

    std::vector<float> cells(static_cast<std::size_t>(cellCount), 0.0f);
    // Cells are kept only when the time count is unchanged; for example, going from 100×10 to
    // 100×5 keeps the first 500 cells, which are pitch steps 1 to 5.
    if (timeStepCount == m_timeStepCount) {
        // Pitch step by pitch step, the kept steps are one block at the start.
        const std::size_t kept = std::min(cells.size(), m_cells.size());
        std::copy_n(m_cells.begin(), kept, cells.begin());
    }
    // The members change only after the new grid is complete, so any throw above leaves the object
    // unchanged.
    m_cells = std::move(cells);
    m_timeStepCount = timeStepCount;
    m_pitchStepCount = pitchStepCount;
}

double ClassSound::amplitude(std::int32_t timeStep, std::int32_t pitchStep) const
{
    // A position outside the grid reads as 0 and does not throw.
    return contains(timeStep, pitchStep) ? m_cells[cellIndex(timeStep, pitchStep)] : 0.0;
}

void ClassSound::setAmplitude(std::int32_t timeStep, std::int32_t pitchStep, double value)
{
    if (!contains(timeStep, pitchStep)) {
        return;
    }
    // A magnitude beyond float range raises Overflow instead of being stored as infinity.
    if (std::fabs(value) > FLT_MAX) {
        throw RuntimeError(ErrorNumber::Overflow);
    }
    m_cells[cellIndex(timeStep, pitchStep)] = static_cast<float>(value);
}

void ClassSound::clear()
{
    std::fill(m_cells.begin(), m_cells.end(), 0.0f);
}

void ClassSound::amplitudeNormalize()
{
    // The sums of all time steps, gathered pitch step by pitch step; each
    // sum adds its cells from the lowest pitch step up.
    std::vector<double> sums(static_cast<std::size_t>(m_timeStepCount), 0.0);
    for (std::int32_t p = 1; p <= m_pitchStepCount; ++p) {
        // Each pitch step's time steps are contiguous, so the row can be walked by pointer.
        const float* row = &m_cells[cellIndex(1, p)];
        for (std::size_t t = 0; t < sums.size(); ++t) {
            sums[t] += row[t];
        }
    }
    double largest = 0.0;
    for (const double sum : sums) {
        largest = std::max(largest, sum);
    }
    // Because largest starts at 0, a grid whose column sums are all zero or negative stays
    // unchanged.
    if (largest == 0.0) {
        return;
    }
    // For example, column sums of 100 and 200 give a factor of 163.835, which makes them 16383.5
    // and 32767.
    const double factor = kNormalisedColumnSum / largest;
    for (float& cell : m_cells) {
        cell = static_cast<float>(cell * factor);
    }
}

std::int32_t ClassSound::soundfilePlay()
{
    std::int32_t task = 0;
    runReportingErrors([&] {
        if (m_filename.empty()) {
            throw RuntimeError(ErrorNumber::BadFileNameOrNumber)
                .withDetail("The sound file is named after the model's file, and the model has "
                            "not been saved and rendered yet.");
        }
        // A file that no player opened has been named to the user already.
        const std::int32_t started =
            framework::uiServices().shellExecute("open", soundFilename(), kApplicationTitle);
        // A failed start returns 0, so callers never receive a failure code as a task number.
        task = framework::startSucceeded(started) ? started : 0;
    });
    return task;
}

std::int32_t ClassSound::soundfileRender()
{
    // A render that Csound cannot play is refused before the grid changes.
    if (refusesRender()) {
        return 0;
    }
    // Normalisation changes the grid itself, so after a render the grid stays normalised.
    amplitudeNormalize();
    std::int32_t task = 0;
    runReportingErrors([&] {
        const framework::WaitCursor waitCursor;
        task = writeFilesAndStartCsound();
    });
    return task;
}

bool ClassSound::refusesRender() const
{
    const std::optional<std::string> refusal =
        additiveRenderRefusal(m_timeStepCount, m_pitchStepCount, m_durationSeconds);
    if (refusal) {
        framework::uiServices().messageBox(*refusal, kApplicationTitle,
                                           framework::MessageBoxButtons::Ok,
                                           framework::MessageBoxIcon::Exclamation);
    }
    return refusal.has_value();
}

std::int32_t ClassSound::writeFilesAndStartCsound()
{
    if (m_filename.empty()) {
        throw RuntimeError(ErrorNumber::BadFileNameOrNumber)
            .withDetail("The sound files are named after the model's file, and the model has "
                        "not been saved yet.");
    }
    // This throws before the render is claimed or any file is written.
    requireRenderableTimeStepCount(m_timeStepCount);
    const framework::CsoundRender render{.arguments = {"CSound", "-WHRo",
                                                       framework::fileArgument(soundFilename()),
                                                       framework::fileArgument(orchestraFilename()),
                                                       framework::fileArgument(scoreFilename())},
                                         .scoreFile = scoreFilename(),
                                         .soundFile = soundFilename(),
                                         .messageCaption = std::string(kApplicationTitle),
                                         .fixedLoudness = true};
    // A render still running on the sound file reads these files: a refused
    // render leaves them alone.
    framework::RenderClaim claim = framework::claimRender(render);
    // A refused claim returns 0 with no file touched.
    if (claim.refused()) {
        return 0;
    }
    // All three files are written before the start, so Csound finds each one when it begins.
    writeAnalysisData();
    framework::saveWholeFile(orchestraFilename(),
                             additiveOrchestraText(m_timeStepCount, hetroFilename()));
    framework::saveWholeFile(scoreFilename(), additiveScoreText(m_durationSeconds));
    const framework::CsoundRenderStart start =
        framework::startCsoundRender(render, std::move(claim));
    // A refused render has told the user why; there is nothing more to report.
    return start.reported ? 0 : requireStarted(start.result);
}

void ClassSound::writeAnalysisData() const
{
    // The file is committed only as the last step, after every partial has been written and events
    // have been pumped.
    framework::FileSave data(hetroFilename());
    framework::File& file = data.file();
    const std::vector<std::int16_t> frequencies = partialFrequencies(m_pitchStepCount);
    const std::vector<double> factors =
        partialAmplitudeFactors(frequencies, m_cells, m_timeStepCount);
    std::vector<std::int16_t> words;
    for (std::int32_t p = 1; p <= m_pitchStepCount; ++p) {
        const auto partial = static_cast<std::size_t>(p - 1);
        const std::span<const float> amplitudes(&m_cells[cellIndex(1, p)],
                                                static_cast<std::size_t>(m_timeStepCount));
        // The word buffer is reused and cleared for each partial, so only one partial's words are
        // held at a time.
        words.clear();
        appendPartial(words, amplitudes, factors[partial], frequencies[partial]);
        const std::string bytes = littleEndianBytes(words);
        file.write(bytes.data(), bytes.size());
    }
    // The event pump is optional and runs once, after all partials are written.
    if (m_pumpEvents) {
        m_pumpEvents();
    }
    data.commit();
}

} // namespace morvane::vesk
