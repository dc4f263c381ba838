#include "framework/widgets/program_icon.h"

namespace morvane::framework {

QIcon programIcon(const char* name)
{
    return QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
}

} // namespace morvane::framework
