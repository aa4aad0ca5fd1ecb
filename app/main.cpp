#include "CLogManager.h"
#include "CustomizeSplashScreen.h"
#include "MainWindow.h"
#include "ProgramEnd.h"
#include "QuitOnSignal.h"
#include "ValueTypes.h"
#include "illuminant.h"
#include "observer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QStyleFactory>
#include <QVector>

#include <memory>

namespace {

constexpr int pictureMilliseconds = 1200;
constexpr Qt::Alignment messageAlignment = Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignHCenter;

void log(const char *text)
{
    CLogManager::instance().log(2, "%s", text);
}

// The event loop is not running yet: the splash gets its events from here.
void waitProcessingEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

void registerMetaTypes()
{
    log("Register Meta Type");
    qRegisterMetaType<QVector<double>>("QVector<double>");
    kq::registerValueTypes();
}

// Each table is built on its first use; the program's first window should not wait for it.
void warmUpColourTables()
{
    IlluminantTables::instance().get(1);
    ObserverTables::instance().get(1);
}

} // namespace

int main(int argc, char *argv[])
{
    log("main start...");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication application(argc, argv);
    installProgramEnd();
    registerMetaTypes();

    const QPixmap logo(QStringLiteral(":/Resource/032-logo.png"));
    auto splash = std::make_unique<CustomizeSplashScreen>(logo, Qt::WindowStaysOnTopHint);
    splash->show();
    splash->showAdvertise(pictureMilliseconds);
    warmUpColourTables();
    splash->showMessage(QObject::tr("Loaded modules"), messageAlignment, Qt::black);
    QCoreApplication::processEvents();
    splash->showMessage(QObject::tr("Established connections"), messageAlignment, Qt::black);
    QCoreApplication::processEvents();
    waitProcessingEvents(1000);

    // A signal before the window exists ends the program at once, with nothing to save;
    // from here on it closes the program as the window's close box does.
    std::unique_ptr<QuitOnSignal> quitOnSignal;
    MainWindow window;
    window.show();
    quitOnSignal = std::make_unique<QuitOnSignal>();
    splash->finish(&window);
    log("Close Splash");
    log("main end!");
    return application.exec();
}
