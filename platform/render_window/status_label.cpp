/*
 * Wraps the status text at blanks only, so that paths stay whole. setStatus keeps the text as
 * given, sets the label's minimum width from its widest word and wraps it. Every resize wraps
 * again from the kept text, so the text shown is always derived from m_status at the current
 * width.
 */
#include "status_label.h"

#include <QFontMetrics>
#include <QScreen>
#include <QStringList>
#include <algorithm>

namespace morvane::render_window {

namespace {

constexpr QChar Blank = QLatin1Char(' ');
constexpr QChar LineBreak = QLatin1Char('\n');

// Appends a word too wide for a line of its own in pieces that fit, each
// piece on its own line; the last piece stays open for the words after it.
void appendBroken(QString word, const QFontMetrics& metrics, int width, QStringList& lines)
{
    // Each pass cuts off the longest prefix that fits, at least one character even when that one
    // character is too wide. If four characters fit, "abcdefghij" gives "abcd" and "efgh", and
    // "ij" stays last, open for the following words.
    while (word.size() > 1 && metrics.horizontalAdvance(word) > width) {
        qsizetype fitting = 1;
        while (fitting < word.size() && metrics.horizontalAdvance(word.left(fitting + 1)) <= width)
            ++fitting;
        lines.append(word.left(fitting));
        word.remove(0, fitting);
    }
    lines.append(word);
}

} // namespace

QString wrappedAtBlanks(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList paragraphs;
    for (const QString& paragraph : text.split(LineBreak)) {
        QStringList lines;
        // SkipEmptyParts collapses runs of blanks and drops blanks at the ends. An empty paragraph
        // still gives an empty line, so the text's own line breaks are kept.
        for (const QString& word : paragraph.split(Blank, Qt::SkipEmptyParts)) {
            // A word joins the last line when it fits there after one blank. Otherwise it starts a
            // new line, and appendBroken only breaks it when the word alone is wider than width.
            if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + Blank + word) <= width)
                lines.last() += Blank + word;
            else
                appendBroken(word, metrics, width, lines);
        }
        paragraphs.append(lines.join(LineBreak));
    }
    return paragraphs.join(LineBreak);
}

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void StatusLabel::setStatus(const QString& status)
{
    m_status = status;
    const QFontMetrics metrics = fontMetrics();
    int longestWord = 0;
    for (const QString& word :
         QString(status).replace(LineBreak, Blank).split(Blank, Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
    if (const QScreen* shown = screen())
        longestWord = std::min(longestWord, shown->availableGeometry().width() * 9 / 10);
    setMinimumWidth(longestWord + 2 * margin());
    wrap();
}

void StatusLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    wrap();
}

void StatusLabel::wrap()
{
    // Before the layout has sized the label, contentsRect can be narrower than the minimum width,
    // so the larger of the two is used.
    const int width = std::max(contentsRect().width(), minimumWidth()) - 2 * margin();
    const QString wrapped = wrappedAtBlanks(m_status, fontMetrics(), width);
    // The text is only set when the wrapping changed, which spares an update on resizes that keep
    // the same lines.
    if (wrapped != text())
        setText(wrapped);
}

} // namespace morvane::render_window
