/*
 * Checks how illuminantEx turns the configured illuminants and observer into three weighting
 * tables. Tests write keys to the settings file, then construct the object or call update(), since
 * the tables change at those two moments and not when the file does. Results are checked by white
 * point or byte for byte against buildWeightingTable. The table addresses must stay the same
 * across update(), because callers keep the pointers.
 */
#include "AppFolderFixture.h"
#include "NearlyEqual.h"
#include "Settings.h"
#include "illuminant.h"
#include "illuminantEx.h"
#include "observer.h"

#include <QSettings>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

QStringList debugMessages;

void collectDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Other message types are dropped while this handler is installed.
    if (type == QtDebugMsg)
        debugMessages << message;
}

void setValue(const QString &key, const QVariant &value)
{
    // The local QSettings writes its changes out when it is destroyed, so the file is up to date
    // once this returns.
    QSettings settings(configFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

} // namespace

class TestIlluminantEx : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaultsAreIlluminantAWithTheTwoDegreeObserver();
    void settingsChooseTheTables();
    void tablesAreThoseOfTheBuilder();
    void pointersSurviveUpdate();
    void configChangeWaitsForUpdate();
    void constructionWritesOneDebugLine();

private:
    std::unique_ptr<AppFolderFixture> m_folder;
};

void TestIlluminantEx::init()
{
    // The fixture is built anew for each test function; the defaults test needs a configuration
    // without the keys the other tests write.
    m_folder = std::make_unique<AppFolderFixture>();
}

void TestIlluminantEx::cleanup()
{
    m_folder.reset();
}

void TestIlluminantEx::defaultsAreIlluminantAWithTheTwoDegreeObserver()
{
    // White points summed by hand from the printed tables over 400..710 nm.
    const illuminantEx tables;
    for (const tx::illuminant *table :
         {tables.illuminant1(), tables.illuminant2(), tables.illuminant3()}) {
        QVERIFY(table);
        TX_COMPARE_NEAR(table->Xn, 109.75786579285018, 1e-12);
        QCOMPARE(table->Yn, 100.0);
        TX_COMPARE_NEAR(table->Zn, 35.530123328689804, 1e-12);
        QCOMPARE(table->flag_use, 1);
    }
}

void TestIlluminantEx::settingsChooseTheTables()
{
    setValue("Illuminant/illuminant2", int(IlluminantD65));
    // The observer applies to all three tables: the first keeps its default illuminant, yet its Xn
    // moves from 109.76 to 111.11.
    setValue("Observer/observer", 1);
    const illuminantEx tables;
    TX_COMPARE_NEAR(tables.illuminant2()->Xn, 94.80098720457792, 1e-12);
    TX_COMPARE_NEAR(tables.illuminant2()->Zn, 107.3489780852992, 1e-12);
    TX_COMPARE_NEAR(tables.illuminant1()->Xn, 111.11201212750365, 1e-12);
    TX_COMPARE_NEAR(tables.illuminant3()->Zn, 35.19363936676583, 1e-12);
    QCOMPARE(tables.illuminant2()->flag_use, 1);
}

void TestIlluminantEx::tablesAreThoseOfTheBuilder()
{
    setValue("Illuminant/illuminant1", int(IlluminantTL84));
    setValue("Illuminant/illuminant3", int(IlluminantTL84));
    const illuminantEx tables;
    // Observer 0 is the one in force when the key is not set.
    const ObserverFunctions &functions = ObserverTables::instance().get(0);
    tx::illuminant expected;
    buildWeightingTable(&expected, functions.x.data(), functions.y.data(), functions.z.data(),
                        IlluminantTables::instance().get(IlluminantTL84).data());
    // The comparison covers the whole struct, so the flag must match the 1 that illuminantEx sets.
    expected.flag_use = 1;
    QCOMPARE(std::memcmp(tables.illuminant1(), &expected, sizeof expected), 0);
    QCOMPARE(std::memcmp(tables.illuminant3(), &expected, sizeof expected), 0);
}

void TestIlluminantEx::pointersSurviveUpdate()
{
    illuminantEx tables;
    const tx::illuminant *first = tables.illuminant1();
    const tx::illuminant *second = tables.illuminant2();
    const tx::illuminant *third = tables.illuminant3();

    setValue("Illuminant/illuminant1", int(IlluminantD65));
    setValue("Illuminant/illuminant3", int(IlluminantF10));
    tables.update();
    QCOMPARE(tables.illuminant1(), first);
    QCOMPARE(tables.illuminant2(), second);
    QCOMPARE(tables.illuminant3(), third);
    // Read through the pointer taken before update(), which shows that the table was rewritten in
    // place. The second illuminant was not changed and keeps the Xn of 109.76.
    TX_COMPARE_NEAR(first->Xn, 94.96894357444737, 1e-12);
    TX_COMPARE_NEAR(first->Zn, 108.7039003824584, 1e-12);
    TX_COMPARE_NEAR(second->Xn, 109.75786579285018, 1e-12);
    QVERIFY(std::memcmp(third, second, sizeof *third) != 0);
}

void TestIlluminantEx::configChangeWaitsForUpdate()
{
    illuminantEx tables;
    // A copy, not a pointer, because update() overwrites the table itself.
    const tx::illuminant before = *tables.illuminant1();
    setValue("Illuminant/illuminant1", int(IlluminantD65));
    QCOMPARE(std::memcmp(tables.illuminant1(), &before, sizeof before), 0);
    tables.update();
    QVERIFY(std::memcmp(tables.illuminant1(), &before, sizeof before) != 0);
}

void TestIlluminantEx::constructionWritesOneDebugLine()
{
    debugMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectDebug);
    {
        illuminantEx tables;
        // The count of one below covers this call too: update() must not write the line again.
        tables.update();
    }
    // Put back before the comparison, so that a failure is reported through the usual handler.
    qInstallMessageHandler(previous);
    QCOMPARE(debugMessages.count(QStringLiteral("illuminantEx")), 1);
}

QTEST_GUILESS_MAIN(TestIlluminantEx)
#include "TestIlluminantEx.moc"
