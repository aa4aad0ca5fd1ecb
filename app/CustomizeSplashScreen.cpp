#include "CustomizeSplashScreen.h"

#include "AppFolder.h"
#include "LabelShow.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

namespace {

// Single precision, as the pictures have always been sized.
constexpr float screenShare = 0.6f;

} // namespace

CustomizeSplashScreen::CustomizeSplashScreen(const QPixmap &pixmap, Qt::WindowFlags flags)
    : QSplashScreen(pixmap, flags), closeLabel(new LabelShow(QString(), this)), paused(false), stopped(false),
      clock([] { return QDeadlineTimer::current().deadline(); })
{
    QPalette palette = closeLabel->palette();
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::red, Qt::SolidPattern));
    closeLabel->setPalette(palette);
    connect(closeLabel, &LabelShow::clicked, this, &CustomizeSplashScreen::stopAdvertise, Qt::DirectConnection);
    language = languageType();
}

CustomizeSplashScreen::~CustomizeSplashScreen() = default;

void CustomizeSplashScreen::setClock(Clock clock)
{
    this->clock = std::move(clock);
}

QString CustomizeSplashScreen::pictureFolder() const
{
    const QString language = this->language != 0 ? QStringLiteral("/cn") : QStringLiteral("/eng");
    return tx::applicationFolder() + QStringLiteral("/advertise") + language;
}

QStringList CustomizeSplashScreen::picturePaths() const
{
    QStringList paths;
    const QDir folder(pictureFolder());
    for (const QFileInfo &entry : folder.entryInfoList()) {
        // A header that reads says nothing of the data after it: a cut-off picture would be
        // counted and then skipped, and the countdown would jump a number.
        if (entry.isDir() || QImageReader(entry.absoluteFilePath()).read().isNull())
            continue;
        paths << entry.absoluteFilePath();
        if (paths.size() == maximumPictures)
            break;
    }
    return paths;
}

QSize CustomizeSplashScreen::scaledSize(const QSize &screen, double aspectRatio)
{
    const double screenRatio = double(screen.width()) / screen.height();
    if (screenRatio > aspectRatio) {
        const int height = int(screen.height() * screenShare);
        return QSize(int(aspectRatio * height), height);
    }
    const int width = int(screen.width() * screenShare);
    return QSize(width, int(width / aspectRatio));
}

void CustomizeSplashScreen::showAdvertise(int msecs)
{
    if (!QDir(pictureFolder()).exists())
        return;
    const QStringList paths = picturePaths();
    for (int i = 0; i < paths.size(); ++i) {
        if (!showPicture(paths[i], paths.size() - i))
            continue;
        if (stopped)
            return;
        waitUnpaused(msecs);
    }
}

// False for a file that turns out not to be a picture: it is skipped.
bool CustomizeSplashScreen::showPicture(const QString &path, int remaining)
{
    const QPixmap picture(path);
    if (picture.isNull() || picture.height() == 0)
        return false;
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const double aspectRatio = double(picture.width()) / picture.height();
    setPixmap(picture.scaled(scaledSize(screen, aspectRatio), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    placeCloseLabel(remaining);
    return true;
}

void CustomizeSplashScreen::placeCloseLabel(int remaining)
{
    closeLabel->setGeometry(width() - 80, 10, 80, 20);
    closeLabel->setAlignment(Qt::AlignHCenter);
    if (language == 1)
        closeLabel->setText(QStringLiteral("关闭 | %1 s").arg(remaining));
    else if (language == 0)
        closeLabel->setText(QStringLiteral("Close | %1 s").arg(remaining));
}

// Polls the events, which delivers the presses on the splash and on the label: the
// program's event loop is not running yet. A pause restarts the picture's time. The time is
// read before the events are processed, so a press always counts from the next turn on,
// however long the turn that delivered it took.
void CustomizeSplashScreen::waitUnpaused(int msecs)
{
    qint64 start = clock();
    qint64 now = start;
    do {
        now = clock();
        if (paused)
            start = now;
        QCoreApplication::processEvents();
    } while (now - start <= msecs && !stopped);
}

void CustomizeSplashScreen::stopAdvertise()
{
    stopped = true;
}

// Unlike a plain splash, a press does not hide it.
void CustomizeSplashScreen::mousePressEvent(QMouseEvent *)
{
    paused = !paused;
}
