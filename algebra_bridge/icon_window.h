// The bridge's only window: an icon that names the program and its link.
// Closing it ends the service of the link; it cannot be restored to a
// normal window.
#pragma once

#include "model/bridge_flags.h"

#include <QWidget>

namespace morvane::tolvane {

class IconWindow : public QWidget
{
    Q_OBJECT

public:
    IconWindow(const QString& title, BridgeFlags& flags);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    BridgeFlags& m_flags;
};

} // namespace morvane::tolvane
