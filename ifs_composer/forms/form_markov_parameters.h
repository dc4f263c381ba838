// The window that edits the transition weights of the model: the cell in
// row i and column j holds the weight of going from map j to map i.
#pragma once

#include "ifs_composer/forms/parameter_window.h"

namespace morvane::vesk {

class ClassVesk;
class ParameterGrid;

class FormMarkovParameters : public ParameterWindow
{
    Q_OBJECT

public:
    FormMarkovParameters(ClassVesk& vesk, QWidget* parent);

    ParameterGrid& grid() { return *m_grid; }

private:
    void fillGrid();
    void setRowToUnity();
    void setAllToUnity();
    void normalize();
    void editCurrentCell();

    ClassVesk& m_vesk;
    ParameterGrid* m_grid;
};

} // namespace morvane::vesk
