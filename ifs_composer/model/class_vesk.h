// The IFS composer's model: an iterated function system whose next map is
// drawn by the Markov weights from the current one, the bounding box of its
// attractor, and the iteration step that counts the visits of the moving
// point in the time-by-pitch grid of its Sound.
#pragma once

#include "ifs_composer/model/class_sound.h"
#include "ifs_composer/model/ifs_operators.h"
#include "ifs_composer/model/uniform_random.h"

#include <cstdint>
#include <functional>
#include <string>

namespace morvane::vesk {

class ClassVesk
{
public:
    using SeedSource = std::function<std::uint64_t()>;

    static constexpr double kDefaultIterationDuration = 1.0 / 24.0;
    static constexpr std::int32_t kSizeFindingSteps = 100000;

    // seedSource gives the seed of each PreIterate: the clock, unless a
    // test wants repeatable runs.
    explicit ClassVesk(SeedSource seedSource = clockSeed);

    ClassSound& sound() { return m_sound; }
    const ClassSound& sound() const { return m_sound; }

    // A Date (days); only stored in and loaded from the parameter file.
    double iterationDuration() const { return m_iterationDuration; }
    void setIterationDuration(double days) { m_iterationDuration = days; }
    // Only stored in and loaded from the parameter file.
    std::int16_t iterationControl() const { return m_iterationControl; }
    void setIterationControl(std::int16_t value) { m_iterationControl = value; }

    // One step: draws the next map, moves (x, y) by it and counts the visit
    // of the point's cell; a gives the cell's count before this visit (0
    // for a point outside the grid). Returns 0.
    std::int32_t iterate(double& x, double& y, std::int32_t& a);
    // Empties the grid, normalises the weights, reseeds the generator and
    // finds the bounding box of 100000 steps from (0, 0) with map 1. Returns
    // 0, or the error number after a failure it reports (a system whose
    // points run off to infinity overflows).
    std::int32_t preIterate();

    // The parameter files and the import; each returns 0, or the error
    // number after a failure it reports. A failure leaves the file name as
    // it was.
    std::int32_t fileOpen(const std::string& newFilename);
    std::int32_t fileImport(const std::string& newFilename);
    std::int32_t fileSave();
    std::int32_t fileSaveAs(const std::string& newFilename);

    // Coefficient `column` (1..6: a, b, c, d, e, f) of map `row`; 0 outside.
    double hutchinson(std::int32_t column, std::int32_t row) const;
    // Ignored for a column outside 1..6 or a row below 1; a row past the last
    // map first makes it the number of maps. Fails as IfsOperators::resize
    // does for a count that cannot be held.
    void setHutchinson(std::int32_t column, std::int32_t row, double value);
    std::int32_t hutchinsonCount() const { return m_operators.mapCount(); }
    // Coefficients stay as far as they reach and every weight becomes 0,
    // also for the count there already is. A count below 1 is ignored; one
    // that cannot be held fails as IfsOperators::resize does and changes
    // nothing.
    void setHutchinsonCount(std::int32_t count);

    // The weight of going from map `column` to map `row`; 0 outside, and a
    // write outside is ignored.
    double markov(std::int32_t column, std::int32_t row) const;
    void setMarkov(std::int32_t column, std::int32_t row, double value);
    // Scales each row to sum to 1; a row summing to 0 stays. Returns 0.
    std::int32_t markovNormalize();

    // Two maps of zeros, zero weights, and the iteration duration of one
    // hour; the file name, the sound, the box and the current map stay.
    void classInitialize();

    // The bounding box the last PreIterate found; 0 before the first.
    double xMinimum() const { return m_xMinimum; }
    double xMaximum() const { return m_xMaximum; }
    double xRange() const { return m_xRange; }
    double yMinimum() const { return m_yMinimum; }
    double yMaximum() const { return m_yMaximum; }
    double yRange() const { return m_yRange; }

    std::string soundFilename() const { return derivedFilename(m_filename, "wav"); }
    std::string hetroFilename() const { return derivedFilename(m_filename, "ads"); }
    std::string orchestraFilename() const { return derivedFilename(m_filename, "orc"); }
    std::string scoreFilename() const { return derivedFilename(m_filename, "sco"); }

    const std::string& filename() const { return m_filename; }
    // Also sets the sound's file name.
    void setFilename(std::string filename);

    // The map used by the last step.
    std::int32_t currentMap() const { return m_currentMap; }

    // Shows a text in the main window's "Status" panel, for PreIterate.
    void setStatusDisplay(std::function<void(const std::string&)> display)
    {
        m_statusDisplay = std::move(display);
    }

private:
    // Writes the parameter file at path; 0, or the error number after a
    // failure it reports.
    std::int32_t saveTo(const std::string& path) const;
    void findBounds();
    void nextTransformation()
    {
        m_currentMap = drawNextMap(m_operators, m_currentMap, m_random.next());
    }

    ClassSound m_sound;
    IfsOperators m_operators;
    double m_iterationDuration = kDefaultIterationDuration;
    std::int16_t m_iterationControl = 0;
    double m_xMinimum = 0.0;
    double m_xMaximum = 0.0;
    double m_xRange = 0.0;
    double m_yMinimum = 0.0;
    double m_yMaximum = 0.0;
    double m_yRange = 0.0;
    std::int32_t m_currentMap = 1;
    std::string m_filename;
    SeedSource m_seedSource;
    UniformRandom m_random;
    std::function<void(const std::string&)> m_statusDisplay;
};

} // namespace morvane::vesk
