/*
 * Loads program icons from compiled-in resources and keeps the name last made the whole
 * application's window icon.
 */
#include "framework/widgets/program_icon.h"

#include <QApplication>
#include <string>

namespace morvane::framework {

namespace {

std::string& programIconNameInUse()
{
    // Function-local static: it is created on first call and stays empty until useProgramIcon
    // assigns a name.
    static std::string name;
    return name;
}

} // namespace

QIcon programIcon(const char* name)
{
    return QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
}

void useProgramIcon(const char* name)
{
    programIconNameInUse() = name;
    QApplication::setWindowIcon(programIcon(name));
}

std::string programIconName()
{
    return programIconNameInUse();
}

} // namespace morvane::framework
