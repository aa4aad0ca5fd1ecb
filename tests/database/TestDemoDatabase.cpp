/*
 * Tests the demo database against the schema, the Kubelka-Munk calculations and the program's own
 * database classes. Before a test runs, a fresh copy of the database takes the place of the
 * fixture's Demo.sqlite, and the tests read it with plain SQL through that fixture. Stored spectra
 * are checked by loading the stored colorant coefficients, mixing them again and comparing the
 * result band by band. The fixture's current database is shared state: tests that compare two
 * databases switch it back and forth and must leave the right one selected before the next query.
 */
#include "ColourSchema.h"
#include "DatabaseFixture.h"
#include "KubelkaMunk.h"
#include "Sqlite.h"
#include "TxSql.h"

#include <QtTest>

#include <cmath>

namespace {

// Reads a slice of a wide query result as numbers. A position past the end of the row yields 0
// instead of failing, so first and count must agree with the column order of the query.
QVector<double> numbers(const QVariantList &row, int first, int count)
{
    QVector<double> values;
    for (int i = first; i < first + count; ++i)
        values << row.value(i).toDouble();
    return values;
}

// The colorants of the database as stored, and what mixing them gives.
struct StoredColorants
{
    // Keyed by file name and colorant number together, because a number identifies a colorant only
    // within its file.
    QHash<QPair<QString, int>, tx::colorant> colorants;
    QHash<QString, double> k1; // of the file's lowest-numbered colorant
    double internal[4] = {};   // ka2, kb2, kc2, kd2

    // The reflectance in percent of colorants of a file mixed at the given shares.
    QVector<double> mix(const QString &file, const QVector<QPair<int, double>> &recipe) const
    {
        // The recipe pairs a colorant number with its share and must hold at least one entry,
        // since the result is read from mixture[0].
        QVector<tx::colorant> parts;
        QVector<tx::letdown> mixture(recipe.size());
        for (int i = 0; i < recipe.size(); ++i) {
            // A number that is not stored gives a default-constructed colorant here rather than an
            // error, so a wrong key shows up only as a spectrum that does not match.
            parts << colorants.value({file, recipe[i].first});
            mixture[i].cc = recipe[i].second;
        }
        // The order matters: the mixing step leaves its result in the first letdown, the
        // reflectance is then worked out from it, and the surface correction is applied last to
        // that same element.
        tx::mixColorants(parts.constData(), mixture.data(), recipe.size(), tx::ksFactor(), false);
        tx::rintFromKS(mixture[0]);
        // One K1 serves the whole mixture, which is valid only because colorantFiles() checks that
        // the colorants of a file share the same K1.
        tx::inverseSaunderson(mixture[0], k1.value(file), internal[0], internal[1], internal[2], internal[3]);
        QVector<double> reflectance;
        // The calculation works with fractions while the database stores percent, so 0.45 becomes
        // 45 before the comparison.
        for (int band = 0; band < 32; ++band)
            reflectance << 100 * mixture[0].reflectance[band];
        return reflectance;
    }
};

} // namespace

// The template beside the program: the schema's tables and types, and demo content that
// hangs together, so that a new user can try every window without an instrument.
class TestDemoDatabase : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each data row of a
    // test that has a _data slot, so no test sees changes made by another.
    void init();
    void cleanup();
    void tablesAreTheSchema();
    void colorantFiles();
    void letdownRows();
    void letdownsOfEveryColorant();
    void recipesReproduceStandards();
    void samplesAreNearStandards();
    void realsHaveSixDigits_data();
    void realsHaveSixDigits();
    void readThroughProgram();
    void newDatabaseFromDemo();

private:
    QList<QVariantList> tableInfo(const QString &table) const;
    QVector<double> spectrum(const QString &table, const QString &where, const QVariantList &values) const;
    StoredColorants storedColorants() const;

    // Owns the fixture of the running test; init() creates it and cleanup() destroys it.
    std::unique_ptr<DatabaseFixture> m_fixture;
};

void TestDemoDatabase::init()
{
    m_fixture = std::make_unique<DatabaseFixture>("Demo.sqlite");
    // QFile::copy does not overwrite an existing file, so the one the fixture made has to go
    // first. If either step fails, Qt Test does not run the test function.
    QVERIFY(QFile::remove(m_fixture->path()));
    QVERIFY(QFile::copy(TINTRIX_DEMO_DATABASE, m_fixture->path()));
}

void TestDemoDatabase::cleanup()
{
    m_fixture.reset();
}

QList<QVariantList> TestDemoDatabase::tableInfo(const QString &table) const
{
    return m_fixture->rows("SELECT name, type FROM pragma_table_info(?)", {table});
}

QVector<double> TestDemoDatabase::spectrum(const QString &table, const QString &where, const QVariantList &values) const
{
    // The condition goes into the statement as text and its values are bound, so the number of
    // question marks must equal the number of values. Only the first matching row is used; without
    // a match the result is empty, and callers must not index it.
    const QList<QVariantList> rows = m_fixture->rows(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(kq::ColourSchema::bandColumns("ref%1").join(','), table, where),
        values);
    QVector<double> result;
    for (const QVariant &value : rows.value(0))
        result << value.toDouble();
    return result;
}

// Read in a few statements: the fixture opens the file anew for each one.
StoredColorants TestDemoDatabase::storedColorants() const
{
    StoredColorants stored;
    // The order fixes the positions used below: 32 first, 32 second and 32 third coefficients,
    // then 32 fit types. After the two key columns, coefficients fill positions 2 to 97 and types
    // 98 to 129.
    const QStringList k = kq::ColourSchema::bandColumns("coefk1_%1") + kq::ColourSchema::bandColumns("coefk2_%1")
                          + kq::ColourSchema::bandColumns("coefk3_%1") + kq::ColourSchema::bandColumns("FlagLissage_%1");
    QStringList s = k;
    // Turns the K column names into those of S. The FlagLissage names do not contain the replaced
    // text and stay the same in both tables.
    s.replaceInStrings("coefk", "coefs");
    // The member pointers choose which arrays of the record are filled, so one reader serves both
    // K and S.
    auto read = [&](const QString &table, const QStringList &columns, double (tx::colorant::*coefficients)[96],
                    char (tx::colorant::*types)[32]) {
        for (const QVariantList &row : m_fixture->rows("SELECT fichier, numero, " + columns.join(',') + " FROM " + table)) {
            // The first read creates the record and the second finds it again under the same key,
            // so K and S of a colorant end up together.
            tx::colorant &record = stored.colorants[{row[0].toString(), row[1].toInt()}];
            for (int i = 0; i < 96; ++i)
                (record.*coefficients)[i] = row[2 + i].toDouble();
            for (int band = 0; band < 32; ++band)
                (record.*types)[band] = char(row[98 + band].toInt());
        }
    };
    read("COEFK", k, &tx::colorant::coefK, &tx::colorant::typek);
    read("COEFS", s, &tx::colorant::coefS, &tx::colorant::typeS);
    // Later rows overwrite earlier ones, so the descending order leaves the K1 of the lowest
    // number: with colorants 3, 2 and 1, the value of 1 remains.
    for (const QVariantList &row : m_fixture->rows("SELECT fichier, K1 FROM MATIERES ORDER BY numero DESC"))
        stored.k1[row[0].toString()] = row[1].toDouble();
    const QVariantList internal = m_fixture->rows("SELECT ka2, kb2, kc2, kd2 FROM COEFK2 WHERE MODESOFT = 0").value(0);
    for (int i = 0; i < 4; ++i)
        stored.internal[i] = internal.value(i).toDouble();
    return stored;
}

void TestDemoDatabase::tablesAreTheSchema()
{
    QList<QVariantList> expectedTables;
    for (const QString &table : kq::ColourSchema::tables())
        expectedTables << QVariantList{table};
    // No filter on the object type: an index, view or trigger in the file would add a row and fail
    // the comparison. Ordering by rowid also checks the sequence of the tables.
    QCOMPARE(m_fixture->rows("SELECT name FROM sqlite_master ORDER BY rowid"), expectedTables);

    QVERIFY(m_fixture->createDatabase("Schema.sqlite"));
    for (const QString &table : kq::ColourSchema::tables()) {
        // Demo.sqlite has to be current at the top of the loop, which is why the last statement
        // switches back. Both names and declared types are compared, in column order.
        const QList<QVariantList> demo = tableInfo(table);
        m_fixture->setCurrent("Schema.sqlite");
        QCOMPARE(demo, tableInfo(table));
        m_fixture->setCurrent("Demo.sqlite");
    }
}

// Two colorant files, each with one white, one black and chromatic colorants, K1 held alike
// on every colorant of a file; the first is the one the other tests and windows name.
void TestDemoDatabase::colorantFiles()
{
    const QList<QVariantList> files = m_fixture->rows("SELECT DISTINCT fichier FROM MATIERES ORDER BY rowid");
    QCOMPARE(files, (QList<QVariantList>{{"Demo colorants"}, {"Demo colorants 2"}}));
    // Each row holds just the file name, so it can be passed directly as the list of bound values.
    for (const QVariantList &file : files) {
        const QString where = QStringLiteral(" FROM MATIERES WHERE fichier = ?");
        QCOMPARE(m_fixture->value("SELECT count(*)" + where + " AND nature = 1", file).toInt(), 1);
        QCOMPARE(m_fixture->value("SELECT count(*)" + where + " AND nature = 2", file).toInt(), 1);
        QVERIFY(m_fixture->value("SELECT count(*)" + where + " AND nature = 0", file).toInt() >= 5);
        QCOMPARE(m_fixture->value("SELECT count(DISTINCT K1)" + where, file).toInt(), 1);
        // Numbers must be unique within a file because file and number form the key under which
        // storedColorants() files its records.
        QCOMPARE(m_fixture->value("SELECT count(DISTINCT numero)" + where, file),
                 m_fixture->value("SELECT count(*)" + where, file));
    }
    QCOMPARE(m_fixture->value("SELECT count(*) FROM MATIERES WHERE fichier = 'Demo colorants'").toInt(), 8);
    // Comparing two counts checks all rows at once; a NULL K1 or price fails the condition as well
    // and lowers the first count.
    QCOMPARE(m_fixture->value("SELECT count(*) FROM MATIERES WHERE K1 > 0 AND prix > 0").toInt(),
             m_fixture->value("SELECT count(*) FROM MATIERES").toInt());
    for (const QString &table : QStringList{"COEFK", "COEFS"}) {
        // A colorant without a coefficient row lowers the joined count, and a second row for the
        // same colorant raises it.
        QCOMPARE(m_fixture->value(QStringLiteral("SELECT count(*) FROM MATIERES m JOIN %1 c "
                                                 "ON c.fichier = m.fichier AND c.numero = m.numero").arg(table)).toInt(),
                 m_fixture->value("SELECT count(*) FROM MATIERES").toInt());
        // Every fit type, for K and for S.
        const QString anyBand = kq::ColourSchema::bandColumns("SELECT FlagLissage_%1 FROM " + table).join(" UNION ");
        // UNION drops duplicates across bands and colorants, so the result is the set of types in
        // use, here exactly 0 to 4.
        QCOMPARE(m_fixture->rows(anyBand + " ORDER BY 1"), (QList<QVariantList>{{0}, {1}, {2}, {3}, {4}}));
    }
    QCOMPARE(m_fixture->rows("SELECT * FROM COEFK2"), (QList<QVariantList>{{0, 0.65, 0.06, 1.0, 0.4}}));
}

// Each letdown row as the characterization window writes and reads it: its stored spectrum,
// its K and S row, and a spectrum that its colorant and the colorant mixed with it give.
void TestDemoDatabase::letdownRows()
{
    const QStringList refs = kq::ColourSchema::bandColumns("ref%1");
    const QStringList ks = kq::ColourSchema::bandColumns("k.K_%1") + kq::ColourSchema::bandColumns("k.S_%1")
                           + kq::ColourSchema::bandColumns("k.K_%1_OK") + kq::ColourSchema::bandColumns("k.S_%1_OK");
    // Columns 0 to 11 are the single values, 12 to 43 the spectrum in the formula, 44 to 75 the
    // one in SPECTRES, 76 to 139 K and S, and 140 to 203 their flags. The joins to white and black
    // keep one row per letdown only while a file has one of each. A missing spectrum or KS row
    // drops a letdown, which the count below reveals.
    const QList<QVariantList> rows = m_fixture->rows(
        "SELECT f.fichier, f.numero, f.fichMatiere, f.nbMatieresConstituantes, f.numMatiere1, f.concentration1, "
        "f.numMatiere2, f.concentration2, f.operateur, f.dateHeure, w.numero, b.numero, "
        "f." + refs.join(", f.") + ", s." + refs.join(", s.") + ", " + ks.join(", ") + " FROM FORMULES f "
        "JOIN SPECTRES s ON s.fichier = f.spectresFichier AND s.numero = f.spectresNumero "
        "JOIN KS k ON k.fichFormule = f.fichier AND k.numFormule = f.numero "
        "JOIN MATIERES w ON w.fichier = f.fichier AND w.nature = 1 "
        "JOIN MATIERES b ON b.fichier = f.fichier AND b.nature = 2 WHERE f.estCoupage = 1");
    // One stored spectrum and one K and S row for each letdown row.
    QCOMPARE(rows.size(), m_fixture->value("SELECT count(*) FROM FORMULES WHERE estCoupage = 1").toInt());
    // Keeps the loop from passing simply because there was little or nothing to check.
    QVERIFY(rows.size() > 100);
    const StoredColorants stored = storedColorants();
    for (const QVariantList &row : rows) {
        const QString file = row[0].toString();
        const QString label = file + ' ' + row[1].toString();
        // Letdowns are stored under the name of their colorant file; the joins to the white and
        // the black above depend on it.
        QCOMPARE(row[2], row[0]);
        QCOMPARE(row[3].toInt(), 2);
        // The white is let down with the black, every other colorant with the white.
        QCOMPARE(row[6].toInt(), row[4].toInt() == row[10].toInt() ? row[11].toInt() : row[10].toInt());
        const double cc = row[5].toDouble();
        QVERIFY(cc > 0 && cc <= 1);
        // The two shares make up the whole, so the mixture below can use 1 - cc for the second
        // colorant. The tolerance absorbs floating-point rounding.
        QVERIFY(std::abs(cc + row[7].toDouble() - 1.0) < 1e-9);
        QCOMPARE(row[8].toString(), QString("K&S"));
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d T \\d\\d:\\d\\d:\\d\\d:\\d{3}$").match(row[9].toString()).hasMatch());
        const QVector<double> reflectance = numbers(row, 12, 32);
        QCOMPARE(reflectance, numbers(row, 44, 32));
        const QVector<double> mixed = stored.mix(file, {{row[4].toInt(), cc}, {row[6].toInt(), 1.0 - cc}});
        for (int band = 0; band < 32; ++band)
            QVERIFY2(std::abs(mixed[band] - reflectance[band]) < 1e-3, qPrintable(label));

        // K and S of the colorant at its share, every band used.
        tx::letdown expected;
        expected.cc = cc;
        tx::evaluateColorant(stored.colorants.value({file, row[4].toInt()}), expected);
        const QVector<double> values = numbers(row, 76, 128);
        for (int band = 0; band < 32; ++band) {
            // The tolerance is relative, unlike the absolute one for reflectance: an expected K of
            // 2.0 may differ by 0.00002, and a smaller K by correspondingly less.
            QVERIFY2(std::abs(values[band] - expected.K[band]) <= 1e-5 * expected.K[band], qPrintable(label));
            QVERIFY2(std::abs(values[32 + band] - expected.S[band]) <= 1e-5 * expected.S[band], qPrintable(label));
            QCOMPARE(values[64 + band], 1.0);
            QCOMPARE(values[96 + band], 1.0);
        }
    }
}

// Every colorant of both files is characterized up to full strength; the chromatic ones and
// the black from about 1 %. The first series of the first file stays in a spectral file of
// its own, and a colorant never has more letdowns than the characterization can pair.
void TestDemoDatabase::letdownsOfEveryColorant()
{
    const QList<QVariantList> colorants = m_fixture->rows("SELECT fichier, numero, nature FROM MATIERES");
    for (const QVariantList &colorant : colorants) {
        // The file name is bound twice, for the formula's own file and for its colorant file. A
        // colorant without letdowns gives a count of 0 and fails the first check below.
        const QVariantList range = m_fixture->rows(
            "SELECT count(*), min(concentration1), max(concentration1) FROM FORMULES "
            "WHERE fichier = ? AND fichMatiere = ? AND estCoupage = 1 AND numMatiere1 = ?",
            {colorant[0], colorant[0], colorant[1]}).value(0);
        const QString label = colorant[0].toString() + ' ' + colorant[1].toString();
        QVERIFY2(range[0].toInt() >= 6 && range[0].toInt() <= 21, qPrintable(label));
        QVERIFY2(range[2].toDouble() == 1.0, qPrintable(label));
        // Nature 1 is the white, whose lowest share only has to reach down to 0.95; for the others
        // a lowest share of 0.01 passes and 0.02 fails.
        QVERIFY2(range[1].toDouble() <= (colorant[2].toInt() == 1 ? 0.95 : 0.015), qPrintable(label));
    }
    QCOMPARE(m_fixture->rows("SELECT DISTINCT concentration1 FROM FORMULES WHERE spectresFichier = 'Demo letdowns' "
                             "ORDER BY concentration1"),
             (QList<QVariantList>{{0.01}, {0.05}, {0.1}, {0.25}}));
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES WHERE fichier = 'Demo letdowns'").toInt(), 24);
    QCOMPARE(m_fixture->value("SELECT count(*) FROM FORMULES WHERE spectresFichier = 'Demo letdowns'").toInt(), 24);
    // Letdowns and samples never share a spectral file.
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES s WHERE s.fichier IN "
                              "(SELECT spectresFichier FROM FORMULES WHERE estCoupage = 1) AND NOT EXISTS "
                              "(SELECT 1 FROM FORMULES f WHERE f.spectresFichier = s.fichier "
                              "AND f.spectresNumero = s.numero)").toInt(), 0);
}

void TestDemoDatabase::recipesReproduceStandards()
{
    // Recipes are told from letdowns by a NULL in estCoupage, where letdowns hold 1.
    const QList<QVariantList> recipes = m_fixture->rows(
        "SELECT fichier, numero, nom, fichMatiere, nbMatieresConstituantes, quantiteTotale, epaisseur "
        "FROM FORMULES WHERE estCoupage IS NULL");
    QVERIFY(recipes.size() >= 6);
    QCOMPARE(m_fixture->value("SELECT count(DISTINCT fichMatiere) FROM FORMULES WHERE estCoupage IS NULL").toInt(), 2);
    // Loaded once before the loop, since the mixing of each recipe needs the same coefficients.
    const StoredColorants colorants = storedColorants();
    for (const QVariantList &recipe : recipes) {
        const QVector<double> stored = spectrum("FORMULES", "fichier = ? AND numero = ?", {recipe[0], recipe[1]});
        // Recipe and standard are linked by name alone, and both rows must carry the same
        // spectrum.
        QCOMPARE(spectrum("STANDARD", "nom = ?", {recipe[2]}), stored);
        QCOMPARE(recipe[5].toDouble(), 100.0);
        QCOMPARE(recipe[6].toDouble(), 1.0);

        // Mixing the stored colorants at the stored shares gives the stored spectrum.
        QVector<QPair<int, double>> parts;
        // The columns are numbered from 1, so i = 0 reads numMatiere1 and concentration1. The
        // stored count of constituents decides how many pairs are read.
        for (int i = 0; i < recipe[4].toInt(); ++i) {
            const QVariantList part = m_fixture->rows(
                QStringLiteral("SELECT numMatiere%1, concentration%1 FROM FORMULES WHERE fichier = ? AND numero = ?").arg(i + 1),
                {recipe[0], recipe[1]}).value(0);
            parts << qMakePair(part[0].toInt(), part[1].toDouble());
        }
        const QVector<double> mixed = colorants.mix(recipe[3].toString(), parts);
        for (int band = 0; band < 32; ++band)
            QVERIFY2(std::abs(mixed[band] - stored[band]) < 1e-3, qPrintable(recipe[2].toString() + QString::number(band)));
    }
}

void TestDemoDatabase::samplesAreNearStandards()
{
    const QList<QVariantList> standards = m_fixture->rows("SELECT nom FROM STANDARD");
    QVERIFY(standards.size() >= 3);
    for (const QVariantList &standard : standards) {
        const QVector<double> target = spectrum("STANDARD", "nom = ?", standard);
        // A sample belongs to a standard through its name: for a standard called Grey, "Grey batch
        // 1" matches. The standard's name becomes part of the LIKE pattern, so a percent sign or
        // underscore in it would act as a wildcard.
        const QList<QVariantList> samples = m_fixture->rows(
            "SELECT fichier, numero FROM SPECTRES WHERE nom LIKE ? || ' batch %'", standard);
        QVERIFY(!samples.isEmpty());
        for (const QVariantList &sample : samples) {
            const QVector<double> batch = spectrum("SPECTRES", "fichier = ? AND numero = ?", sample);
            double largest = 0;
            for (int band = 0; band < 32; ++band)
                largest = std::max(largest, std::abs(batch[band] - target[band]));
            // The largest gap over the bands must be above zero, so a batch is not a plain copy of
            // its standard, and below 5 points of reflectance in percent.
            QVERIFY(largest > 0 && largest < 5);
        }
    }
}

void TestDemoDatabase::realsHaveSixDigits_data()
{
    // The column names must match those fetched in realsHaveSixDigits(), which runs once for each
    // row added here and expands the pattern to the band columns of the table.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("standards") << "STANDARD" << "ref%1";
    QTest::newRow("spectra") << "SPECTRES" << "ref%1";
    QTest::newRow("K coefficients") << "COEFK" << "coefk1_%1";
    QTest::newRow("S coefficients") << "COEFS" << "coefs2_%1";
    QTest::newRow("K of letdowns") << "KS" << "K_%1";
    QTest::newRow("S of letdowns") << "KS" << "S_%1";
}

void TestDemoDatabase::realsHaveSixDigits()
{
    QFETCH(QString, table);
    QFETCH(QString, pattern);
    const QString columns = kq::ColourSchema::bandColumns(pattern).join(',');
    const QList<QVariantList> rows = m_fixture->rows(QStringLiteral("SELECT %1 FROM %2").arg(columns, table));
    QVERIFY(!rows.isEmpty());
    for (const QVariantList &row : rows) {
        for (const QVariant &value : row) {
            QCOMPARE(value.type(), QVariant::Double);
            // A value already rounded for storage must come through rounding unchanged. QCOMPARE
            // tolerates only about one part in 10^12 for doubles, so surplus digits well above
            // that still fail.
            QCOMPARE(kq::ColourSchema::storedReal(value.toDouble()), value.toDouble());
        }
    }
}

void TestDemoDatabase::readThroughProgram()
{
    kq::TxSql &sql = kq::TxSql::instance();
    const QStringList files = sql.colorantFiles();
    QCOMPARE(files, (QStringList{"Demo colorants", "Demo colorants 2"}));
    QCOMPARE(sql.coefK2(), (QVector<double>{0.65, 0.06, 1.0, 0.4}));
    // Collects the fit types of the first band only, for K and S together; over both files they
    // must still cover all five.
    QSet<int> types;
    for (const QString &file : files) {
        // The expected value is that of colorant number 1, so each file has to contain that number
        // for the comparison to mean anything.
        QCOMPARE(sql.firstK1(file), m_fixture->value("SELECT K1 FROM MATIERES WHERE fichier = ? AND numero = 1", {file}).toDouble());
        const QStringList names = sql.colorantNames(file);
        QVector<tx::colorant> colorants;
        sql.colorants(file, names, colorants);
        // One record must come back for each name asked for, so a colorant that could not be
        // loaded is noticed.
        QCOMPARE(colorants.size(), names.size());
        for (const tx::colorant &colorant : colorants) {
            QVERIFY(colorant.coefK[0] > 0 && colorant.coefS[0] > 0);
            types << colorant.typek[0] << colorant.typeS[0];
        }
    }
    QCOMPARE(types, (QSet<int>{0, 1, 2, 3, 4}));
    QVERIFY(sql.spectralFiles().size() >= 6);
    QCOMPARE(sql.files("STANDARD").size(), 2);
}

void TestDemoDatabase::newDatabaseFromDemo()
{
    kq::Sqlite sqlite;
    // The name is given without an extension, and the file is then found as Paint.sqlite.
    QVERIFY(sqlite.createDatabase("Paint"));
    m_fixture->setCurrent("Paint.sqlite");
    QStringList tables = kq::ColourSchema::tables();
    // Only the set of tables matters here, not the order of creation, so both sides are sorted by
    // name.
    tables.sort();
    QList<QVariantList> expected;
    for (const QString &table : tables)
        expected << QVariantList{table};
    QCOMPARE(m_fixture->rows("SELECT name FROM sqlite_master ORDER BY name"), expected);
    for (const QString &table : tables) {
        // The new database takes over the tables but none of the demo content. Paint.sqlite must
        // be current at this point, hence the switch back after the original columns are read.
        QCOMPARE(m_fixture->value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
        const QList<QVariantList> copied = tableInfo(table);
        m_fixture->setCurrent("Demo.sqlite");
        const QList<QVariantList> original = tableInfo(table);
        m_fixture->setCurrent("Paint.sqlite");
        // Equal sizes are required before the loop indexes both lists with the same i.
        QCOMPARE(copied.size(), original.size());
        for (int i = 0; i < copied.size(); ++i) {
            QCOMPARE(copied[i][0], original[i][0]);
            // A table made from a query declares the affinity: INTEGER columns read INT.
            QCOMPARE(copied[i][1].toString(), original[i][1].toString() == "INTEGER" ? QString("INT") : original[i][1].toString());
        }
    }
}

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// here, after the definition, for the test to link.
QTEST_MAIN(TestDemoDatabase)
#include "TestDemoDatabase.moc"
