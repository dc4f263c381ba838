// The grids of the parameter windows: one fixed row and one fixed column of
// headings, shown grey and not selectable, around cells that are edited
// through an input box rather than in place.
#pragma once

#include <QTableWidget>
#include <optional>
#include <string>
#include <vector>

namespace morvane::vesk {

// A new value given to a cell, its subscripts counted with the fixed row
// and column.
struct CellEdit
{
    int row;
    int column;
    double value;
};

class ParameterGrid : public QTableWidget
{
    Q_OBJECT

public:
    explicit ParameterGrid(QWidget* parent = nullptr);

    // Qt's reset of the view stays callable beside the one below.
    using QTableWidget::reset;
    // Resizes the grid to rows by columns, the fixed ones included, and
    // empties every cell; the current cell stays where it was when it still
    // exists, else it becomes the first cell that is not fixed.
    void reset(int rows, int columns);
    void setFixedText(int row, int column, const std::string& text);
    void setCellText(int row, int column, const std::string& text);
    std::string cellText(int row, int column) const;
    // The column's width, which fitColumnsToTexts keeps at least.
    void setColumnWidthInTwips(int column, int twipsWide);
    // Gives each column the width of its widest text, or its own width when
    // that is more, so that no cell cuts or wraps its number; then tells
    // that the columns were fitted.
    void fitColumnsToTexts();
    // The width that shows every column whole beside the frame, and beside
    // the vertical scroll bar when the rows need one.
    int widthForColumns() const;

    // Asks for a new value of the current cell in an input box, with the
    // cell's text as the default. A non-empty answer is shown in the cell
    // as typed, its column fitted to it, and read as a number from its
    // start. Nothing when the current cell is fixed, the answer is empty,
    // or its number is beyond the range of a double (reported as Overflow,
    // naming the cell).
    std::optional<CellEdit> editCurrentCell();

signals:
    // A character was typed while the grid had the focus.
    void characterTyped();
    // The columns have their widths for the texts now in them.
    void columnsFitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<int> m_columnWidths;
};

} // namespace morvane::vesk
