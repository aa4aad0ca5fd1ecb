/*
 * Tests a splash screen's picture show with synthetic mouse presses and, where timing matters, a
 * clock that the test moves. Each test row gets a new application folder, into which it writes the
 * pictures it needs. showAdvertise comes back when the show is over, so whatever must happen
 * during it is prepared beforehand and run by zero-interval timers from the show's own event
 * turns. The close label's text, read during and after the show, tells which picture is up, as it
 * counts the pictures left.
 */
#include "AppFolderFixture.h"
#include "CustomizeSplashScreen.h"
#include "LabelShow.h"
#include "Settings.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Gives null if the splash has no such child; the callers use the result unchecked.
LabelShow *closeLabel(CustomizeSplashScreen &splash)
{
    return splash.findChild<LabelShow *>();
}

QPixmap logo()
{
    return QPixmap(QStringLiteral(":/Resource/032-logo.png"));
}

void press(QWidget *widget, QEvent::Type type = QEvent::MouseButtonPress)
{
    // sendEvent delivers before it returns, so callers can check the effect on the next line.
    QMouseEvent event(type, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Runs action once inside the show, as soon as the label shows a text.
void whenLabelShows(CustomizeSplashScreen &splash, std::function<void()> action)
{
    // The splash owns the timer, so it goes with the splash even if no text ever appears.
    auto *poll = new QTimer(&splash);
    QObject::connect(poll, &QTimer::timeout, &splash, [&splash, poll, action] {
        if (closeLabel(splash)->text().isEmpty())
            return;
        // Stopped before the action, so that an action which turns the event loop cannot be
        // started again.
        poll->stop();
        action();
    });
    poll->start(0);
}

// The show's clock in a test: the time moves only when a step moves it. The steps run one
// after the other from the show's event turns, each once the show has read the time the step
// before set and gone on from it, so that every step sees what the show made of that time.
// After the last step every reading is a second later, which lets the show end.
class ScriptedClock
{
public:
    using Step = std::function<void(qint64 &now)>;

    ScriptedClock(CustomizeSplashScreen &splash, std::vector<Step> steps)
        : m_steps(std::move(steps))
    {
        // The splash keeps a function that points at this object, which must therefore live as
        // long as the show reads the time.
        splash.setClock([this] { return read(); });
        QObject::connect(&m_poll, &QTimer::timeout, [this] { runNextStep(); });
        m_poll.start(0);
    }

    int reads() const { return m_reads; }
    bool isDone() const { return m_next == m_steps.size(); }

private:
    qint64 read()
    {
        ++m_reads;
        // With an empty list of steps this holds from the start, and the first reading already
        // gives 1000.
        if (isDone())
            m_now += 1000;
        return m_now;
    }

    // The show reads the time once at every turn and judges it after the events of that
    // turn: two readings after a step, the time it set has been judged.
    void runNextStep()
    {
        // If the last step ran at reading 5, the next waits for reading 7. The first step waits
        // for reading 2 in the same way.
        if (isDone() || m_reads < m_readsAtLastStep + 2)
            return;
        m_readsAtLastStep = m_reads;
        // The index moves on before the step runs, so a timer event raised inside the step cannot
        // run that step again.
        m_steps[m_next++](m_now);
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    qint64 m_now = 0;
    int m_reads = 0;
    int m_readsAtLastStep = 0;
    QTimer m_poll;
};

} // namespace

class TestSplashScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void labelReportsPressesButNotDoubleClicks();
    void pressOnTheSplashPausesWithoutHiding();
    void pictureFolderFollowsTheLanguage_data();
    void pictureFolderFollowsTheLanguage();
    void picturesTakeSixtyPercentOfTheScreen_data();
    void picturesTakeSixtyPercentOfTheScreen();
    void atMostTenPicturesCountDown_data();
    void atMostTenPicturesCountDown();
    void labelPressEndsTheShowAfterTheNextPicture();
    void pauseHoldsThePicture();
    void filesThatDoNotLoadAreSkipped();
    void noFolderNoShow();

private:
    void writePictures(const QString &folder, int count, const QSize &size = QSize(400, 300)) const;

    // A pointer, so that init can make a new folder for each row and cleanup can drop it before
    // the next.
    std::unique_ptr<AppFolderFixture> m_folder;
};

void TestSplashScreen::init()
{
    m_folder = std::make_unique<AppFolderFixture>();
}

void TestSplashScreen::cleanup()
{
    m_folder.reset();
}

void TestSplashScreen::writePictures(const QString &folder, int count, const QSize &size) const
{
    QVERIFY(QDir().mkpath(m_folder->filePath(folder)));
    for (int i = 0; i < count; ++i) {
        QImage picture(size, QImage::Format_RGB32);
        // Hues lie 30 degrees apart, so up to twelve pictures differ in colour.
        picture.fill(QColor::fromHsv(i * 30 % 360, 200, 200));
        // Two digits with a leading zero make the order by name the order by number: picture02
        // comes before picture10.
        const QString name = QStringLiteral("%1/picture%2.png").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(picture.save(m_folder->filePath(name)));
    }
}

void TestSplashScreen::labelReportsPressesButNotDoubleClicks()
{
    LabelShow label(QStringLiteral("Close"));
    QSignalSpy clicks(&label, &LabelShow::clicked);
    press(&label);
    QCOMPARE(clicks.size(), 1);
    // QWidget's own double-click handler calls the press handler, so a label that handled presses
    // alone would count this as another click.
    press(&label, QEvent::MouseButtonDblClick);
    QCOMPARE(clicks.size(), 1);
    press(&label);
    QCOMPARE(clicks.size(), 2);
}

void TestSplashScreen::pressOnTheSplashPausesWithoutHiding()
{
    CustomizeSplashScreen splash(logo(), Qt::WindowStaysOnTopHint);
    splash.show();
    QVERIFY(!splash.isPaused());
    // QSplashScreen's own press handler hides the window; here a press must toggle the pause and
    // leave the window up.
    press(&splash);
    QVERIFY(splash.isPaused());
    QVERIFY(splash.isVisible());
    press(&splash);
    QVERIFY(!splash.isPaused());
    QVERIFY(splash.isVisible());
    QVERIFY(!splash.isStopped());
    press(closeLabel(splash));
    QVERIFY(splash.isStopped());
}

void TestSplashScreen::pictureFolderFollowsTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("folder");
    QTest::newRow("English") << 0 << QStringLiteral("/advertise/eng");
    QTest::newRow("Chinese") << 1 << QStringLiteral("/advertise/cn");
    // Any number but 0 is expected to lead to the Chinese folder; 2 stands for the rest.
    QTest::newRow("other") << 2 << QStringLiteral("/advertise/cn");
}

void TestSplashScreen::pictureFolderFollowsTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, folder);
    setLanguageType(language);
    CustomizeSplashScreen splash(logo());
    QCOMPARE(splash.pictureFolder(), m_folder->path() + folder);
}

void TestSplashScreen::picturesTakeSixtyPercentOfTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("expected");
    // Sixty percent of 1920x1080 is a box of 1152x648. At 4:3 the full width would need a height
    // of 864, so the height limits: 648 gives a width of 864. At 3:1 the width limits: 1152 gives
    // 384. At 16:9 both sides fit exactly.
    QTest::newRow("4:3 on 1920x1080") << QSize(1920, 1080) << 4.0 / 3.0 << QSize(864, 648);
    QTest::newRow("3:1 on 1920x1080") << QSize(1920, 1080) << 3.0 << QSize(1152, 384);
    QTest::newRow("16:9 on 1920x1080") << QSize(1920, 1080) << 16.0 / 9.0 << QSize(1152, 648);
    QTest::newRow("1:2 on 800x600") << QSize(800, 600) << 0.5 << QSize(180, 360);
}

void TestSplashScreen::picturesTakeSixtyPercentOfTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(double, ratio);
    QFETCH(QSize, expected);
    QCOMPARE(CustomizeSplashScreen::scaledSize(screen, ratio), expected);
}

void TestSplashScreen::atMostTenPicturesCountDown_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("English") << 0 << QStringLiteral("advertise/eng") << QStringLiteral("Close | 10 s")
                             << QStringLiteral("Close | 1 s");
    QTest::newRow("Chinese") << 1 << QStringLiteral("advertise/cn") << QStringLiteral("关闭 | 10 s")
                             << QStringLiteral("关闭 | 1 s");
    // This language shows the pictures with an empty label, so the watcher never runs its action
    // and firstText stays empty.
    QTest::newRow("other") << 2 << QStringLiteral("advertise/cn") << QString() << QString();
}

void TestSplashScreen::atMostTenPicturesCountDown()
{
    QFETCH(int, language);
    QFETCH(QString, folder);
    QFETCH(QString, first);
    QFETCH(QString, last);
    setLanguageType(language);
    // Two more than the show takes: picture10 and picture11 must be left out.
    writePictures(folder, 12);
    CustomizeSplashScreen splash(logo());
    const QStringList paths = splash.picturePaths();
    QCOMPARE(paths.size(), 10);
    QVERIFY(paths.first().endsWith(QStringLiteral("picture00.png")));
    QVERIFY(paths.last().endsWith(QStringLiteral("picture09.png")));

    splash.show();
    QString firstText;
    whenLabelShows(splash, [&] { firstText = closeLabel(splash)->text(); });
    // The seconds in the label are a count of pictures, not real time: at 5 for each picture the
    // text still runs from 10 to 1.
    splash.showAdvertise(5);
    QCOMPARE(firstText, first);
    QCOMPARE(closeLabel(splash)->text(), last);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(splash.pixmap().size(), CustomizeSplashScreen::scaledSize(screen, 4.0 / 3.0));
    // The label is 80 wide and ends flush with the window's right edge, 10 below its top.
    QCOMPARE(closeLabel(splash)->geometry(), QRect(splash.width() - 80, 10, 80, 20));
}

void TestSplashScreen::labelPressEndsTheShowAfterTheNextPicture()
{
    writePictures(QStringLiteral("advertise/eng"), 4);
    CustomizeSplashScreen splash(logo());
    splash.show();
    // No time passes before the press: only the press can end the first picture's wait.
    ScriptedClock clock(splash, {[&](qint64 &) { press(closeLabel(splash)); }});
    splash.showAdvertise(50);
    QVERIFY(clock.isDone());
    // The press falls in the first of four pictures, labelled 4. The next one still comes up as 3,
    // and the show ends with it.
    QCOMPARE(closeLabel(splash)->text(), QStringLiteral("Close | 3 s"));
}

// While paused the picture's time starts again at every turn: the first picture is still
// up after many times its time, and the second press gives it its whole time again, not
// what was left of it.
void TestSplashScreen::pauseHoldsThePicture()
{
    writePictures(QStringLiteral("advertise/eng"), 2);
    CustomizeSplashScreen splash(logo());
    splash.show();
    QStringList seen;
    // The first step moves the time to 30, which leaves 20 of the picture's 50.
    ScriptedClock clock(splash, {
        [&](qint64 &now) { now += 30; },
        [&](qint64 &now) {
            press(&splash);
            // The time is now 1030, twenty times the picture's time further on, and the pause must
            // absorb it.
            now += 1000;
        },
        [&](qint64 &now) {
            seen << closeLabel(splash)->text();
            press(&splash);
            // The time is now 1080, 50 after the last paused reading. Had the picture kept its
            // remaining 20, it would be gone when the last step reads the label.
            now += 50;
        },
        [&](qint64 &) { seen << closeLabel(splash)->text(); },
    });
    splash.showAdvertise(50);
    QVERIFY(clock.isDone());
    QCOMPARE(seen, QStringList({QStringLiteral("Close | 2 s"), QStringLiteral("Close | 2 s")}));
    QCOMPARE(closeLabel(splash)->text(), QStringLiteral("Close | 1 s"));
}

// Neither a file that is no picture nor a picture cut off after its header is counted: the
// countdown runs 2, 1 without a gap.
void TestSplashScreen::filesThatDoNotLoadAreSkipped()
{
    writePictures(QStringLiteral("advertise/eng"), 2, QSize(300, 100));
    // The names picture00b and picture00c sort between the two good pictures, so counting either
    // would leave a gap in the countdown.
    QVERIFY(m_folder->writeFile(QStringLiteral("advertise/eng/picture00b.png"), "not a picture"));
    const QByteArray whole = fileBytes(m_folder->filePath(QStringLiteral("advertise/eng/picture01.png")));
    // Makes sure that the half kept below is at least 50 bytes, more than the 33 that a PNG's
    // signature and header chunk take.
    QVERIFY(whole.size() > 100);
    QVERIFY(m_folder->writeFile(QStringLiteral("advertise/eng/picture00c.png"), whole.left(whole.size() / 2)));
    // canRead looks no further than the header and accepts the cut file, so the show has to decode
    // a picture fully to find the damage.
    QVERIFY(QImageReader(m_folder->filePath(QStringLiteral("advertise/eng/picture00c.png"))).canRead());
    QVERIFY(m_folder->writeFile(QStringLiteral("advertise/eng/notes.txt"), "text"));
    QVERIFY(QDir().mkpath(m_folder->filePath(QStringLiteral("advertise/eng/sub"))));
    CustomizeSplashScreen splash(logo());
    QCOMPARE(splash.picturePaths().size(), 2);
    splash.show();
    QString firstText;
    whenLabelShows(splash, [&] { firstText = closeLabel(splash)->text(); });
    splash.showAdvertise(5);
    QCOMPARE(firstText, QStringLiteral("Close | 2 s"));
    QCOMPARE(closeLabel(splash)->text(), QStringLiteral("Close | 1 s"));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(splash.pixmap().size(), CustomizeSplashScreen::scaledSize(screen, 3.0));
}

void TestSplashScreen::noFolderNoShow()
{
    CustomizeSplashScreen splash(logo());
    splash.show();
    const QSize before = splash.pixmap().size();
    // Without steps every reading would be a second later, so a show started by mistake would
    // still end, and reads() would tell of it.
    ScriptedClock clock(splash, {});
    splash.showAdvertise(60000);
    QCOMPARE(clock.reads(), 0);
    QCOMPARE(splash.pixmap().size(), before);
    QCOMPARE(closeLabel(splash)->text(), QString());
}

QTEST_MAIN(TestSplashScreen)
#include "TestSplashScreen.moc"
