// The window that edits the maps of the model: one grid row per map with its
// coefficients a to f, and buttons that add or delete the last map.
#pragma once

#include "ifs_composer/forms/parameter_window.h"

class QPushButton;

namespace morvane::vesk {

class ClassVesk;
class ParameterGrid;

class FormHutchinsonParameters : public ParameterWindow
{
    Q_OBJECT

public:
    FormHutchinsonParameters(ClassVesk& vesk, QWidget* parent);

    ParameterGrid& grid() { return *m_grid; }

private:
    void fillGrid();
    void addTransformation();
    void deleteTransformation();
    void editCurrentCell();

    ClassVesk& m_vesk;
    ParameterGrid* m_grid;
};

} // namespace morvane::vesk
