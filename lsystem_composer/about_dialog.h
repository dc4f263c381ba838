#pragma once

#include "framework/widgets/template_dialog.h"

namespace morvane::brevok {

// The About box, dialog 142: names the program and its family; its help
// button opens the family's help page and leaves the box open.
class CBrevokAboutDlg : public framework::TemplateDialog
{
public:
    static constexpr const char* Caption = "About Brevok Music";
    // The objectName of the label that shows the program's icon.
    static constexpr const char* ProgramIconName = "ProgramIcon";

    explicit CBrevokAboutDlg(QWidget* parent = nullptr);
};

} // namespace morvane::brevok
