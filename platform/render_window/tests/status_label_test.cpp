#include "framework/widgets/application.h"
#include "status_label.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace morvane::render_window {
namespace {

class WrappedAtBlanks : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(framework::ensureApplication(), nullptr); }

    // Width in pixels of the text in the application's font.
    int widthOf(const QString& text) const { return m_metrics.horizontalAdvance(text); }

    const QFontMetrics m_metrics{QFont()};
};

// Lines break at blanks only: a path with slashes and dashes, which Qt's
// word wrap would break, stays whole on its line.
TEST_F(WrappedAtBlanks, BreaksOnlyAtBlanksAndFillsEachLine)
{
    const QString path = QStringLiteral("/home/user/my-music/projects-2024/duet-for-two.wav");
    const QString text =
        QStringLiteral("The render succeeded. ") + path + QStringLiteral(" holds 176444 bytes.");
    const struct
    {
        int width;
        QString wrapped;
    } cases[] = {
        {widthOf(text), text},
        {widthOf(path), QStringLiteral("The render succeeded.\n") + path +
                            QStringLiteral("\nholds 176444 bytes.")},
        {widthOf(path + QStringLiteral(" holds")) - 1, QStringLiteral("The render succeeded.\n") +
                                                           path +
                                                           QStringLiteral("\nholds 176444 bytes.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(wrappedAtBlanks(text, m_metrics, c.width).toStdString(), c.wrapped.toStdString());
    }
    // Line breaks in the text stay.
    EXPECT_EQ(wrappedAtBlanks(QStringLiteral("one two\nthree"), m_metrics, 10000),
              QStringLiteral("one two\nthree"));
}

// A word wider than the line is broken where it must be, and nowhere else.
TEST_F(WrappedAtBlanks, AWordWiderThanTheLineIsBrokenToFit)
{
    const QString word = QStringLiteral("/a/very/long/path/to/a/sound/file.wav");
    const int width = widthOf(word) / 2;
    const QString wrapped = wrappedAtBlanks(QStringLiteral("at ") + word, m_metrics, width);
    const QStringList lines = wrapped.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), QStringLiteral("at"));
    EXPECT_EQ(lines.mid(1).join(QString()), word);
    for (const QString& line : lines)
        EXPECT_LE(widthOf(line), width) << line.toStdString();
}

} // namespace
} // namespace morvane::render_window
