/*
 * Builds the Markov Operator window around a square grid whose heading row and column number the
 * maps from 1, with the model's weights in the other cells. Each button first changes the weights
 * in the model and then calls fillGrid, so the grid is always rebuilt from the model and never
 * edited in its place. A click on a cell runs the grid's input box. An accepted value is written
 * straight into the model, and the grid already shows the typed text. The model is read and
 * written as markov(column, row), so a grid row is the model's second subscript.
 */
#include "ifs_composer/forms/form_markov_parameters.h"

#include "ifs_composer/forms/parameter_grid.h"
#include "ifs_composer/model/class_vesk.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <QPushButton>
#include <algorithm>

namespace morvane::vesk {

namespace {

constexpr int kRowColumnTwips = 600;
constexpr int kWeightColumnTwips = 1000;

} // namespace

FormMarkovParameters::FormMarkovParameters(ClassVesk& vesk, QWidget* parent)
    : ParameterWindow("Markov Operator", parent), m_vesk(vesk), m_grid(new ParameterGrid(this))
{
    setObjectName(QStringLiteral("FormMarkovParameters"));
    m_grid->setObjectName(QStringLiteral("GridMarkov"));
    placeInTwips(*m_grid, QRect(120, 120, 5532, 3972));
    QPushButton* row =
        addButton("CommandSetRowToUnity", "Set &row to unity", QRect(120, 4200, 1332, 372));
    QPushButton* all =
        addButton("CommandSetAllToUnity", "Set &all to unity", QRect(1560, 4200, 1332, 372));
    QPushButton* normalise =
        addButton("CommandNormalize", "&Normalize", QRect(3000, 4200, 1332, 372));
    layOut(QRect(912, 1236, 5772, 4704));
    followColumnsOf(*m_grid);

    connect(row, &QPushButton::clicked, this, &FormMarkovParameters::setRowToUnity);
    connect(all, &QPushButton::clicked, this, &FormMarkovParameters::setAllToUnity);
    connect(normalise, &QPushButton::clicked, this, &FormMarkovParameters::normalize);
    connect(m_grid, &QTableWidget::cellClicked, this, &FormMarkovParameters::editCurrentCell);
    fillGrid();
}

void FormMarkovParameters::fillGrid()
{
    const std::int32_t mapCount = m_vesk.hutchinsonCount();
    // The extra row and column hold the headings: 3 maps give a 4 by 4 grid numbered 1 to 3.
    // Because reset keeps the current cell when it still exists, the selection survives each
    // button.
    m_grid->reset(mapCount + 1, mapCount + 1);
    m_grid->setColumnWidthInTwips(0, kRowColumnTwips);
    for (std::int32_t index = 1; index <= mapCount; ++index) {
        m_grid->setColumnWidthInTwips(index, kWeightColumnTwips);
        m_grid->setFixedText(0, index, numberText(index));
        m_grid->setFixedText(index, 0, numberText(index));
    }
    for (std::int32_t row = 1; row <= mapCount; ++row) {
        for (std::int32_t column = 1; column <= mapCount; ++column) {
            m_grid->setCellText(row, column, plainNumberText(m_vesk.markov(column, row)));
        }
    }
    // Runs after the designed widths are set, so those widths act as minimums.
    m_grid->fitColumnsToTexts();
}

void FormMarkovParameters::setRowToUnity()
{
    // The current row is 0 on the heading row and -1 when no cell is current, and both fall back
    // to the first map's row.
    const std::int32_t row = std::max(m_grid->currentRow(), 1);
    for (std::int32_t column = 1; column <= m_vesk.hutchinsonCount(); ++column) {
        m_vesk.setMarkov(column, row, 1.0);
    }
    // The grid is rebuilt so that it shows the weights the model now holds.
    fillGrid();
}

void FormMarkovParameters::setAllToUnity()
{
    const std::int32_t mapCount = m_vesk.hutchinsonCount();
    for (std::int32_t row = 1; row <= mapCount; ++row) {
        for (std::int32_t column = 1; column <= mapCount; ++column) {
            m_vesk.setMarkov(column, row, 1.0);
        }
    }
    fillGrid();
}

void FormMarkovParameters::normalize()
{
    // The model does the normalising, and the grid only shows its result.
    m_vesk.markovNormalize();
    fillGrid();
}

void FormMarkovParameters::editCurrentCell()
{
    // Nothing comes back for a heading cell, after Cancel or for an out-of-range number, and then
    // the model is left untouched.
    if (const std::optional<CellEdit> edit = m_grid->editCurrentCell()) {
        m_vesk.setMarkov(edit->column, edit->row, edit->value);
    }
}

} // namespace morvane::vesk
