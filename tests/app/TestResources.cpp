/*
 * Checks that the pictures, the animation and the translation files built into the program's
 * resources can be used, not merely found. Pictures are decoded and sampled for colour, the
 * animation is stepped through frame by frame, and texts are looked up through an installed
 * translator. That translator is application-wide state: install puts it in and keeps it in a
 * member, and cleanup takes it out after every test row, so that no row sees the language of the
 * one before.
 */
#include "AppFolderFixture.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMovie>
#include <QSet>
#include <QTest>
#include <QTranslator>

#include <memory>

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void everyNamedPictureLoads_data();
    void everyNamedPictureLoads();
    void animationPlays();
    void translations_data();
    void translations();
    void qualityControlLabelsFollowTheLanguage();

private:
    void install(const QString &file);

    // Owned here, because the application does not take ownership of an installed translator.
    std::unique_ptr<QTranslator> m_translator;
};

void TestResources::cleanup()
{
    // Empty after the tests that install nothing.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

// A failed check marks the test as failed but returns from this helper only, so the caller still
// goes on.
void TestResources::install(const QString &file)
{
    m_translator = std::make_unique<QTranslator>();
    QVERIFY(m_translator->load(file));
    QVERIFY(QCoreApplication::installTranslator(m_translator.get()));
}

void TestResources::everyNamedPictureLoads_data()
{
    QTest::addColumn<QString>("path");
    // The names must match the resources to the letter, spaces included, such as the one before
    // the dot in "036-color-palette .png".
    const char *paths[] = {
        ":/Resource/003-Illuminant.png", ":/Resource/004-settings.png", ":/Resource/006-quality control.png",
        ":/Resource/007-keyboard.png", ":/Resource/008-question.png", ":/Resource/009-warning.png",
        ":/Resource/010-information.png", ":/Resource/011-critical.png", ":/Resource/013-color-sample.png",
        ":/Resource/014-diamond.png", ":/Resource/015-download.png", ":/Resource/016-collection.png",
        ":/Resource/017-spectrometer.png", ":/Resource/018-match.png", ":/Resource/019-no match.png",
        ":/Resource/020-formulation by combinations.png", ":/Resource/021-writing-book-with-pen.png",
        ":/Resource/023-characterization.png", ":/Resource/024-folder.png", ":/Resource/025-plus.png",
        ":/Resource/026-cancel.png", ":/Resource/027-success.png", ":/Resource/028-china.png",
        ":/Resource/029-united-states.png", ":/Resource/030-spectral curve.png", ":/Resource/031-plane.png",
        ":/Resource/032-logo.png", ":/Resource/033-help.png", ":/Resource/035-color-palette.png",
        ":/Resource/036-color-palette .png", ":/Resource/037-metamerism.png", ":/Resource/038-labcross.png",
        ":/Resource/040-line-graph.png", ":/Resource/041-search.png", ":/Resource/042-chip.png",
        ":/Resource/043-puzzle.png", ":/Resource/Bucket.png", ":/Resource/SpectreCurve.ico",
        ":/Resource/data_server.ico", ":/Resource/labgraph.ico", ":/Gif/001-magic_cube.gif",
    };
    for (const char *path : paths)
        QTest::newRow(path) << QString::fromUtf8(path);
}

// A picture that loads but is one flat colour would pass a plain load test.
void TestResources::everyNamedPictureLoads()
{
    QFETCH(QString, path);
    const QImage image(path);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 32 && image.height() >= 32);
    QSet<QRgb> colors;
    // Every second pixel in both directions is enough: the smallest picture allowed, 32 by 32,
    // still gives 256 samples.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colors.insert(image.pixel(x, y));
    // One flat colour counts 1 and a plain two-tone shape 2, so both fail.
    QVERIFY2(colors.size() >= 3, qPrintable(QStringLiteral("%1 colours").arg(colors.size())));
}

void TestResources::animationPlays()
{
    QMovie movie(QStringLiteral(":/Gif/001-magic_cube.gif"));
    QVERIFY(movie.isValid());
    QVERIFY(movie.frameCount() > 1);
    // The movie is never started, so no timer sets the pace: each call decodes the next frame at
    // once, and a damaged frame shows up as a failed jump or a null image.
    for (int frame = 0; frame < movie.frameCount(); ++frame) {
        QVERIFY(movie.jumpToNextFrame());
        QVERIFY(!movie.currentImage().isNull());
    }
}

void TestResources::translations_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("shown");
    const QString chinese = QStringLiteral(":/Language/Tintrix_zh.qm");
    const QString english = QStringLiteral(":/Language/Tintrix_en.qm");
    QTest::newRow("zh question") << chinese << "QObject" << "Question" << "问题";
    QTest::newRow("zh information") << chinese << "QObject" << "Information" << "信息";
    QTest::newRow("zh warning") << chinese << "QObject" << "Warning" << "警告";
    QTest::newRow("zh critical") << chinese << "QObject" << "Critical" << "错误";
    QTest::newRow("zh number") << chinese << "QObject" << "Number" << "编号";
    QTest::newRow("zh colors") << chinese << "QObject" << "Colors" << "颜色";
    QTest::newRow("zh name") << chinese << "QObject" << "Name" << "名称";
    // The expected word means "spectrum", not a literal "visible".
    QTest::newRow("zh visible") << chinese << "QObject" << "Visible" << "光谱";
    // The lookup goes by context and source together: the same word under another context comes
    // back untranslated.
    QTest::newRow("zh other context") << chinese << "TxDialog" << "Warning" << "Warning";
    QTest::newRow("zh unknown text") << chinese << "QObject" << "Save success" << "Save success";
    QTest::newRow("en warning") << english << "QObject" << "Warning" << "Warning";
    QTest::newRow("en visible") << english << "QObject" << "Visible" << "Visible";
}

void TestResources::translations()
{
    QFETCH(QString, file);
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, shown);
    install(file);
    QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(source)), shown);
}

void TestResources::qualityControlLabelsFollowTheLanguage()
{
    AppFolderFixture folder;
    // The translator goes in first, since the labels are expected in the language in force when
    // they are asked for.
    install(QStringLiteral(":/Language/Tintrix_zh.qm"));
    const QStringList labels = sampleTableHeaderLabels();
    QCOMPARE(labels.mid(0, 3), (QStringList{"编号", "颜色", "名称"}));
    QCOMPARE(labels.last(), QStringLiteral("光谱"));
}

QTEST_MAIN(TestResources)
#include "TestResources.moc"
