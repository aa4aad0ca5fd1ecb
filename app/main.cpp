#include "illuminant.h"
#include "observer.h"

#include <QApplication>
#include <QLabel>

// Until the main window lands the program shows a placeholder window.
int main(int argc, char *argv[])
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication application(argc, argv);
    IlluminantTables::instance().get(1);
    ObserverTables::instance().get(1);
    QLabel window(QObject::tr("Tintrix"));
    window.setMinimumSize(400, 200);
    window.setAlignment(Qt::AlignCenter);
    window.show();
    return application.exec();
}
