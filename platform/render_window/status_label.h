// The render window's status: a label whose text breaks into lines at its
// blanks only, so that a path stays whole (Qt's own word wrap breaks it
// after a slash or a dash).
#pragma once

#include <QLabel>

class QFontMetrics;

namespace morvane::render_window {

// The text broken at blanks into lines of at most width pixels: each line
// holds as many words as fit. A word wider than width stands on a line of
// its own, broken where it must be to fit.
QString wrappedAtBlanks(const QString& text, const QFontMetrics& metrics, int width);

class StatusLabel : public QLabel
{
public:
    explicit StatusLabel(QWidget* parent = nullptr);

    // Shows the text, wrapped to the label's width, and keeps the label at
    // least as wide as the longest word (at most nine tenths of the screen).
    void setStatus(const QString& status);
    // The text as given, without the line breaks of its wrapping.
    const QString& status() const { return m_status; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void wrap();

    QString m_status;
};

} // namespace morvane::render_window
