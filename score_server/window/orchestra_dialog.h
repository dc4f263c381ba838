// The Orchestra dialog: the score's instruments, sorted by name, and its
// arrangement, which says which instrument is written as Csound instrument
// 1, 2, 3 and so on. Every change reaches the score at once.
#pragma once

#include "framework/widgets/template_dialog.h"

#include <cstdint>

class QListWidget;

namespace morvane::palvero {

class CScore;

class COrchestraDialog : public framework::TemplateDialog
{
    Q_OBJECT

public:
    explicit COrchestraDialog(CScore& score, QWidget* parent = nullptr);

private:
    void buildControls();
    // Rebuilds the three lists from the score; nothing stays selected.
    void fillLists();
    // Selects the same row in the arrangement and in its numbers.
    void selectSlot(int slot);
    void selectInstrument(int position);

    void addToArrangement();
    void removeFromArrangement();
    void moveUp();
    void moveDown();
    void newInstrument();
    void editInstrument();
    void deleteInstrument();
    // The score's index of the instrument selected in the list, or -1.
    std::int32_t selectedInstrumentIndex();

    CScore& m_score;
    int m_selectedInstrument = 0;
    int m_selectedSlot = 0;
    QListWidget* m_numbers = nullptr;
    QListWidget* m_arrangement = nullptr;
    QListWidget* m_instruments = nullptr;
};

} // namespace morvane::palvero
