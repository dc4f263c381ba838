// Additive-synthesis analysis data (".ads"), the 16-bit track layout that
// Csound's adsyn opcode reads: a stream of signed little-endian words with
// no header, one record per partial:
//   -1, then (time in ms, amplitude 0..32767) pairs, then 32767;
//   -2, then (time in ms, frequency in Hz) pairs, then 32767.
// A bitmap becomes one partial per row, the top row first and highest,
// with one point per column; a pixel's amplitude follows its colour value,
// scaled so that Csound plays the image without clipping.
#pragma once

#include "image_pixels.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::glimvarn {

class AdsEncoder
{
public:
    // The milliseconds from one column to the next while the last column's
    // time fits below the end marker 32767.
    static constexpr double NarrowMillisecondsPerColumn = 10.0;

    // Ten milliseconds per column while the last column's time fits below
    // the end marker 32767; wider images spread their columns over 0 to
    // 32766 ms instead.
    static double millisecondsPerColumn(std::int32_t width);

    // Reads the whole image once to find the loudest column.
    explicit AdsEncoder(const ImagePixels& image);

    double millisecondsPerColumn() const { return m_millisecondsPerColumn; }
    std::int32_t rowsEncoded() const { return m_nextRow; }
    bool finished() const { return m_nextRow == m_image.height(); }

    // Appends the next row's record, 8 * width + 8 bytes. Call it once per
    // row, top row first, until finished().
    void appendNextRecord(std::string& out);

private:
    const ImagePixels& m_image;
    double m_millisecondsPerColumn;
    std::vector<std::int16_t> m_columnTimes;
    // The frequency of each row, the top row first.
    std::vector<std::int16_t> m_rowFrequencies;
    double m_scale = 0.0;
    std::int32_t m_nextRow = 0;
};

} // namespace morvane::glimvarn
