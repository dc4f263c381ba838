/*
 * Shows the model's maps in a grid: row 0 and column 0 hold headers, and each further row holds
 * one map's coefficients. A cell edit is written straight back to the model. Adding or deleting a
 * map changes the model's count and then rebuilds the whole grid from the model, so the rows
 * always match the count the model kept.
 */
#include "ifs_composer/forms/form_hutchinson_parameters.h"

#include "ifs_composer/forms/parameter_grid.h"
#include "ifs_composer/model/class_vesk.h"
#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <QPushButton>

namespace morvane::vesk {

namespace {

constexpr int kRowColumnTwips = 600;
constexpr int kCoefficientColumnTwips = 1000;
constexpr const char* kCoefficientNames[] = {"a", "b", "c", "d", "e", "f"};

} // namespace

FormHutchinsonParameters::FormHutchinsonParameters(ClassVesk& vesk, QWidget* parent)
    : ParameterWindow("Hutchinson Operator", parent), m_vesk(vesk), m_grid(new ParameterGrid(this))
{
    setObjectName(QStringLiteral("FormHutchinsonParameters"));
    m_grid->setObjectName(QStringLiteral("GridHutchinson"));
    placeInTwips(*m_grid, QRect(120, 120, 7092, 3972));
    QPushButton* add =
        addButton("CommandAddTransformation", "&Add transformation", QRect(120, 4200, 1932, 372));
    QPushButton* remove = addButton("CommandDeleteTransformation", "&Delete transformation",
                                    QRect(2160, 4200, 1932, 372));
    layOut(QRect(2520, 1320, 7284, 4704));
    followColumnsOf(*m_grid);

    connect(add, &QPushButton::clicked, this, &FormHutchinsonParameters::addTransformation);
    connect(remove, &QPushButton::clicked, this, &FormHutchinsonParameters::deleteTransformation);
    connect(m_grid, &QTableWidget::cellClicked, this, &FormHutchinsonParameters::editCurrentCell);
    connect(m_grid, &ParameterGrid::characterTyped, this,
            &FormHutchinsonParameters::editCurrentCell);
    fillGrid();
}

void FormHutchinsonParameters::fillGrid()
{
    const std::int32_t mapCount = m_vesk.hutchinsonCount();
    // One header row and one header column on top of one row per map and one column per
    // coefficient; with no maps, only the header row is left.
    m_grid->reset(mapCount + 1, IfsOperators::kCoefficientsPerMap + 1);
    m_grid->setColumnWidthInTwips(0, kRowColumnTwips);
    m_grid->setFixedText(0, 0, "Row");
    for (int column = 1; column <= IfsOperators::kCoefficientsPerMap; ++column) {
        m_grid->setColumnWidthInTwips(column, kCoefficientColumnTwips);
        m_grid->setFixedText(0, column, kCoefficientNames[column - 1]);
    }
    for (std::int32_t row = 1; row <= mapCount; ++row) {
        m_grid->setFixedText(row, 0, numberText(row));
        for (int column = 1; column <= IfsOperators::kCoefficientsPerMap; ++column) {
            // The model takes the column before the row, both counted from 1, which match the
            // grid's indices because row 0 and column 0 are headers; cell (2, 3) shows
            // hutchinson(3, 2), coefficient c of the second map.
            m_grid->setCellText(row, column, numberText(m_vesk.hutchinson(column, row)));
        }
    }
    m_grid->fitColumnsToTexts();
}

void FormHutchinsonParameters::addTransformation()
{
    // Only growing runs through runReportingErrors; the grid is refilled either way, so it shows
    // whatever count the model ended with.
    runReportingErrors([this] { m_vesk.setHutchinsonCount(m_vesk.hutchinsonCount() + 1); });
    fillGrid();
}

void FormHutchinsonParameters::deleteTransformation()
{
    m_vesk.setHutchinsonCount(m_vesk.hutchinsonCount() - 1);
    fillGrid();
}

void FormHutchinsonParameters::editCurrentCell()
{
    // Both a click and a typed character lead here, and nothing is written when the grid yields no
    // edit.
    if (const std::optional<CellEdit> edit = m_grid->editCurrentCell()) {
        m_vesk.setHutchinson(edit->column, edit->row, edit->value);
    }
}

} // namespace morvane::vesk
