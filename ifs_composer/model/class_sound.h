// The IFS composer's time-by-pitch histogram (the amplitude grid) and its
// rendering: the grid is written as additive-synthesis analysis data with
// an orchestra and a score that play it, Csound is started on them, and the
// media player plays the sound file that Csound writes.
#pragma once

#include "ifs_composer/model/runtime_numbers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace morvane::vesk {

// path cut at the first dot of its last path component, followed by "." and
// the extension; empty for an empty path.
std::string derivedFilename(const std::string& path, const char* extension);

class ClassSound
{
public:
    static constexpr double kDefaultDurationSeconds = 240.0;
    static constexpr std::int32_t kDefaultTimeStepCount = 2048;
    static constexpr std::int32_t kDefaultPitchStepCount = 512;
    // Grids of more cells than this (1 GiB of counts) are refused as more
    // than the memory can hold.
    static constexpr std::uint64_t kMaximumCellCount = std::uint64_t{1} << 28;
    // The most pitch steps the Music Parameters take: 4096 steps over the
    // ten octaves from 20 Hz lie some 3 cents apart, closer than the ear
    // tells pitches apart, and the grid of the most time steps that render
    // then holds 6553 by 4096 counts, about 100 MiB.
    static constexpr std::int32_t kMaximumPitchStepCount = 4096;
    // The longest duration the Music Parameters take: a sound file of 16-bit
    // samples at 44100 per second holds at most 4 GiB, some 48695 seconds.
    static constexpr double kMaximumDurationSeconds = 48000.0;

    ClassSound();

    double durationSeconds() const { return m_durationSeconds; }
    void setDurationSeconds(double seconds) { m_durationSeconds = seconds; }

    // The path the four file names are derived from; empty at start.
    const std::string& filename() const { return m_filename; }
    void setFilename(std::string filename) { m_filename = std::move(filename); }

    std::int32_t timeStepCount() const { return m_timeStepCount; }
    std::int32_t pitchStepCount() const { return m_pitchStepCount; }
    // A new time step count empties the grid; a new pitch step count keeps
    // the cells of the pitch steps both counts have. Counts below 1 fail
    // with Subscript out of range, grids that cannot be held with Out of
    // memory; the grid is unchanged then.
    void setTimeStepCount(std::int32_t count);
    void setPitchStepCount(std::int32_t count);
    // Both counts at once, as if the time step count were set first: either
    // both are taken or, after a failure, neither.
    void setStepCounts(std::int32_t timeStepCount, std::int32_t pitchStepCount);

    // The defaults: 240 seconds and an empty grid of 2048 by 512 cells.
    void classInitialize();

    // Starts the media player on the sound file; returns the start's result,
    // or 0 after a failure, which it reports.
    std::int32_t soundfilePlay();

    // Filename cut at the first dot of its last path component, with the
    // extension; empty while Filename is.
    std::string soundFilename() const { return derivedFilename(m_filename, "wav"); }
    std::string hetroFilename() const { return derivedFilename(m_filename, "ads"); }
    std::string orchestraFilename() const { return derivedFilename(m_filename, "orc"); }
    std::string scoreFilename() const { return derivedFilename(m_filename, "sco"); }

    // Scales every cell so that the largest sum of one time step becomes
    // 32767; an empty grid stays as it is.
    void amplitudeNormalize();

    // Cell (time step, pitch step), both 1-based, pitch step 1 the lowest;
    // 0 outside the grid.
    double amplitude(std::int32_t timeStep, std::int32_t pitchStep) const;
    // Stores the value as a 32-bit float; ignored outside the grid. A value
    // beyond the range of a float fails with Overflow.
    void setAmplitude(std::int32_t timeStep, std::int32_t pitchStep, double value);
    // The cells, pitch step by pitch step, each from time step 1 to T.
    std::span<const float> cells() const { return m_cells; }

    void clear();

    // Normalises the grid, writes the analysis data (lowered as a whole
    // where it would play past full scale), the orchestra and the score, and
    // starts Csound on them; returns the start's result, or 0 after a
    // failure, which it reports. Music parameters that Csound cannot play are
    // refused with a message that says what to change, before the grid or
    // any file changes; a sound file that a running render still writes is
    // refused before any file changes.
    std::int32_t soundfileRender();
    // Tells the user, and returns true, when Csound cannot play a render of
    // the current music parameters; a caller checks it before asking for
    // anything a render would need.
    bool refusesRender() const;

    // Called once while a render runs, to let pending window messages run.
    void setEventPump(std::function<void()> pump) { m_pumpEvents = std::move(pump); }

    // Counts a visit of the cell at the rounded subscripts and returns the
    // count it had before; a cell outside the grid (NaN subscripts
    // included) counts nothing and gives 0.
    std::int32_t countVisit(double timeStep, double pitchStep)
    {
        if (!(timeStep >= 1.0 && timeStep <= m_timeStepCount && pitchStep >= 1.0 &&
              pitchStep <= m_pitchStepCount)) {
            return 0;
        }
        float& cell = m_cells[cellIndex(static_cast<std::int32_t>(timeStep),
                                        static_cast<std::int32_t>(pitchStep))];
        const std::int32_t before = countOf(cell);
        cell = static_cast<float>(static_cast<std::int64_t>(before) + 1);
        return before;
    }

private:
    // The count a cell holds, rounded half to even and kept within 32 bits.
    static std::int32_t countOf(float cell)
    {
        constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
        constexpr std::int32_t kSmallest = std::numeric_limits<std::int32_t>::min();
        const double rounded = roundHalfEven(cell);
        if (rounded >= kLargest) {
            return kLargest;
        }
        if (rounded <= kSmallest) {
            return kSmallest;
        }
        return std::isnan(rounded) ? 0 : static_cast<std::int32_t>(rounded);
    }

    std::size_t cellIndex(std::int32_t timeStep, std::int32_t pitchStep) const
    {
        return static_cast<std::size_t>(pitchStep - 1) * static_cast<std::size_t>(m_timeStepCount) +
               static_cast<std::size_t>(timeStep - 1);
    }
    bool contains(std::int32_t timeStep, std::int32_t pitchStep) const
    {
        return timeStep >= 1 && timeStep <= m_timeStepCount && pitchStep >= 1 &&
               pitchStep <= m_pitchStepCount;
    }
    std::int32_t writeFilesAndStartCsound();
    void writeAnalysisData() const;

    double m_durationSeconds = kDefaultDurationSeconds;
    std::string m_filename;
    std::int32_t m_timeStepCount = 0;
    std::int32_t m_pitchStepCount = 0;
    std::vector<float> m_cells;
    std::function<void()> m_pumpEvents;
};

} // namespace morvane::vesk
