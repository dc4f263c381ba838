// The bridge's only window: an icon that names the program and its link.
// Closing it ends the service of the link, also while a modal window (the
// score window, a message box) is open; it cannot be restored to a normal
// window.
#pragma once

#include "framework/widgets/x11_window.h"
#include "model/bridge_flags.h"

#include <QWidget>

namespace morvane::tolvane {

class IconWindow : public QWidget
{
    Q_OBJECT

public:
    // closeAtoms: the window manager's close request on this display.
    IconWindow(const QString& title, BridgeFlags& flags,
               framework::CloseRequestAtoms closeAtoms = framework::closeRequestAtoms());

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    BridgeFlags& m_flags;
    framework::CloseRequestAtoms m_closeAtoms;
};

} // namespace morvane::tolvane
