// The screen shot on the system clipboard, as pixels the translations read.
#pragma once

#include "image_pixels.h"

#include <QImage>
#include <optional>

class QClipboard;

namespace morvane::glimvarn {

enum class ClipboardFailure
{
    // No clipboard to read, or nothing on it.
    NoScreenShot,
    // Something on it, but no image that can be read.
    NoBitmap,
    // An indexed image without its colour table.
    NoPalette,
    // No room for the image's pixels.
    NoDrawingSurface,
};

// The clipboard's image converted to 32-bit RGB pixels (indexed images
// through their colour table; alpha is dropped), or why there is none.
class ClipboardBitmap
{
public:
    // Reads the clipboard now; clipboard may be null when the program has
    // no application object.
    static ClipboardBitmap read(const QClipboard* clipboard);

    bool hasPixels() const { return !m_failure.has_value(); }
    ClipboardFailure failure() const { return *m_failure; }
    // Valid while this object lives; only when hasPixels().
    ImagePixels pixels() const;

private:
    explicit ClipboardBitmap(ClipboardFailure failure) : m_failure(failure) {}
    explicit ClipboardBitmap(QImage image) : m_image(std::move(image)) {}

    QImage m_image;
    std::optional<ClipboardFailure> m_failure;
};

} // namespace morvane::glimvarn
