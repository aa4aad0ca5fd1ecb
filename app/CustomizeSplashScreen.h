#pragma once

#include <QSize>
#include <QSplashScreen>
#include <QStringList>

#include <functional>

class LabelShow;

// The start-up splash: the logo, then up to ten pictures of the advertise folder beside the
// program, each for a while, with a red countdown label in the top-right corner that ends
// the show when pressed. A press anywhere else pauses the show and the next one resumes it.
class CustomizeSplashScreen : public QSplashScreen
{
    Q_OBJECT

public:
    CustomizeSplashScreen(const QPixmap &pixmap, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CustomizeSplashScreen() override;

    static constexpr int maximumPictures = 10;

    // The time in milliseconds from some fixed moment; a steady clock unless set.
    using Clock = std::function<qint64()>;
    // The clock the show times its pictures by; tests set one they advance themselves.
    void setClock(Clock clock);

    // Shows the pictures, each for msecs milliseconds of unpaused time, and returns when the
    // show ends. Without the folder, or without a readable picture in it, it returns at once.
    void showAdvertise(int msecs);

    // advertise/eng for English, advertise/cn otherwise, beside the program.
    QString pictureFolder() const;
    // The files of the folder that load as pictures, in name order, at most ten.
    QStringList picturePaths() const;
    // The size of a picture of that aspect ratio on a screen: 60 % of the screen height, or
    // of its width when the picture is relatively wider than the screen.
    static QSize scaledSize(const QSize &screen, double aspectRatio);

    bool isPaused() const { return paused; }
    bool isStopped() const { return stopped; }

public slots:
    void stopAdvertise();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool showPicture(const QString &path, int remaining);
    void placeCloseLabel(int remaining);
    void waitUnpaused(int msecs);

    int language;
    LabelShow *closeLabel;
    bool paused;
    bool stopped;
    Clock clock;
};
