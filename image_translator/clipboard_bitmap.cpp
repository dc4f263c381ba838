/*
 * Reads the clipboard's image and converts it to 32-bit RGB, checking in turn for no data, no
 * image, an indexed image without colours and too little memory, and returning the first failure
 * met. pixels() then views the converted image's own memory as 32-bit words without copying it.
 */
#include "clipboard_bitmap.h"

#include "framework/memory_budget.h"

#include <QClipboard>
#include <QMimeData>
#include <new>

namespace morvane::glimvarn {

namespace {

// These formats keep colour indices into a table, so with an empty table the conversion has no
// colours to map them to.
bool isIndexed(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return true;
    default:
        return false;
    }
}

} // namespace

ClipboardBitmap ClipboardBitmap::read(const QClipboard* clipboard)
{
    // A null clipboard counts as one with nothing on it.
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr || data->formats().isEmpty())
        return ClipboardBitmap(ClipboardFailure::NoScreenShot);
    const QImage image = clipboard->image();
    if (image.isNull())
        return ClipboardBitmap(ClipboardFailure::NoBitmap);
    if (isIndexed(image) && image.colorCount() == 0)
        return ClipboardBitmap(ClipboardFailure::NoPalette);

    // Qt reports an image it cannot allocate as a null image; the check
    // before it keeps a huge one from taking the memory the machine needs.
    try {
        // Width and height are multiplied in 64 bits so that a huge image cannot overflow int, at
        // four bytes per pixel as Format_RGB32 stores them.
        framework::reserveMemoryFor(static_cast<std::uint64_t>(image.width()) *
                                        static_cast<std::uint64_t>(image.height()),
                                    sizeof(std::uint32_t));
    } catch (const std::bad_alloc&) {
        return ClipboardBitmap(ClipboardFailure::NoDrawingSurface);
    }
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull())
        return ClipboardBitmap(ClipboardFailure::NoDrawingSurface);
    return ClipboardBitmap(std::move(pixels));
}

ImagePixels ClipboardBitmap::pixels() const
{
    const auto* words = reinterpret_cast<const std::uint32_t*>(m_image.constBits());
    // In Format_RGB32 every pixel is one whole 32-bit word, so the count comes to width times
    // height.
    const auto count = static_cast<std::size_t>(m_image.sizeInBytes()) / sizeof(std::uint32_t);
    return ImagePixels(m_image.width(), m_image.height(), std::span(words, count));
}

} // namespace morvane::glimvarn
