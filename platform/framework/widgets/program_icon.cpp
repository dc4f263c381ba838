#include "framework/widgets/program_icon.h"

#include <QApplication>

namespace morvane::framework {

QIcon programIcon(const char* name)
{
    return QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
}

void useProgramIcon(const char* name)
{
    QApplication::setWindowIcon(programIcon(name));
}

} // namespace morvane::framework
