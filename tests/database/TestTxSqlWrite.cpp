/*
 * Stores recipes, colorants, coefficients and spectra through kq::TxSql and reads the rows back
 * with plain SQL from the fixture, so an error shared by a writer and its reader cannot hide. Two
 * kinds of failure are kept apart. A value that a writer refuses is logged before any statement
 * runs, while a statement that fails midway is a fatal stop and must be rolled back. The file is
 * compared byte by byte in both cases. Samples pass through the shared QualityControlEx instance,
 * which cleanup() empties between tests.
 */
#include "ColorantIdentity.h"
#include "ColourSchema.h"
#include "DatabaseFixture.h"
#include "FatalStopFixture.h"
#include "FormulaComposition.h"
#include "FormulaEx.h"
#include "QualityControlEx.h"
#include "Settings.h"
#include "TxSql.h"

#include <QSettings>
#include <QtTest>

#include <cmath>
#include <limits>

// nextNumero_data() uses QVector<int> as a column type, which Qt's meta-type system has to know.
Q_DECLARE_METATYPE(QVector<int>)

// Numbering, the rows the writers store, the generic readers, and what a failed write
// leaves behind.
class TestTxSqlWrite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nextNumero_data();
    void nextNumero();
    void saveFormulaRow();
    void saveFormulaNumbers();
    void saveFormulaQuantitySetting();
    void saveFormulaBeyondTenColorants();
    void saveFormulaRefusesQuantityNotAboveZero_data();
    void saveFormulaRefusesQuantityNotAboveZero();
    void namesStoredVerbatim_data();
    void namesStoredVerbatim();
    void lookupsWithoutRow();
    void recordListAndSpectra();
    void coefficients_data();
    void coefficients();
    void selectColumns();
    void formulaComposition();
    void insertSamples();
    void insertSamplesRefusals();
    void failedMultiRowWriteChangesNothing_data();
    void failedMultiRowWriteChangesNothing();
    void insertColorantRounds();
    void genericStatements();
    void writersRefuseBeforeAnyStatement_data();
    void writersRefuseBeforeAnyStatement();

private:
    kq::FormulaEx recipe(const QVector<kq::FormulaColorant> &colorants) const;
    void insertColorant(const QString &file, int numero, const QString &name);
    int tableCount() const;

    std::unique_ptr<DatabaseFixture> m_fixture;
    std::unique_ptr<FatalStopFixture> m_failures;
};

// The numbers given here, White 1, Red 2 and Blue 3, are the ones expected later in the numMatiere
// columns.
void TestTxSqlWrite::init()
{
    m_fixture = std::make_unique<DatabaseFixture>();
    m_failures = std::make_unique<FatalStopFixture>();
    insertColorant("Pigments", 1, "White");
    insertColorant("Pigments", 2, "Red");
    insertColorant("Pigments", 3, "Blue");
}

void TestTxSqlWrite::cleanup()
{
    // QualityControlEx is one instance for the whole process, so samples left in it would shift
    // the indexes used by the next test.
    kq::QualityControlEx::instance()->clear();
    m_fixture.reset();
    m_failures.reset();
}

kq::FormulaEx TestTxSqlWrite::recipe(const QVector<kq::FormulaColorant> &colorants) const
{
    tx::sample predicted;
    for (int band = 0; band < 32; ++band)
        predicted.reflectance[band] = 12.3456789 + band;
    return kq::FormulaEx(predicted, colorants, 0.5, "Pigments", 0, false);
}

void TestTxSqlWrite::insertColorant(const QString &file, int numero, const QString &name)
{
    QVERIFY(m_fixture->exec("INSERT INTO MATIERES (numero, nom, fichier) VALUES (?, ?, ?)", {numero, name, file}));
}

// A name that managed to run as SQL and drop or create a table would change this number.
int TestTxSqlWrite::tableCount() const
{
    return m_fixture->value("SELECT count(*) FROM sqlite_master WHERE type = 'table'").toInt();
}

void TestTxSqlWrite::nextNumero_data()
{
    QTest::addColumn<QVector<int>>("numeros");
    QTest::addColumn<int>("next");
    QTest::newRow("new file") << QVector<int>{} << 1;
    // The next number is the highest plus one. Counting rows would give 4 here and filling the gap
    // would give 3.
    QTest::newRow("gap below the highest") << QVector<int>{1, 2, 5} << 6;
    // Numbers must be compared as integers. As text "9" is above "10", and the answer would be 10,
    // which is already taken.
    QTest::newRow("past nine") << QVector<int>{9, 10, 2} << 11;
}

void TestTxSqlWrite::nextNumero()
{
    QFETCH(QVector<int>, numeros);
    QFETCH(int, next);
    for (int numero : numeros)
        QVERIFY(m_fixture->exec("INSERT INTO FORMULES (fichier, numero) VALUES ('F', ?)", {numero}));
    // A high number in another file must not influence the result.
    QVERIFY(m_fixture->exec("INSERT INTO FORMULES (fichier, numero) VALUES ('Other', 50)"));
    QCOMPARE(kq::TxSql::instance().nextNumero("FORMULES", "F"), next);
    QCOMPARE(kq::TxSql::instance().nextNumero("formules", "F"), next);
}

// Each concentration is the quantity divided by the total of 100, so 70 becomes 0.7. "Missing" is
// not in MATIERES: it gets number 0 but still counts among the 3 colorants and keeps its
// concentration 0.05. The unused fourth place is NULL, which differs from that 0.
void TestTxSqlWrite::saveFormulaRow()
{
    kq::TxSql::instance().saveFormula("Pigments", "Recipes", "Rose",
                                      recipe({{"White", 70}, {"Red", 25}, {"Missing", 5}}));
    // The two typeof() columns show that numbers are stored as integer and real, not as text.
    const QStringList columns{"fichier", "numero", "nom", "fichMatiere", "nbMatieresConstituantes",
                              "epaisseur", "epaisseurN", "quantiteTotale", "numMatiere1", "numMatiere2",
                              "numMatiere3", "numMatiere4", "concentration1", "concentration2",
                              "concentration3", "concentration4", "ref400", "ref710", "estCoupage",
                              "operateur", "typeof(numero)", "typeof(ref400)"};
    const QList<QVariantList> rows = m_fixture->rows("SELECT " + columns.join(", ") + " FROM FORMULES");
    QCOMPARE(rows.size(), 1);
    const QVariantList expected{"Recipes", 1, "Rose", "Pigments", 3, 1.0, 1.0, 100.0, 1, 2, 0, QVariant(),
                                0.7, 0.25, 0.05, QVariant(), 12.3457, 43.3457, QVariant(), QVariant(),
                                "integer", "real"};
    for (int i = 0; i < columns.size(); ++i)
        QVERIFY2(rows[0][i] == expected[i], qPrintable(columns[i] + ": " + rows[0][i].toString()));
    QVERIFY(m_failures->messages().isEmpty());
}

// Eleven saves carry the numbering past 9, where a comparison as text would give 10 twice. A
// second file starts again at 1. A recipe without colorants is accepted, with a count of 0 and no
// first number.
void TestTxSqlWrite::saveFormulaNumbers()
{
    kq::TxSql &sql = kq::TxSql::instance();
    for (int i = 0; i < 11; ++i)
        sql.saveFormula("Pigments", "Recipes", QStringLiteral("R%1").arg(i), recipe({{"Blue", 10}}));
    sql.saveFormula("Pigments", "Second", "S", recipe({}));
    QCOMPARE(m_fixture->value("SELECT group_concat(numero) FROM (SELECT numero FROM FORMULES "
                              "WHERE fichier = 'Recipes' ORDER BY rowid)").toString(),
             QString("1,2,3,4,5,6,7,8,9,10,11"));
    QCOMPARE(m_fixture->rows("SELECT numero, nbMatieresConstituantes, numMatiere1 FROM FORMULES WHERE fichier = 'Second'"),
             (QList<QVariantList>{{1, 0, QVariant()}}));
}

void TestTxSqlWrite::saveFormulaQuantitySetting()
{
    // The temporary QSettings object writes the file when it is destroyed at the end of this
    // statement, so the save that follows reads the new value.
    QSettings(configFilePath(), QSettings::IniFormat).setValue("MatchColor/quantityForFormulation", 200);
    kq::TxSql::instance().saveFormula("Pigments", "Recipes", "Half", recipe({{"Red", 25}}));
    // 25 / 200 = 0.125, and the total is stored beside it.
    QCOMPARE(m_fixture->rows("SELECT quantiteTotale, concentration1 FROM FORMULES"),
             (QList<QVariantList>{{200.0, 0.125}}));
}

void TestTxSqlWrite::saveFormulaBeyondTenColorants()
{
    QVector<kq::FormulaColorant> colorants;
    for (int i = 0; i < 11; ++i)
        colorants << kq::FormulaColorant("Red", 1);
    // The row has no eleventh colorant column: refused and reported, nothing runs, nothing ends.
    QString error;
    // The expected warning must be announced before the call that logs it. If it does not appear,
    // the test fails.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^saveFormula: A recipe of 11 colorants"));
    QVERIFY(!kq::TxSql::instance().saveFormula("Pigments", "Recipes", "Eleven", recipe(colorants), &error));
    QCOMPARE(error, QStringLiteral("A recipe of 11 colorants cannot be saved: a recipe holds at most 10."));
    QCOMPARE(m_fixture->value("SELECT count(*) FROM FORMULES").toInt(), 0);
    colorants.removeLast();
    error.clear();
    QVERIFY(kq::TxSql::instance().saveFormula("Pigments", "Recipes", "Ten", recipe(colorants), &error));
    QVERIFY(error.isEmpty());
    // Ten is the limit and is still accepted. The tenth place is filled with 2, the number of Red.
    QCOMPARE(m_fixture->value("SELECT numMatiere10 FROM FORMULES").toInt(), 2);
}

void TestTxSqlWrite::saveFormulaRefusesQuantityNotAboveZero_data()
{
    QTest::addColumn<QVariant>("quantity");
    QTest::newRow("0") << QVariant(0);
    QTest::newRow("negative") << QVariant(-5.0);
    // Text that is not a number reads as 0 and is refused like 0.
    QTest::newRow("text") << QVariant("none");
}

// Every concentration is a quantity divided by the setting.
void TestTxSqlWrite::saveFormulaRefusesQuantityNotAboveZero()
{
    // A total of 0 would give infinite concentrations and a negative one negative concentrations,
    // so the setting is checked before the row is built.
    QFETCH(QVariant, quantity);
    QSettings(configFilePath(), QSettings::IniFormat).setValue("MatchColor/quantityForFormulation", quantity);
    QString error;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^saveFormula: The quantity for formulation"));
    QVERIFY(!kq::TxSql::instance().saveFormula("Pigments", "Recipes", "Zero", recipe({{"Red", 25}}), &error));
    QCOMPARE(error, QStringLiteral("The quantity for formulation must be above 0 to save a recipe."));
    QCOMPARE(m_fixture->value("SELECT count(*) FROM FORMULES").toInt(), 0);
}

// Each name would go wrong if it were pasted into a statement: the quote ends the text early, and
// "?1" or ":name" outside quotes would pass for a parameter. The comma would split a list that is
// joined and cut again.
void TestTxSqlWrite::namesStoredVerbatim_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("statement") << "x'); DROP TABLE SPECTRES;--";
    QTest::newRow("quote") << "O'Neil";
    QTest::newRow("comma") << "a,b";
    QTest::newRow("chinese") << "涂料";
    QTest::newRow("placeholder") << "?1 :name";
}

void TestTxSqlWrite::namesStoredVerbatim()
{
    QFETCH(QString, name);
    // The same text serves as colorant file and colorant name, and below also as recipe file and
    // recipe name, so one round passes it through each of these columns and through the lookups.
    insertColorant(name, 1, name);
    kq::TxSql &sql = kq::TxSql::instance();
    sql.saveFormula(name, name, name, recipe({{name, 50}}));
    QCOMPARE(sql.colorantNumero(name, name), 1);
    QCOMPARE(sql.nextNumero("FORMULES", name), 2);
    QVERIFY(sql.files("FORMULES").contains(name));
    QCOMPARE(sql.colorantNames(name), QStringList{name});
    QCOMPARE(m_fixture->rows("SELECT fichier, nom, fichMatiere, numMatiere1 FROM FORMULES"),
             (QList<QVariantList>{{name, name, name, 1}}));
    // All 9 tables are still there, with no new one.
    QCOMPARE(tableCount(), 9);
    QVERIFY(m_failures->messages().isEmpty());
}

// The two lookups mark "no row" differently. Numbers start at 1, so 0 is free for an unknown
// colorant. A recipe can have 0 colorants, so its count needs -1.
void TestTxSqlWrite::lookupsWithoutRow()
{
    kq::TxSql &sql = kq::TxSql::instance();
    QCOMPARE(sql.colorantNumero("Pigments", "Nobody"), 0);
    QCOMPARE(sql.colorantNumero("Elsewhere", "Red"), 0);
    QCOMPARE(sql.formulaColorantCount("Recipes", 1), -1);
    sql.saveFormula("Pigments", "Recipes", "Two", recipe({{"Red", 40}, {"Blue", 60}}));
    QCOMPARE(sql.formulaColorantCount("Recipes", 1), 2);
    QCOMPARE(sql.formulaColorantCount("Recipes", 2), -1);
}

// Number 2 is stored twice, between and after higher numbers, to show how duplicates and order are
// handled. recordList() sorts by number as an integer, giving 2, 2, 9, 10, and keeps equal numbers
// in stored order.
void TestTxSqlWrite::recordListAndSpectra()
{
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "T", 10, "ten", 100));
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "T", 2, "two", 20));
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "T", 9, "nine", 90));
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "T", 2, "two again", 25));
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "U", 1, "other file", 1));
    kq::TxSql &sql = kq::TxSql::instance();

    QVector<QString> names{"stale"};
    QVector<int> numeros{99};
    sql.recordList("STANDARD", "T", names, numeros);
    QCOMPARE(numeros, (QVector<int>{2, 2, 9, 10}));
    QCOMPARE(names, (QVector<QString>{"two", "two again", "nine", "ten"}));

    // The spectra of all rows with the number are joined: two rows give 64 values, the second
    // starting at index 32. A caller that expects one spectrum cannot assume 32 values.
    const QVector<double> twice = sql.reflectanceByNumero("STANDARD", "T", 2);
    QCOMPARE(twice.size(), 64);
    QCOMPARE(twice[0], 20.0);
    QCOMPARE(twice[32], 25.0);
    QVERIFY(sql.reflectanceByNumero("STANDARD", "T", 3).isEmpty());

    // Here each row has a vector of its own, in line with the numbers and names. The last is
    // "ten", which starts at 100 and reaches 131 at band 31.
    QVector<QVector<double>> spectra{{1.0}};
    sql.allReflectances("standard", "T", spectra, numeros, names);
    QCOMPARE(numeros, (QVector<int>{2, 2, 9, 10}));
    QCOMPARE(names.last(), QString("ten"));
    QCOMPARE(spectra.size(), 4);
    QCOMPARE(spectra[3].size(), 32);
    QCOMPARE(spectra[3][31], 131.0);
    sql.allReflectances("STANDARD", "none", spectra, numeros, names);
    QVERIFY(spectra.isEmpty() && numeros.isEmpty() && names.isEmpty());
}

// The lower-case row shows that the two parts of the result follow different rules: the flags are
// found in any letter case, the coefficients only under the exact name COEFK or COEFS.
void TestTxSqlWrite::coefficients_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<double>("first");
    QTest::newRow("COEFK") << "COEFK" << true << 1.5;
    QTest::newRow("COEFS") << "COEFS" << true << 3.5;
    QTest::newRow("coefk") << "coefk" << false << 0.0;
}

void TestTxSqlWrite::coefficients()
{
    QFETCH(QString, table);
    QFETCH(bool, filled);
    QFETCH(double, first);
    tx::colorant colorant;
    // K and S start at different values, so the two tables cannot be confused. Index 0 to 31 is
    // the first coefficient, 32 to 63 the second and 64 to 95 the third.
    for (int i = 0; i < 96; ++i) {
        colorant.coefK[i] = 1.5 + i;
        colorant.coefS[i] = 3.5 + i;
    }
    for (int band = 0; band < 32; ++band) {
        colorant.typek[band] = 3;
        colorant.typeS[band] = 4;
    }
    kq::ColorantIdentity identity;
    identity.setFile("Pigments");
    kq::TxSql &sql = kq::TxSql::instance();
    // One call writes a row to COEFK and a row to COEFS, both under number 2.
    sql.insertCoefficients(2, identity, colorant);

    // c1 starts with an old value to show that it is emptied even when no coefficients are read.
    QVector<double> flags, c1{7}, c2, c3;
    sql.coefficients(table, "Pigments", 2, flags, c1, c2, c3);
    QCOMPARE(flags.size(), 32);
    QCOMPARE(flags[0], table.compare("COEFS", Qt::CaseInsensitive) == 0 ? 4.0 : 3.0);
    QCOMPARE(c1.size(), filled ? 32 : 0);
    if (filled) {
        QCOMPARE(c1[0], first);
        QCOMPARE(c2[0], first + 32);
        // Band 31 of the third block is index 64 + 31 = 95 of the array written above.
        QCOMPARE(c3[31], first + 95);
    }
    // A table without coefficients empties the outputs that the previous call filled.
    sql.coefficients("MATIERES", "Pigments", 2, flags, c1, c2, c3);
    QVERIFY(flags.isEmpty() && c1.isEmpty());
}

// The result is arranged by column: result[0] holds the names of all rows and result[1] their
// values at 710 nm. Column names are matched without regard to letter case, so "NOM" finds nom.
// The values are the start of each spectrum plus 31, so 32 and 33.
void TestTxSqlWrite::selectColumns()
{
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "S", 1, "one", 1));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "S", 2, "two", 2));
    kq::TxSql &sql = kq::TxSql::instance();
    QVector<QList<QVariant>> result;
    QVERIFY(sql.selectColumns("SELECT * FROM SPECTRES WHERE fichier = ? ORDER BY numero", {"S"},
                              {"NOM", "ref710"}, result));
    QCOMPARE(result.size(), 2);
    QCOMPARE(result[0], (QList<QVariant>{"one", "two"}));
    QCOMPARE(result[1], (QList<QVariant>{32.0, 33.0}));

    // A query without rows also returns false, but unlike a failing one it replaces the result,
    // leaving one empty list for the requested column. The return value alone does not tell the
    // two cases apart.
    QVERIFY(!sql.selectColumns("SELECT * FROM SPECTRES WHERE fichier = ?", {"none"}, {"nom"}, result));
    QCOMPARE(result, (QVector<QList<QVariant>>{{}}));

    // A failing statement or a column outside the schema leaves the result as it was.
    result = {{QVariant("kept")}};
    QVERIFY(!sql.selectColumns("SELECT * FROM NOWHERE", {}, {"nom"}, result));
    // SQLite would accept the alias x, but it is not a column of the schema and is therefore
    // refused.
    QVERIFY(!sql.selectColumns("SELECT nom AS x FROM SPECTRES", {}, {"x"}, result));
    QCOMPARE(result, (QVector<QList<QVariant>>{{QVariant("kept")}}));
    QVERIFY(m_failures->messages().isEmpty());
}

// Two recipes share the name "Mix"; the one stored first is returned. The colorants keep the order
// of the recipe, Blue 3 before Red 2. The lists have ten entries, one for each place in the row,
// and unused places read as 0, so count() has to be used to know how many are real.
void TestTxSqlWrite::formulaComposition()
{
    kq::TxSql &sql = kq::TxSql::instance();
    sql.saveFormula("Pigments", "Recipes", "Mix", recipe({{"Blue", 30}, {"Red", 70}}));
    sql.saveFormula("Pigments", "Recipes", "Mix", recipe({{"White", 100}}));
    kq::FormulaComposition composition(5, {1}, {1.0});
    sql.formulaComposition("Recipes", "Mix", composition);
    QCOMPARE(composition.count(), 2);
    QCOMPARE(composition.numeros(), (QVector<int>{3, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(composition.concentrations(), (QVector<double>{0.3, 0.7, 0, 0, 0, 0, 0, 0, 0, 0}));
    sql.formulaComposition("Recipes", "Nothing", composition);
    // An unknown recipe also clears the composition, whose lists are then empty rather than ten
    // zeros.
    QCOMPARE(composition.count(), 0);
    QVERIFY(composition.numeros().isEmpty() && composition.concentrations().isEmpty());
}

// The first argument selects the source and the table: 0 takes samples() into SPECTRES, 1 takes
// standarSamples() into STANDARD. The rows follow the order of the index list, not that of the
// model, and numbering continues after the highest number in the file.
void TestTxSqlWrite::insertSamples()
{
    kq::QualityControlEx &model = *kq::QualityControlEx::instance();
    for (int i = 0; i < 3; ++i) {
        tx::sample record;
        record.reflectance[0] = 10.1234567 * (i + 1);
        // The lowest byte is red, so 0x00332211 has red 11, green 22 and blue 33. The sample
        // without a name is stored as "#112233".
        record.rgb1 = 0x00332211;
        model.samples() << kq::SampleEx(i == 1 ? QString() : QStringLiteral("S%1").arg(i), record, 0);
    }
    model.standarSamples() << kq::SampleEx("Std", tx::sample(), 1);
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 4, "old", 0));

    kq::TxSql &sql = kq::TxSql::instance();
    QVERIFY(sql.insertSamples(0, {2, 1}, "Batch"));
    // Index 2 comes first and gets 5, with 10.1234567 * 3 = 30.3703701 rounded to 30.3704. Index 1
    // gets 6, with 20.2469134 rounded to 20.2469.
    QCOMPARE(m_fixture->rows("SELECT numero, nom, modemesure, uv, ref400 FROM SPECTRES WHERE numero > 4 ORDER BY numero"),
             (QList<QVariantList>{{5, "S2", 1, 0, 30.3704}, {6, "#112233", 1, 0, 20.2469}}));
    // An index given twice is stored twice, under two numbers.
    QVERIFY(sql.insertSamples(1, {0, 0}, "Targets"));
    QCOMPARE(m_fixture->rows("SELECT numero, nom FROM STANDARD ORDER BY numero"),
             (QList<QVariantList>{{1, "Std"}, {2, "Std"}}));
}

// Refused are an empty list, a kind other than 0 and 1, an index past the end and a kind whose
// list is empty. The one sample has index 0, so index 1 is already too high.
void TestTxSqlWrite::insertSamplesRefusals()
{
    kq::QualityControlEx::instance()->samples() << kq::SampleEx("S", tx::sample(), 0);
    kq::TxSql &sql = kq::TxSql::instance();
    QVERIFY(!sql.insertSamples(0, {}, "Batch"));
    QVERIFY(!sql.insertSamples(2, {0}, "Batch"));
    QVERIFY(!sql.insertSamples(0, {1}, "Batch"));
    QVERIFY(!sql.insertSamples(1, {0}, "Batch")); // no standard
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES").toInt(), 0);
    QCOMPARE(m_fixture->value("SELECT count(*) FROM STANDARD").toInt(), 0);
}

// RAISE(ABORT) undoes the statement that fired the trigger but keeps earlier ones. Without a
// transaction around the whole write, the rows stored before the failure would remain.
void TestTxSqlWrite::failedMultiRowWriteChangesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("table");
    // One row is in the table beforehand, so the count reaches 3 after two samples and the third
    // insert fails.
    QTest::newRow("third sample") << "CREATE TRIGGER stop BEFORE INSERT ON SPECTRES WHEN "
                                     "(SELECT count(*) FROM SPECTRES) = 3 BEGIN SELECT RAISE(ABORT, 'third insert'); END"
                                  << "SPECTRES";
    // The COEFK row is written before the COEFS row fails, so it is the one that must disappear.
    QTest::newRow("scattering row") << "CREATE TRIGGER stop BEFORE INSERT ON COEFS "
                                       "BEGIN SELECT RAISE(ABORT, 'third insert'); END"
                                    << "COEFK";
}

void TestTxSqlWrite::failedMultiRowWriteChangesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QString, table);
    kq::QualityControlEx &model = *kq::QualityControlEx::instance();
    for (int i = 0; i < 4; ++i)
        model.samples() << kq::SampleEx(QStringLiteral("S%1").arg(i), tx::sample(), 0);
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "kept", 0));
    QVERIFY(m_fixture->exec(trigger));
    // Read after the trigger is created, since that changes the file too.
    const QByteArray before = fileBytes(m_fixture->path());

    kq::TxSql &sql = kq::TxSql::instance();
    m_failures->expect();
    if (table == "SPECTRES") {
        QVERIFY(!sql.insertSamples(0, {0, 1, 2, 3}, "Batch"));
    } else {
        kq::ColorantIdentity identity;
        identity.setFile("Pigments");
        sql.insertCoefficients(1, identity, tx::colorant());
    }
    QCOMPARE(m_failures->messages().size(), 1);
    // The message starts with the database's own text and also contains the statement.
    QVERIFY(m_failures->messages().at(0).startsWith("third insert"));
    QVERIFY(m_failures->messages().at(0).contains(" INSERT INTO "));
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES").toInt(), 1);
    QCOMPARE(m_fixture->value("SELECT count(*) FROM COEFK").toInt(), 0);
    // The connection is closed before the file is read, so that the comparison sees its final
    // state.
    sql.close();
    QCOMPARE(fileBytes(m_fixture->path()), before);
}

void TestTxSqlWrite::insertColorantRounds()
{
    kq::ColorantIdentity identity;
    identity.setFile("涂料");
    identity.setName("O'Neil");
    kq::TxSql::instance().insertColorant(4, identity, 0.0412345678, 12.3456789, 2);
    QCOMPARE(m_fixture->rows("SELECT numero, nom, fichier, K1, prix, nature FROM MATIERES WHERE numero = 4"),
             (QList<QVariantList>{{4, "O'Neil", "涂料", 0.0412346, 12.3457, 2}}));
}

// rowCount() and execute() take the values for the ? marks as a list. A failing execute() returns
// false without a fatal stop, so its caller has to check it.
void TestTxSqlWrite::genericStatements()
{
    kq::TxSql &sql = kq::TxSql::instance();
    QCOMPARE(sql.rowCount("SELECT * FROM MATIERES WHERE fichier = ?", {"Pigments"}), 3);
    QCOMPARE(sql.rowCount("SELECT * FROM MATIERES WHERE fichier = ?", {"none"}), 0);
    QVERIFY(sql.execute("UPDATE MATIERES SET prix = ? WHERE nom = ?", {2.5, "Red"}));
    QCOMPARE(m_fixture->value("SELECT prix FROM MATIERES WHERE nom = 'Red'").toDouble(), 2.5);
    QVERIFY(!sql.execute("UPDATE NOWHERE SET x = 1"));
    QVERIFY(m_failures->messages().isEmpty());
}

void TestTxSqlWrite::writersRefuseBeforeAnyStatement_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("refusal");
    // The band fixes the column named in the refusal: band 2 is ref420, 400 + 10 * 2. Neither nan
    // nor inf lies in a range, so both must be refused explicitly or by a test that they cannot
    // pass.
    QTest::newRow("NaN, once stored as NULL") << "storeSpectra" << "S" << 2 << nan << "ref420 of S = nan is outside [0, 200]";
    QTest::newRow("infinity") << "storeSpectra" << "S" << 3 << inf << "ref430 of S = inf is outside [0, 200]";
    QTest::newRow("negative") << "storeSpectra" << "S" << 0 << -5.0 << "ref400 of S = -5 is outside [0, 200]";
    // 200.001 lies just above the limit. The range includes its ends, 0 and 200.
    QTest::newRow("above 200 %") << "storeSpectra" << "S" << 31 << 200.001 << "ref710 of S = 200.001 is outside";
    // Blanks alone count as an empty name. Entries are numbered from 1 in the message, so entry 2
    // is index 1 of the list.
    QTest::newRow("blank name") << "storeSpectra" << "   " << 0 << 50.0 << "the name of entry 2 is empty";
    QTest::newRow("NUL in the name, once cut there")
        << "storeSpectra" << QStringLiteral("a%1b").arg(QChar(0)) << 0 << 50.0 << "the name of entry 2 holds a NUL";
    QTest::newRow("standard") << "storeSpectra STANDARD" << "S" << 1 << 1e300 << "ref410 of S = 1e+300 is outside";
    QTest::newRow("sample of the list") << "insertSamples" << "S" << 5 << -1.0 << "ref450 of S = -1 is outside";
    QTest::newRow("K1 of a file") << "storeFileK1" << "" << 0 << 1.5 << "K1 = 1.5 is outside [0, 1]";
    // Here the value is passed as the price; the K1 given with it is within its range, so the
    // price is what gets refused.
    QTest::newRow("colorant price") << "insertColorant" << "Ochre" << 0 << -2.0 << "prix = -2 is outside";
    QTest::newRow("colorant name") << "insertColorant" << " " << 0 << 1.0 << "the colorant name is empty";
    // Band 7 of the first block is coefk1_470.
    QTest::newRow("coefficient") << "insertCoefficients" << "" << 7 << inf << "coefk1_470 = inf is outside";
}

// Every writer checks its values first: a refused one names the field, runs no statement
// and leaves the file as it was. The first entry of a list is good and is not stored either.
void TestTxSqlWrite::writersRefuseBeforeAnyStatement()
{
    QFETCH(QString, writer);
    QFETCH(QString, name);
    QFETCH(int, band);
    QFETCH(double, value);
    QFETCH(QString, refusal);
    tx::sample good;
    std::fill(std::begin(good.reflectance), std::end(good.reflectance), 50.0);
    tx::sample bad = good;
    bad.reflectance[band] = value;
    const QVector<kq::SampleEx> entries{kq::SampleEx("Good", good, 0), kq::SampleEx(name, bad, 0)};
    kq::TxSql &sql = kq::TxSql::instance();
    // Closing first gives a stable file to compare with, and a write would have to open it again.
    sql.close();
    const QByteArray before = fileBytes(m_fixture->path());

    // section() cuts "storeSpectra STANDARD" down to the method name, which starts the log line.
    // The refusal has to be escaped because brackets, dots and the plus of "1e+300" have a meaning
    // in a regular expression.
    const QString logged = writer.section(' ', 0, 0) + ": Nothing was stored: .*" + QRegularExpression::escape(refusal);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logged));
    QString error;
    bool stored = true;
    if (writer.startsWith("storeSpectra")) {
        stored = sql.storeSpectra(writer.endsWith("STANDARD") ? "STANDARD" : "SPECTRES", "Batch", entries, &error);
    } else if (writer == "insertSamples") {
        kq::QualityControlEx::instance()->samples() << entries;
        // This writer takes no error text, so its reason is checked through the log alone. Both
        // entries are requested, the good one first.
        stored = sql.insertSamples(0, {0, 1}, "Batch");
    } else if (writer == "storeFileK1") {
        stored = sql.storeFileK1("Pigments", value, &error);
    } else if (writer == "insertColorant") {
        kq::ColorantIdentity identity;
        identity.setFile("Pigments");
        identity.setName(name);
        sql.insertColorant(4, identity, 0.01, value, 0);
    } else {
        kq::ColorantIdentity identity;
        identity.setFile("Pigments");
        tx::colorant coefficients;
        coefficients.coefK[band] = value;
        sql.insertCoefficients(1, identity, coefficients);
    }
    // insertColorant() and insertCoefficients() give no result here, so stored keeps its initial
    // true for them; "insertCo" matches these two but not insertSamples().
    QVERIFY(!stored || writer.startsWith("insertCo"));
    if (writer.startsWith("store"))
        QVERIFY2(error.startsWith("Nothing was stored: ") && error.contains(refusal), qPrintable(error));
    // A refusal is an ordinary outcome for the caller and must not end the program.
    QVERIFY(m_failures->messages().isEmpty());
    sql.close();
    QCOMPARE(fileBytes(m_fixture->path()), before);
}

QTEST_MAIN(TestTxSqlWrite)
#include "TestTxSqlWrite.moc"
