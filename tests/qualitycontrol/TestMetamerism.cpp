/*
 * Checks the texts and colour swatches that the Metamerism window shows for a standard and one
 * sample under three illuminants. The tests fill the shared kq::model(), call showSample() with a
 * table row and then look up labels and swatches by object name, which makes those names part of
 * what is tested. Most entries are assigned straight to the model's lists with made-up numbers, so
 * that the expected texts can be worked out by hand. The window has to be refreshed by a call
 * after the model or the settings change.
 */
#include "ColorFixtures.h"
#include "Metamerism.h"
#include "QualityListFixture.h"
#include "Settings.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// Result blocks with values that tell the illuminant and the index apart.
kq::SampleEx filledEntry(const QString &name, double base, qint32 rgb)
{
    tx::sample record;
    for (int j = 0; j < 8; ++j) {
        // The fraction tells the block and the step tells the index. With base 1, res1[3] is 1 + 3
        // + 0.5 = 4.5 and res2[3] is 1 + 30 + 0.25 = 31.25.
        record.res1[j] = base + 1.0 * j + 0.5;
        record.res2[j] = base + 10.0 * j + 0.25;
        record.res3[j] = base - 3.0 * j - 0.13;
    }
    record.rgb1 = rgb;
    // Adds 1 to each of the three colour bytes, giving each illuminant its own colour. The colours
    // used here have no byte near 0xff, so nothing carries into the next byte.
    record.rgb2 = rgb + 0x010101;
    record.rgb3 = rgb + 0x020202;
    return kq::SampleEx(name, record, kq::OriginNone);
}

// The index must be 0, 1 or 2. The result points into record and is valid only while that record
// lives.
const double *block(const tx::sample &record, int illuminant)
{
    const double *blocks[] = {record.res1, record.res2, record.res3};
    return blocks[illuminant];
}

} // namespace

class TestMetamerism : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsStandardCoordinatesAndSampleDifferences();
    void rowPicksTheSampleAfterTheStandard();
    void namelessStandardIsNamedByItsColour();
    void illuminantNamesFollowTheSettings();
    void sameSpectrumShowsNoDifference();
    void namesAreShownAsPlainText();

private:
    // The name must belong to a label in the window, since findChild() gives null for any other.
    QString text(const QString &name) const { return m_window->findChild<QLabel *>(name)->text(); }

    std::unique_ptr<QualityListFixture> m_list;
    std::unique_ptr<Metamerism> m_window;
};

// The list fixture is made before the window and removed after it, so the window lives wholly
// within the fixture's lifetime.
void TestMetamerism::init()
{
    m_list = std::make_unique<QualityListFixture>();
    m_window = std::make_unique<Metamerism>();
}

void TestMetamerism::cleanup()
{
    m_window.reset();
    m_list.reset();
}

// The window reads the model as it stands; the entries are placed without recomputing.
void TestMetamerism::showsStandardCoordinatesAndSampleDifferences()
{
    kq::QualityControlEx &model = kq::model();
    model.standarSamples() = {filledEntry(QStringLiteral("Std"), 52.0, 0x00203a7f)};
    model.samples() = {filledEntry(QStringLiteral("Batch"), 1.0, 0x00102030)};
    // Row 0 is the standard, so row 1 is the first sample.
    m_window->showSample(1);
    const tx::sample &standard = model.standarSamples().at(0).sample();
    const tx::sample &sample = model.samples().at(0).sample();
    const char *coordinates[] = {"L", "a", "b"};
    const char *differences[] = {"dL", "da", "db", "dE"};
    for (int k = 0; k < 3; ++k) {
        // Object names count illuminants from 1, while blocks and color() count from 0.
        const QString prefix = QStringLiteral("label_ill_%1_").arg(k + 1);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(text(prefix + QLatin1String(coordinates[i]) + QStringLiteral("_value")),
                     QString::number(block(standard, k)[i], 'f', 2));
        // A result block holds L, a, b at 0 to 2 and dL, da, db, dE at 3 to 6.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(text(prefix + QLatin1String(differences[i]) + QStringLiteral("_value")),
                     QString::number(block(sample, k)[3 + i], 'f', 2));
        const QWidget *standardSwatch
            = m_window->findChild<QWidget *>(QStringLiteral("widget_ill_%1_standar").arg(k + 1));
        const QWidget *sampleSwatch
            = m_window->findChild<QWidget *>(QStringLiteral("widget_ill_%1_sample").arg(k + 1));
        QCOMPARE(standardSwatch->palette().color(QPalette::Base), model.standarSamples().at(0).color(k));
        QCOMPARE(standardSwatch->toolTip(), model.standarSamples().at(0).color(k).name());
        QCOMPARE(sampleSwatch->palette().color(QPalette::Base), model.samples().at(0).color(k));
        // The colour is set in the Base role, so it shows as background only if the widget paints
        // with that role.
        QCOMPARE(sampleSwatch->backgroundRole(), QPalette::Base);
    }
    // Fixed texts guard against a mistake shared with block(): 52 + 0 + 0.5 = 52.50, and 1 - 3 * 6
    // - 0.13 = -17.13.
    QCOMPARE(text(QStringLiteral("label_ill_1_L_value")), QStringLiteral("52.50"));
    QCOMPARE(text(QStringLiteral("label_ill_3_dE_value")), QStringLiteral("-17.13"));
    QCOMPARE(text(QStringLiteral("label_standar")), QStringLiteral("Std"));
    QCOMPARE(text(QStringLiteral("label_sample")), QStringLiteral("Batch"));
}

void TestMetamerism::rowPicksTheSampleAfterTheStandard()
{
    kq::QualityControlEx &model = kq::model();
    model.standarSamples() = {filledEntry(QStringLiteral("Std"), 50.0, 0)};
    model.samples() = {filledEntry(QStringLiteral("S1"), 1.0, 0), filledEntry(QStringLiteral("S2"), 2.0, 0),
                       filledEntry(QStringLiteral("S3"), 3.0, 0)};
    m_window->showSample(2);
    QCOMPARE(text(QStringLiteral("label_sample")), QStringLiteral("S2"));
    // S2 has base 2, so its dL is 2 + 3 + 0.5 = 5.50.
    QCOMPARE(text(QStringLiteral("label_ill_1_dL_value")), QStringLiteral("5.50"));
}

void TestMetamerism::namelessStandardIsNamedByItsColour()
{
    kq::QualityControlEx &model = kq::model();
    model.standarSamples() = {filledEntry(QString(), 50.0, 0x00203a7f)};
    model.samples() = {filledEntry(QString(), 1.0, 0x00010203)};
    m_window->showSample(1);
    // The lowest byte of the stored colour is red, so 0x00203a7f reads #7f3a20.
    QCOMPARE(text(QStringLiteral("label_standar")), QStringLiteral("#7f3a20"));
    QCOMPARE(text(QStringLiteral("label_sample")), QStringLiteral("#030201"));
}

void TestMetamerism::illuminantNamesFollowTheSettings()
{
    m_list->setSetting(QStringLiteral("Illuminant/illuminant1"), IlluminantD65);
    m_list->setSetting(QStringLiteral("Illuminant/illuminant2"), IlluminantF12);
    m_list->setSetting(QStringLiteral("Illuminant/illuminant3"), IlluminantTL84);
    // The window was built in init(), before these settings were made, so it is told to take the
    // names again.
    m_window->setIlluminantNames();
    QCOMPARE(text(QStringLiteral("label_ill_1")), QStringLiteral("D65"));
    QCOMPARE(text(QStringLiteral("label_ill_2")), QStringLiteral("F12"));
    QCOMPARE(text(QStringLiteral("label_ill_3")), QStringLiteral("TL84"));
}

void TestMetamerism::sameSpectrumShowsNoDifference()
{
    kq::QualityControlEx &model = kq::model();
    const tx::sample record = colorFixtures::withSpectrum(colorFixtures::peakedSpectrum);
    // Here the entries go in through the model's own methods and not by assigning the lists. The
    // standard goes first, so the sample has something to be compared with.
    model.setStandarSample(kq::SampleEx(QStringLiteral("Std"), record, kq::OriginNone));
    model.addSample(kq::SampleEx(QStringLiteral("Same"), record, kq::OriginNone));
    m_window->showSample(1);
    for (int k = 1; k <= 3; ++k)
        for (const char *caption : {"dL", "da", "db", "dE"})
            QCOMPARE(text(QStringLiteral("label_ill_%1_%2_value").arg(k).arg(QLatin1String(caption))),
                     QStringLiteral("0.00"));
}

void TestMetamerism::namesAreShownAsPlainText()
{
    kq::QualityControlEx &model = kq::model();
    model.standarSamples() = {filledEntry(QStringLiteral("<b>Std</b>"), 50.0, 0)};
    model.samples() = {filledEntry(QStringLiteral("<i>S</i>"), 1.0, 0)};
    m_window->showSample(1);
    // text() returns the same string whether or not markup is rendered, so the format itself has
    // to be checked. An automatic format would render these names as rich text.
    for (const QLabel *label : m_window->findChildren<QLabel *>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(text(QStringLiteral("label_standar")), QStringLiteral("<b>Std</b>"));
    QCOMPARE(m_window->windowModality(), Qt::ApplicationModal);
}

QTEST_MAIN(TestMetamerism)
#include "TestMetamerism.moc"
