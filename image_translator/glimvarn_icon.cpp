/*
 * Draws the icon in code: a black 32-pixel square crossed by four bars three pixels high, each
 * coloured through the hues by column.
 */
#include "glimvarn_icon.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

namespace morvane::glimvarn {

QIcon glimvarnIcon()
{
    constexpr int Size = 32;
    constexpr int BarHeight = 3;
    // Each bar: its row, first and last column.
    constexpr int Bars[][3] = {{5, 3, 14}, {11, 10, 27}, {17, 4, 20}, {23, 16, 29}};
    QImage image(Size, Size, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (const auto& bar : Bars) {
        for (int x = bar[1]; x <= bar[2]; ++x) {
            // The hue depends only on the column, so bars line up in colour. Column 16 gets 16 *
            // 359 / 32 = 179 by integer division.
            const QRgb colour = QColor::fromHsv(x * 359 / Size, 255, 255).rgb();
            for (int y = bar[0]; y < bar[0] + BarHeight; ++y)
                image.setPixel(x, y, colour);
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace morvane::glimvarn
