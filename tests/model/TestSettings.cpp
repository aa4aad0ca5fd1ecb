/*
 * Exercises the reading and writing of settings kept in config.ini, along with the label, name and
 * file lists derived from them. Qt Test calls init and cleanup around every test function and
 * every data row, so each starts in a newly made application folder with no settings left from the
 * one before. A test usually writes raw keys through setValue and then calls the free functions or
 * model readers, which must pick the values up from the file. Several tests also pin what is
 * returned for absent, unknown or out-of-range values.
 */
#include "AppFolderFixture.h"
#include "QualityControlEx.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaultsWithoutConfigFile();
    void configFileLivesInTheApplicationFolder();
    void headerLabels_data();
    void headerLabels();
    void formulaNames_data();
    void formulaNames();
    void databaseFilesListsRegularMatchingFiles();
    void databaseFilesWithoutFolderIsEmpty();
    void languageTypeIsReadFromTheFile();
    void illuminantNamesFollowTheSettings();
    void outOfRangeIndicesReadAsDefaults_data();
    void outOfRangeIndicesReadAsDefaults();
    void keyTableFollowsTheEnumeration();
    void modelReadersFollowTheFile_data();
    void modelReadersFollowTheFile();

private:
    void setValue(const QString &key, const QVariant &value);
    // Held by pointer so that it can be rebuilt for each test or row.
    std::unique_ptr<AppFolderFixture> m_folder;
};

void TestSettings::init()
{
    m_folder = std::make_unique<AppFolderFixture>();
}

void TestSettings::cleanup()
{
    // Destroys the old folder before the next init. Without this, make_unique would build the new
    // fixture while the old one still existed.
    m_folder.reset();
}

// The local QSettings writes its change out when it is destroyed on return, so a reader called
// next finds the value in the file.
void TestSettings::setValue(const QString &key, const QVariant &value)
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

void TestSettings::defaultsWithoutConfigFile()
{
    QCOMPARE(languageType(), 0);
    QCOMPARE(sampleTableHeaderLabels(),
             QStringList({"Number", "Colors", "Name", "L*", "a*", "b*", "dL*", "da*", "db*", "dE*", "MI", "Visible"}));
    QCOMPARE(illuminantNames(), QStringList({"A", "A", "A"}));
    QCOMPARE(illuminantIndexSetting(2), 0);
    QCOMPARE(observerIndexSetting(), 0);
    // Reading defaults must not create the file as a side effect.
    QVERIFY(!QFile::exists(configFilePath()));
}

void TestSettings::configFileLivesInTheApplicationFolder()
{
    QCOMPARE(configFilePath(), m_folder->path() + "/config.ini");
    setLanguageType(1);
    QVERIFY(QFile::exists(m_folder->filePath("config.ini")));
}

void TestSettings::headerLabels_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("diff");
    QTest::addColumn<QStringList>("block");

    // The second number is the position of the formula in the system's list in formulaNames_data:
    // 1 and 2 select CMC there. The formula can change the labels too, as CMC ends in dE but
    // formula 1 in dE*.
    QTest::newRow("LabCh CMC") << 1 << 2 << QStringList({"L*", "C*", "h*", "dL*", "dC*", "dh*", "dE"});
    QTest::newRow("LabCh 94") << 1 << 1 << QStringList({"L*", "C*", "h*", "dL*", "dC*", "dh*", "dE*"});
    QTest::newRow("Hunter") << 2 << 0 << QStringList({"L", "a", "b", "dL", "da", "db", "dE"});
    QTest::newRow("Luv") << 3 << 0 << QStringList({"L*", "u*", "v*", "dL*", "dU*", "dV*", "dE*"});
    QTest::newRow("LuvCh") << 4 << 0 << QStringList({"L*", "C*", "h*", "dL*", "dC*", "dH*", "dE*"});
    QTest::newRow("UCS") << 5 << 0 << QStringList({"U*", "V*", "W*", "dU*", "dV*", "dW*", "dE*"});
    QTest::newRow("XYZ") << 6 << 0 << QStringList({"X", "Y", "Z", "dX", "dY", "dZ", "dE*"});
    QTest::newRow("FMC-2") << 6 << 1 << QStringList({"X", "Y", "Z", "dL", "dCrg", "dCyb", "dE"});
    QTest::newRow("Yxy") << 7 << 0 << QStringList({"Y", "x", "y", "dY", "dx", "dy", "dE*"});
    QTest::newRow("NBS") << 7 << 1 << QStringList({"Y", "x", "y", "dY", "dL", "dC", "dE"});
    // A pair with no block of its own yields only the five fixed labels, three before and two
    // after.
    QTest::newRow("Lab with a formula it lacks") << 0 << 1 << QStringList();
    QTest::newRow("unknown system") << 9 << 0 << QStringList();
}

void TestSettings::headerLabels()
{
    QFETCH(int, system);
    QFETCH(int, diff);
    QFETCH(QStringList, block);

    setValue("Cie/system", system);
    setValue("Cie/diff", diff);
    const QStringList expected = QStringList({"Number", "Colors", "Name"}) + block + QStringList({"MI", "Visible"});
    QCOMPARE(sampleTableHeaderLabels(), expected);
}

void TestSettings::formulaNames_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("0") << 0 << QStringList({"CIE Lab"});
    QTest::newRow("1") << 1 << QStringList({"CIE LabCh 76", "CIE LabCh 94", "CMC"});
    QTest::newRow("6") << 6 << QStringList({"CIE XYZ", "FMC-2"});
    QTest::newRow("7") << 7 << QStringList({"CIE Yxy", "NBS"});
    QTest::newRow("8") << 8 << QStringList({"CIE Lab"});
    // The cast to unsigned turns -1 into 4294967295, so this checks the far end of the range,
    // while 8 is the first index past the eight systems.
    QTest::newRow("negative") << -1 << QStringList({"CIE Lab"});
}

void TestSettings::formulaNames()
{
    QFETCH(int, system);
    QFETCH(QStringList, names);
    QCOMPARE(differenceFormulaNames(unsigned(system)), names);
    QCOMPARE(colorSystemNames().size(), 8);
    QCOMPARE(colorSystemNames().at(5), QString("UCS - CIE64"));
}

void TestSettings::databaseFilesListsRegularMatchingFiles()
{
    // Only a.sqlite and B.db may be listed. The others differ by upper-case suffix, wrong suffix,
    // being hidden, or lying outside Databases. The expected order ignores case, since plain
    // character order would put B.db first.
    for (const char *name : {"Databases/a.sqlite", "Databases/B.db", "Databases/c.DB", "Databases/notes.txt",
                             "Databases/.hidden.db", "Databases/Z.sqlite.bak", "Databases/Demo.sqlite.bak",
                             "target.db"})
        QVERIFY(m_folder->writeFile(name, "x"));
    // A directory with a matching name, which must be left out.
    QVERIFY(QDir().mkpath(m_folder->filePath("Databases/d.db")));
    // The link points to an existing file, so it is left out for being a link and not for being
    // broken.
    QVERIFY(QFile::link(m_folder->filePath("target.db"), m_folder->filePath("Databases/link.db")));
    QCOMPARE(databaseFiles(), QStringList({"a.sqlite", "B.db"}));
}

void TestSettings::databaseFilesWithoutFolderIsEmpty()
{
    QVERIFY(databaseFiles().isEmpty());
}

void TestSettings::languageTypeIsReadFromTheFile()
{
    setLanguageType(1);
    QCOMPARE(languageType(), 1);
    QSettings settings(configFilePath(), QSettings::IniFormat);
    QCOMPARE(settings.value("Language/type").toInt(), 1);
    settings.setValue("Language/type", 0);
    // This object is still alive, so sync writes the change now instead of at destruction. The
    // next read must return 0, not the 1 set earlier.
    settings.sync();
    QCOMPARE(languageType(), 0);
}

void TestSettings::illuminantNamesFollowTheSettings()
{
    setValue("Illuminant/illuminant1", 5);
    setValue("Illuminant/illuminant2", 13);
    setValue("Illuminant/illuminant3", 3);
    QCOMPARE(illuminantNames(), QStringList({"D65", "TL84", "CWF"}));
    QCOMPARE(illuminantIndexSetting(1), 5);
    QCOMPARE(illuminantIndexSetting(2), 13);
}

void TestSettings::outOfRangeIndicesReadAsDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    // 14 is one past 13, the highest index used in illuminantNamesFollowTheSettings.
    QTest::newRow("illuminant 14") << "Illuminant/illuminant2" << QVariant(14);
    QTest::newRow("illuminant -1") << "Illuminant/illuminant2" << QVariant(-1);
    QTest::newRow("illuminant huge") << "Illuminant/illuminant2" << QVariant(2147483647);
    QTest::newRow("observer 2") << "Observer/observer" << QVariant(2);
    QTest::newRow("observer -3") << "Observer/observer" << QVariant(-3);
}

void TestSettings::outOfRangeIndicesReadAsDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    setValue("Illuminant/illuminant1", 5);
    setValue(key, value);
    // Must be registered before the read that warns. Each call covers one message, and the test
    // fails if that message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside"));
    if (key.startsWith("Observer")) {
        QCOMPARE(observerIndexSetting(), 0);
    } else {
        QCOMPARE(illuminantIndexSetting(2), 0);
        // illuminantNames reads the bad index again and warns once more. Illuminant 1 keeps its 5,
        // D65, so one bad entry doesn't reset its neighbours.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside"));
        QCOMPARE(illuminantNames(), QStringList({"D65", "A", "A"}));
    }
}

// Every key once, at the place of its Setting, and an absent key reads as its default.
void TestSettings::keyTableFollowsTheEnumeration()
{
    const std::vector<tx::SettingEntry> &table = tx::settingTable();
    // Relies on LanguageType being the last enumerator. With the position check in the loop, each
    // value from 0 up to it has exactly one entry.
    QCOMPARE(int(table.size()), int(tx::Setting::LanguageType) + 1);
    QSet<QString> keys;
    for (std::size_t i = 0; i < table.size(); ++i) {
        QCOMPARE(int(table[i].setting), int(i));
        QVERIFY2(!keys.contains(table[i].key), qPrintable(table[i].key));
        keys.insert(table[i].key);
        QCOMPARE(tx::readSetting(table[i].setting), table[i].defaultValue);
    }
    QCOMPARE(tx::settingKey(tx::illuminantSetting(3)), QStringLiteral("Illuminant/illuminant3"));
    QVERIFY(!QFile::exists(configFilePath()));
}

namespace {

using ModelReader = double (*)();

// Indexed by the reader column of modelReadersFollowTheFile_data, so both must keep the same
// order. The captureless lambdas convert to plain function pointers, and returning double lets one
// test body compare them all.
const ModelReader modelReaders[] = {
    [] { return double(kq::QualityControlEx::cieSystem()); },
    [] { return double(kq::QualityControlEx::cieDiff()); },
    [] { return kq::QualityControlEx::matchColorDE(); },
    [] { return double(kq::QualityControlEx::matchColorIteration()); },
    [] { return kq::QualityControlEx::quantityForFormulation(); },
    [] { return kq::QualityControlEx::maximumQuantityToAdd(); },
};

} // namespace

// The readers of the working model take the documented defaults while a key is absent
// and the stored value once it is there.
void TestSettings::modelReadersFollowTheFile_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("absent");
    QTest::addColumn<double>("stored");

    // Each stored value differs from its default, so a reader that ignored the file would fail.
    QTest::newRow("system") << 0 << "Cie/system" << 0.0 << 7.0;
    QTest::newRow("formula") << 1 << "Cie/diff" << 0.0 << 2.0;
    QTest::newRow("dE") << 2 << "MatchColor/dE" << 0.2 << 1.5;
    QTest::newRow("iteration") << 3 << "MatchColor/iteration" << 1.0 << 5.0;
    QTest::newRow("quantity") << 4 << "MatchColor/quantityForFormulation" << 100.0 << 250.0;
    QTest::newRow("maximum addition") << 5 << "MatchColor/maximumQuantityToAdd" << 100.0 << 40.0;
}

void TestSettings::modelReadersFollowTheFile()
{
    QFETCH(int, reader);
    QFETCH(QString, key);
    QFETCH(double, absent);
    QFETCH(double, stored);

    // Has to come before setValue, while the key is still absent.
    QCOMPARE(modelReaders[reader](), absent);
    setValue(key, stored);
    QCOMPARE(modelReaders[reader](), stored);
}

// Runs without a GUI application object. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
