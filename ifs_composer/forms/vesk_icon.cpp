/*
 * Builds a 32-pixel icon with the chaos game. Over 4000 steps the point moves halfway towards a
 * randomly picked corner of a triangle, and the pixel it lands on takes that corner's colour.
 */
#include "ifs_composer/forms/vesk_icon.h"

#include "ifs_composer/model/uniform_random.h"

#include <QImage>
#include <QPixmap>

namespace morvane::vesk {

QIcon veskIcon()
{
    constexpr int kSize = 32;
    constexpr int kPoints = 4000;
    // The corners of a triangle: each step moves halfway towards one.
    constexpr double kCorners[3][2] = {{0.5, 0.02}, {0.02, 0.98}, {0.98, 0.98}};
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::black);
    // The fixed seed makes the icon the same on every run.
    UniformRandom random(1);
    double x = 0.5;
    double y = 0.5;
    for (int point = 0; point < kPoints; ++point) {
        const auto corner = static_cast<int>(random.next() * 3.0);
        x = (x + kCorners[corner][0]) / 2.0;
        y = (y + kCorners[corner][1]) / 2.0;
        const QRgb colour = corner == 0   ? qRgb(255, 160, 0)
                            : corner == 1 ? qRgb(255, 64, 32)
                                          : qRgb(255, 220, 64);
        // The corners and the start all lie within 0 to 1, so x and y stay there and each pixel
        // index falls in 0 to 31.
        image.setPixel(static_cast<int>(x * (kSize - 1)), static_cast<int>(y * (kSize - 1)),
                       colour);
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace morvane::vesk
