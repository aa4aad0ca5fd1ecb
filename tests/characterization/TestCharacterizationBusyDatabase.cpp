/*
 * Drives the characterization window through its own controls, saves into an SQLite database that
 * is locked, full or about to receive a bad value, and checks what is left in the model and the
 * tables. A test builds an unsaved colorant with startNewColorant and compares rowCounts from
 * before and after save, which returns the message shown. WorkingSet snapshots tell whether the
 * unsaved work survived a failed save. The lock or page limit must come after the data is set up,
 * because filling the database needs to write.
 */
#include "CharacterizationDriver.h"
#include "FatalStopFixture.h"
#include "TxSql.h"

#include <QPushButton>

#include <algorithm>
#include <limits>

using namespace CharacterizationDriver;

namespace {

// What the operator has not saved yet and must keep whatever the database does.
struct WorkingSet
{
    QVector<QVector<double>> values; // per letdown: cc, reflectance, K, S, flags
    QStringList names;
    QVector<double> coefficients;
    QString colorant;
};

// Copies everything into plain values, so a snapshot does not follow later changes of the model.
// The colorant's identity comes from the window, the rest from the model.
WorkingSet workingSet(const kq::QualityControlEx &model, const Characterization &window)
{
    WorkingSet set;
    for (const tx::letdown &letdown : model.letdowns()) {
        // One flat row per letdown: cc first, then five values for each band, with the flags
        // converted to double.
        QVector<double> values{letdown.cc};
        for (int band = 0; band < tx::bandCount; ++band)
            values << letdown.reflectance[band] << letdown.K[band] << letdown.S[band] << letdown.flag_use_K[band]
                   << letdown.flag_use_S[band];
        set.values << values;
    }
    for (const kq::ColorantIdentity &identity : model.letdownIdentities())
        set.names << identity.name() + '/' + QString::number(identity.mixNumero());
    const tx::colorant &colorant = model.colorant();
    set.coefficients = QVector<double>(std::begin(colorant.coefK), std::end(colorant.coefK))
                       + QVector<double>(std::begin(colorant.coefS), std::end(colorant.coefS));
    const kq::ColorantIdentity &identity = window.colorantIdentity();
    set.colorant = QStringLiteral("%1/%2/%3").arg(identity.file(), identity.name()).arg(identity.numero());
    return set;
}

// Compares doubles exactly, without tolerance. A NaN in either set makes two separately taken
// snapshots unequal, so this suits finite values only.
bool operator==(const WorkingSet &a, const WorkingSet &b)
{
    return a.values == b.values && a.names == b.names && a.coefficients == b.coefficients && a.colorant == b.colorant;
}

} // namespace

// Saving a characterized colorant into a database that another program holds or that is
// full, and values the save refuses: the working set stays, the operator is told once, and
// nothing is stored half.
class TestCharacterizationBusyDatabase : public CharacterizationWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lockedSaveKeepsTheWorkingSet();
    void fullDatabaseStoresNothing();
    void refusedValues_data();
    void refusedValues();

private:
    // A new colorant New of Paints with letdowns A, B, C of Tints, each with K, S and a
    // concentration.
    void startNewColorant();
    // One click of Save; the one message it shows.
    QString save();
    QMap<QString, int> rowCounts() const;

    std::unique_ptr<FatalStopFixture> m_failures;
};

void TestCharacterizationBusyDatabase::init()
{
    startFixtures();
    m_failures = std::make_unique<FatalStopFixture>();
}

// The failure recorder is released last, so it still exists while the other fixtures stop.
void TestCharacterizationBusyDatabase::cleanup()
{
    stopFixtures();
    m_failures.reset();
}

// Letdowns A, B, C get cc 0.25, 0.5, 0.75, S 1.0, 1.5, 2.0 and K starting at 0.1, 0.2, 0.3 in band
// 0. The values differ per letdown, so a mix-up between them shows in the stored rows.
void TestCharacterizationBusyDatabase::startNewColorant()
{
    fillPaintsDatabase();
    openWindow();
    typeInto(child<QComboBox>("comboBox_colorant_file"), QStringLiteral("Paints"));
    typeInto(child<QComboBox>("comboBox_colorant"), QStringLiteral("New"));
    m_window->setSpectralFile(QStringLiteral("Tints"));
    dropCurves({0, 1, 2});
    QCOMPARE(model().letdowns().size(), 3);
    for (int i = 0; i < 3; ++i) {
        tx::letdown &letdown = model().letdowns()[i];
        letdown.cc = 0.25 * (i + 1);
        for (int band = 0; band < tx::bandCount; ++band) {
            letdown.K[band] = 0.1 * (i + 1) + 0.001 * band;
            letdown.S[band] = 1.0 + 0.5 * i;
            // Clears every third band, starting at band i, so both flag states are part of the
            // snapshot.
            letdown.flag_use_K[band] = band % 3 != i;
        }
    }
    model().colorant().coefK[5] = 0.75;
}

// Returns the text only if the click added exactly one message. None, or two and more, give the
// placeholder, which matches no expected text.
QString TestCharacterizationBusyDatabase::save()
{
    const int before = m_boxes->seen().size();
    m_boxes->expect();
    QTest::mouseClick(child<QPushButton>("pushButton_save"), Qt::LeftButton);
    return m_boxes->seen().size() == before + 1 ? m_boxes->seen().last().text : QStringLiteral("<no message>");
}

QMap<QString, int> TestCharacterizationBusyDatabase::rowCounts() const
{
    QMap<QString, int> counts;
    // These are the five tables a save adds rows to. A table name cannot be a bound parameter, so
    // it is put into the text from this fixed list.
    for (const char *table : {"MATIERES", "COEFK", "COEFS", "FORMULES", "KS"})
        counts[table] = m_database->value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    return counts;
}

// The other program holds the file through the save and the reload of the file list after it.
void TestCharacterizationBusyDatabase::lockedSaveKeepsTheWorkingSet()
{
    startNewColorant();
    const WorkingSet before = workingSet(model(), *m_window);
    const QMap<QString, int> counts = rowCounts();
    {
        // The lock lasts until the end of this block. It has to be gone before the counts are read
        // and the second save is tried.
        DatabaseLock lock(m_database->path());
        QVERIFY(lock.isHeld());
        const QString message = save();
        QVERIFY2(message.contains("database is locked") && message.contains(m_database->path()), qPrintable(message));
    }
    // A locked database must end in a message to the operator and not in a fatal stop.
    QVERIFY(m_failures->messages().isEmpty());
    QVERIFY(workingSet(model(), *m_window) == before);
    QCOMPARE(rowCounts(), counts);

    // The same click now succeeds without anything being entered again, so the first attempt lost
    // nothing the save needs.
    QCOMPARE(save(), QStringLiteral("Save success"));
    QMap<QString, int> stored = counts;
    stored["MATIERES"] += 1;
    stored["COEFK"] += 1;
    stored["COEFS"] += 1;
    stored["FORMULES"] += 3;
    stored["KS"] += 3;
    QCOMPARE(rowCounts(), stored);
    // Formula 2 is letdown B: 0.1 * 2 + 0.001 * 0 = 0.2 in band 0.
    QCOMPARE(m_database->value("SELECT K_400 FROM KS WHERE numFormule = 2").toDouble(), 0.2);
    QCOMPARE(m_window->colorantIdentity().numero(), 4);
}

void TestCharacterizationBusyDatabase::fullDatabaseStoresNothing()
{
    startNewColorant();
    const int pages = m_database->fillToPageLimit();
    QVERIFY(pages > 0);
    // SQLite keeps this limit per connection, so it is set on the connection the application
    // itself saves through.
    QVERIFY(kq::TxSql::instance().execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    const QMap<QString, int> counts = rowCounts();
    const WorkingSet before = workingSet(model(), *m_window);
    const QString message = save();
    QVERIFY2(message.contains("database or disk is full") && message.contains(m_database->path()), qPrintable(message));
    QVERIFY(m_failures->messages().isEmpty());
    QCOMPARE(rowCounts(), counts);
    QVERIFY(workingSet(model(), *m_window) == before);
    // Closes the application's connection first, so the integrity check looks at the file as the
    // failed save left it.
    kq::TxSql::instance().close();
    QCOMPARE(m_database->integrity(), QStringLiteral("ok"));
}

// The message column is a part of the expected text, which names the refused column and, for
// letdown values, the letdown. The value column counts only where field names one of the targets
// in refusedValues.
void TestCharacterizationBusyDatabase::refusedValues_data()
{
    QTest::addColumn<QString>("colorant");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("message");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("K not a number") << "New" << "" << "K" << nan << "K_400 of the letdown B";
    QTest::newRow("S infinite") << "New" << "" << "S" << std::numeric_limits<double>::infinity()
                                << "S_400 of the letdown B";
    // 1e300 is finite, so a test for NaN and infinity alone would let it through.
    QTest::newRow("S absurd") << "New" << "" << "S" << 1e300 << "S_400 of the letdown B";
    QTest::newRow("concentration above 1") << "New" << "" << "cc" << 1.5 << "concentration1 of the letdown B";
    QTest::newRow("concentration below 0") << "New" << "" << "cc" << -0.1 << "concentration1 of the letdown B";
    QTest::newRow("reflectance absurd") << "New" << "" << "reflectance" << 1e300 << "ref400 of the letdown B";
    QTest::newRow("coefficient nan") << "New" << "" << "coefficient" << nan << "coefs1_400";
    QTest::newRow("price absurd") << "New" << "1e300" << "" << 0.0 << "prix";
    QTest::newRow("price below 0") << "New" << "-3" << "" << 0.0 << "prix";
    QTest::newRow("name of spaces") << "   " << "" << "" << 0.0 << "Please enter a colorant name!";
    // The NUL is joined on as a QChar because a plain C string would end there and leave only
    // "Ne".
    QTest::newRow("name with NUL") << QString("Ne") + QChar(0) + "w" << "" << "" << 0.0 << "NUL";
}

void TestCharacterizationBusyDatabase::refusedValues()
{
    QFETCH(QString, colorant);
    QFETCH(QString, price);
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QString, message);
    startNewColorant();
    if (colorant != QStringLiteral("New"))
        typeInto(child<QComboBox>("comboBox_colorant"), colorant);
    child<QLineEdit>("lineEdit_price")->setText(price);
    // Index 1 is letdown B, the one the messages name. Only one value is spoiled, after valid data
    // is in place, so the refusal can have no other cause.
    tx::letdown &letdown = model().letdowns()[1];
    if (field == "K")
        letdown.K[0] = value;
    else if (field == "S")
        letdown.S[0] = value;
    else if (field == "cc")
        letdown.cc = value;
    else if (field == "reflectance")
        letdown.reflectance[0] = value;
    else if (field == "coefficient")
        model().colorant().coefS[0] = value;
    const QMap<QString, int> counts = rowCounts();
    const QString shown = save();
    QVERIFY2(shown.contains(message), qPrintable(shown));
    QCOMPARE(rowCounts(), counts);
    // Number 0 shows that the colorant still counts as not stored; a successful save would have
    // given it a number.
    QCOMPARE(m_window->colorantIdentity().numero(), 0);
}

QTEST_MAIN(TestCharacterizationBusyDatabase)
#include "TestCharacterizationBusyDatabase.moc"
