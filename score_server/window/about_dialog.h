// The About dialog: the score server's read-me in a read-only box.
#pragma once

#include "framework/widgets/template_dialog.h"

#include <string_view>

namespace morvane::palvero {

// The read-me, plain text with CR LF line ends.
std::string_view readMeText();

class CAboutDialog : public framework::TemplateDialog
{
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget* parent = nullptr);
};

} // namespace morvane::palvero
