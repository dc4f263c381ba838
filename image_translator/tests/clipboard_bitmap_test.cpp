/*
 * Tests ClipboardBitmap::read, which turns clipboard contents into ImagePixels or reports a
 * separate ClipboardFailure for each missing piece. The fixture makes sure a Qt application exists
 * and takes its clipboard. Each test then puts an image or other data on the clipboard and reads
 * it back. Colours are checked through colourValueOf, which keeps red in the lowest byte: rgb(1,
 * 2, 3) reads as 0x030201.
 */
#include "clipboard_bitmap.h"
#include "framework/widgets/application.h"
#include "glimvarn_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::glimvarn;
using test_support::Canvas;
using test_support::rgb;

namespace {

class Clipboard : public ::testing::Test
{
protected:
    // QGuiApplication::clipboard needs an application object, so a failed assertion here stops the
    // test before the clipboard is used.
    void SetUp() override
    {
        ASSERT_NE(framework::ensureApplication(), nullptr);
        m_clipboard = QGuiApplication::clipboard();
    }

    QClipboard* m_clipboard = nullptr;
};

} // namespace

TEST_F(Clipboard, EachMissingPieceHasItsOwnFailure)
{
    // A null clipboard gets the same failure as an empty one.
    EXPECT_EQ(ClipboardBitmap::read(nullptr).failure(), ClipboardFailure::NoScreenShot);

    m_clipboard->clear();
    EXPECT_EQ(ClipboardBitmap::read(m_clipboard).failure(), ClipboardFailure::NoScreenShot);

    m_clipboard->setText("not a picture");
    // Text alone counts as having no bitmap rather than no screen shot.
    EXPECT_EQ(ClipboardBitmap::read(m_clipboard).failure(), ClipboardFailure::NoBitmap);

    // QClipboard takes ownership of the mime data, so this is not deleted here.
    auto* unreadable = new QMimeData;
    // PNG data that cannot be decoded fails the same way as text.
    unreadable->setData("image/png", "not a PNG");
    m_clipboard->setMimeData(unreadable);
    EXPECT_EQ(ClipboardBitmap::read(m_clipboard).failure(), ClipboardFailure::NoBitmap);

    // An 8-bit indexed image created without a colour table reports NoPalette.
    m_clipboard->setImage(QImage(3, 2, QImage::Format_Indexed8));
    EXPECT_EQ(ClipboardBitmap::read(m_clipboard).failure(), ClipboardFailure::NoPalette);

    // A one-bit image too wide to hold at 32 bits per pixel.
    m_clipboard->setImage(QImage(100'000'000, 1, QImage::Format_Mono));
    EXPECT_EQ(ClipboardBitmap::read(m_clipboard).failure(), ClipboardFailure::NoDrawingSurface);
}

TEST_F(Clipboard, PixelsComeInRowsFromTheTop)
{
    Canvas canvas(3, 2);
    canvas.set(0, 0, rgb(1, 2, 3)).set(2, 1, rgb(250, 128, 7));
    m_clipboard->setImage(canvas.image());
    const ClipboardBitmap bitmap = ClipboardBitmap::read(m_clipboard);
    ASSERT_TRUE(bitmap.hasPixels());
    const ImagePixels pixels = bitmap.pixels();
    ASSERT_EQ(pixels.width(), 3);
    ASSERT_EQ(pixels.height(), 2);
    EXPECT_EQ(colourValueOf(pixels.pixel(0, 0)), 0x030201u);
    EXPECT_EQ(colourValueOf(pixels.pixel(2, 1)), 0x0780FAu);
    // A pixel the canvas never painted stays black.
    EXPECT_EQ(colourValueOf(pixels.pixel(1, 0)), 0u);
}

TEST_F(Clipboard, IndexedImagesAreReadThroughTheirColourTable)
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    // Pixel 0 uses index 1 of the table, which is blue, so the table is followed rather than the
    // raw index.
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    m_clipboard->setImage(indexed);
    const ClipboardBitmap bitmap = ClipboardBitmap::read(m_clipboard);
    ASSERT_TRUE(bitmap.hasPixels());
    EXPECT_EQ(colourValueOf(bitmap.pixels().pixel(0, 0)), 0xFF0000u);
    EXPECT_EQ(colourValueOf(bitmap.pixels().pixel(1, 0)), 0x0000FFu);
}

TEST_F(Clipboard, TranslucentPixelsKeepTheirColour)
{
    QImage translucent(1, 1, QImage::Format_ARGB32);
    translucent.fill(qRgba(255, 0, 0, 128));
    m_clipboard->setImage(translucent);
    // Half-transparent red still reads as full red, 0x0000FF, not darkened by its alpha.
    EXPECT_EQ(colourValueOf(ClipboardBitmap::read(m_clipboard).pixels().pixel(0, 0)), 0x0000FFu);
}
