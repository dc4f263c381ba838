/*
 * Provides a QTableWidget whose row 0 and column 0 are grey headings, with the cells kept as
 * std::string through setKeptText and keptText. Column widths given in twips are converted to
 * pixels for the font and stored in m_columnWidths, and fitColumnsToTexts treats them as lower
 * bounds. The table does no editing of its own. Typed characters are turned into the
 * characterTyped signal, and values change only through editCurrentCell, which the owning window
 * calls.
 */
#include "ifs_composer/forms/parameter_grid.h"

#include "framework/widgets/kept_text.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/utf8_text.h"
#include "ifs_composer/forms/twips.h"
#include "ifs_composer/model/application_title.h"
#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace morvane::vesk {

namespace {

const QColor kFixedBackground(Qt::lightGray);

// The user's answer, empty after Cancel.
std::string askNewValue(QWidget* parent, const std::string& defaultText)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(framework::toQString(kApplicationTitle));
    dialog.setLabelText(QStringLiteral("Enter new value:"));
    framework::setKeptTextValue(dialog, defaultText);
    // Cancel returns an empty string, and so does an accepted empty answer. editCurrentCell treats
    // both the same way.
    if (framework::runModal(dialog) != QDialog::Accepted) {
        return {};
    }
    return framework::keptTextValue(dialog);
}

// A heading's text without the blank in front of a number.
std::string headingText(const std::string& text)
{
    // Only one leading blank is removed, so " 3" becomes "3".
    return text.starts_with(' ') ? text.substr(1) : text;
}

} // namespace

ParameterGrid::ParameterGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // In-place editing is turned off, so every change goes through editCurrentCell and its range
    // check.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
}

void ParameterGrid::reset(int rows, int columns)
{
    // The current cell is saved before clearing and resizing, since shrinking the table can move
    // or drop it.
    const int currentRowBefore = currentRow();
    const int currentColumnBefore = currentColumn();
    clearContents();
    setRowCount(rows);
    setColumnCount(columns);
    // The bounds start at 1 so that a heading never stays current. For example, cell (3,2)
    // followed by a reset to 3 by 3 leaves row 3 out, so the current cell moves to (1,1).
    const bool stillThere = currentRowBefore >= 1 && currentRowBefore < rows &&
                            currentColumnBefore >= 1 && currentColumnBefore < columns;
    setCurrentCell(stillThere ? currentRowBefore : 1, stillThere ? currentColumnBefore : 1);
}

void ParameterGrid::setFixedText(int row, int column, const std::string& text)
{
    auto* item = new QTableWidgetItem;
    framework::setKeptText(*item, text);
    // Without ItemIsSelectable, a heading cell cannot be selected.
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(kFixedBackground);
    setItem(row, column, item);
}

void ParameterGrid::setCellText(int row, int column, const std::string& text)
{
    // An existing item is reused so that its flags stay as they are. After reset's clearContents,
    // every cell gets a new item.
    QTableWidgetItem* existing = item(row, column);
    if (existing == nullptr) {
        existing = new QTableWidgetItem;
        existing->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, existing);
    }
    framework::setKeptText(*existing, text);
}

std::string ParameterGrid::cellText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell == nullptr ? std::string() : framework::keptText(*cell);
}

void ParameterGrid::setColumnWidthInTwips(int column, int twipsWide)
{
    if (column < 0)
        return;
    const auto index = static_cast<std::size_t>(column);
    // The vector grows as needed, and a gap left at 0 means that column has no designed width.
    if (m_columnWidths.size() <= index)
        m_columnWidths.resize(index + 1);
    m_columnWidths[index] = twipsToPixelsX(font(), twipsWide);
    setColumnWidth(column, m_columnWidths[index]);
}

void ParameterGrid::fitColumnsToTexts()
{
    for (int column = 0; column < columnCount(); ++column) {
        const auto index = static_cast<std::size_t>(column);
        // A column with no designed width takes just the width of its widest text.
        const int designed = index < m_columnWidths.size() ? m_columnWidths[index] : 0;
        setColumnWidth(column, std::max(designed, sizeHintForColumn(column)));
    }
    emit columnsFitted();
}

int ParameterGrid::widthForColumns() const
{
    // The frame lies on both sides, hence the factor of 2.
    const int frames = 2 * frameWidth();
    int width = frames + horizontalHeader()->length();
    // The headers are hidden, but their lengths are still the sums of the column widths and row
    // heights. Rows taller than the widget bring in a vertical scroll bar, so its width is added.
    if (frames + verticalHeader()->length() > height()) {
        width += verticalScrollBar()->sizeHint().width();
    }
    return width;
}

void ParameterGrid::keyPressEvent(QKeyEvent* event)
{
    // A key that carries text is swallowed and signalled. Keys without text, such as the arrows,
    // still move the current cell.
    if (!event->text().isEmpty()) {
        emit characterTyped();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

std::optional<CellEdit> ParameterGrid::editCurrentCell()
{
    const int row = currentRow();
    const int column = currentColumn();
    // This covers a heading cell, or -1 when no cell is current.
    if (row < 1 || column < 1) {
        return std::nullopt;
    }
    const std::string answer = askNewValue(this, cellText(row, column));
    if (answer.empty()) {
        return std::nullopt;
    }
    const double value = valueOfText(answer);
    // A number too large for a double comes back infinite, and it is refused before anything
    // changes.
    if (!std::isfinite(value)) {
        reportError(RuntimeError(ErrorNumber::Overflow)
                        .withDetail(quotedText(answer) + " in row " +
                                    headingText(cellText(row, 0)) + ", column " +
                                    headingText(cellText(0, column)) +
                                    " is beyond the range of numbers."));
        return std::nullopt;
    }
    // The cell shows the answer as it was typed, not the parsed number.
    setCellText(row, column, answer);
    fitColumnsToTexts();
    return CellEdit{.row = row, .column = column, .value = value};
}

} // namespace morvane::vesk
