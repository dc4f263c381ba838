// Exits with status 0 when a GUI application can be created here, and with
// status 1 when Qt's platform plugin cannot open the display (Qt would abort).
#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>

namespace {

void reportAndLeaveOnFatal(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg)
        ::_exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(reportAndLeaveOnFatal);
    const QGuiApplication application(argc, argv);
    return 0;
}
