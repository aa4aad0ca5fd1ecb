#include "ColourSchema.h"
#include "DatabaseFixture.h"
#include "KubelkaMunk.h"
#include "Sqlite.h"
#include "TxSql.h"

#include <QtTest>

#include <cmath>

// The template beside the program: the schema's tables and types, and demo content that
// hangs together, so that a new user can try every window without an instrument.
class TestDemoDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tablesAreTheSchema();
    void colorants();
    void letdowns();
    void recipesReproduceStandards();
    void samplesAreNearStandards();
    void realsHaveSixDigits_data();
    void realsHaveSixDigits();
    void readThroughProgram();
    void newDatabaseFromDemo();

private:
    QList<QVariantList> tableInfo(const QString &table) const;
    QVector<double> spectrum(const QString &table, const QString &where, const QVariantList &values) const;
    tx::colorant storedColorant(const QString &file, int numero) const;

    std::unique_ptr<DatabaseFixture> m_fixture;
};

void TestDemoDatabase::init()
{
    m_fixture = std::make_unique<DatabaseFixture>("Demo.sqlite");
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
    const QList<QVariantList> rows = m_fixture->rows(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(kq::ColourSchema::bandColumns("ref%1").join(','), table, where),
        values);
    QVector<double> result;
    for (const QVariant &value : rows.value(0))
        result << value.toDouble();
    return result;
}

tx::colorant TestDemoDatabase::storedColorant(const QString &file, int numero) const
{
    tx::colorant record;
    const QStringList k = kq::ColourSchema::bandColumns("coefk1_%1") + kq::ColourSchema::bandColumns("coefk2_%1")
                          + kq::ColourSchema::bandColumns("coefk3_%1") + kq::ColourSchema::bandColumns("FlagLissage_%1");
    const QVariantList kRow = m_fixture->rows("SELECT " + k.join(',') + " FROM COEFK WHERE fichier = ? AND numero = ?",
                                              {file, numero}).value(0);
    QStringList s = k;
    s.replaceInStrings("coefk", "coefs");
    const QVariantList sRow = m_fixture->rows("SELECT " + s.join(',') + " FROM COEFS WHERE fichier = ? AND numero = ?",
                                              {file, numero}).value(0);
    for (int i = 0; i < 96; ++i) {
        record.coefK[i] = kRow.value(i).toDouble();
        record.coefS[i] = sRow.value(i).toDouble();
    }
    for (int band = 0; band < 32; ++band) {
        record.typek[band] = char(kRow.value(96 + band).toInt());
        record.typeS[band] = char(sRow.value(96 + band).toInt());
    }
    return record;
}

void TestDemoDatabase::tablesAreTheSchema()
{
    QList<QVariantList> expectedTables;
    for (const QString &table : kq::ColourSchema::tables())
        expectedTables << QVariantList{table};
    QCOMPARE(m_fixture->rows("SELECT name FROM sqlite_master ORDER BY rowid"), expectedTables);

    QVERIFY(m_fixture->createDatabase("Schema.sqlite"));
    for (const QString &table : kq::ColourSchema::tables()) {
        const QList<QVariantList> demo = tableInfo(table);
        m_fixture->setCurrent("Schema.sqlite");
        QCOMPARE(demo, tableInfo(table));
        m_fixture->setCurrent("Demo.sqlite");
    }
}

void TestDemoDatabase::colorants()
{
    const QString file = m_fixture->value("SELECT fichier FROM MATIERES").toString();
    QCOMPARE(m_fixture->value("SELECT count(DISTINCT fichier) FROM MATIERES").toInt(), 1);
    QCOMPARE(m_fixture->value("SELECT count(*) FROM MATIERES WHERE nature = 1").toInt(), 1);
    QCOMPARE(m_fixture->value("SELECT count(*) FROM MATIERES WHERE nature = 2").toInt(), 1);
    QVERIFY(m_fixture->value("SELECT count(*) FROM MATIERES WHERE nature = 0").toInt() >= 5);
    QCOMPARE(m_fixture->value("SELECT count(*) FROM MATIERES WHERE K1 > 0 AND prix > 0").toInt(),
             m_fixture->value("SELECT count(*) FROM MATIERES").toInt());
    for (const QString &table : QStringList{"COEFK", "COEFS"}) {
        QCOMPARE(m_fixture->value(QStringLiteral("SELECT count(*) FROM MATIERES m JOIN %1 c "
                                                 "ON c.fichier = m.fichier AND c.numero = m.numero").arg(table)).toInt(),
                 m_fixture->value("SELECT count(*) FROM MATIERES").toInt());
    }
    QCOMPARE(m_fixture->rows("SELECT * FROM COEFK2"), (QList<QVariantList>{{0, 0.65, 0.06, 1.0, 0.4}}));
    QVERIFY(!file.isEmpty());
}

void TestDemoDatabase::letdowns()
{
    const int white = m_fixture->value("SELECT numero FROM MATIERES WHERE nature = 1").toInt();
    const QList<QVariantList> rows = m_fixture->rows(
        "SELECT fichier, numero, fichMatiere, nbMatieresConstituantes, numMatiere1, concentration1, numMatiere2, "
        "concentration2, operateur, dateHeure, spectresFichier, spectresNumero FROM FORMULES WHERE estCoupage = 1");
    QSet<int> characterized;
    for (const QVariantList &row : rows) {
        QCOMPARE(row[2], row[0]);
        QCOMPARE(row[3].toInt(), 2);
        QCOMPARE(row[6].toInt(), white);
        QVERIFY(std::abs(row[5].toDouble() + row[7].toDouble() - 1.0) < 1e-9);
        QCOMPARE(row[8].toString(), QString("K&S"));
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d T \\d\\d:\\d\\d:\\d\\d:\\d{3}$").match(row[9].toString()).hasMatch());
        // The letdown is its measured spectrum, and it has its K and S.
        QCOMPARE(spectrum("FORMULES", "fichier = ? AND numero = ?", {row[0], row[1]}),
                 spectrum("SPECTRES", "fichier = ? AND numero = ?", {row[10], row[11]}));
        QCOMPARE(m_fixture->value("SELECT count(*) FROM KS WHERE fichFormule = ? AND numFormule = ? AND K_400_Ok = 1",
                                  {row[0], row[1]}).toInt(), 1);
        characterized << row[4].toInt();
    }
    QCOMPARE(characterized.size(), m_fixture->value("SELECT count(*) FROM MATIERES WHERE nature = 0").toInt());
    QVERIFY(rows.size() >= 2 * characterized.size());
}

void TestDemoDatabase::recipesReproduceStandards()
{
    const QList<QVariantList> recipes = m_fixture->rows(
        "SELECT fichier, numero, nom, fichMatiere, nbMatieresConstituantes, quantiteTotale, epaisseur "
        "FROM FORMULES WHERE estCoupage IS NULL");
    QVERIFY(recipes.size() >= 3);
    const QVector<double> saunderson = kq::TxSql::instance().coefK2();
    kq::TxSql::instance().close();
    for (const QVariantList &recipe : recipes) {
        const QVector<double> stored = spectrum("FORMULES", "fichier = ? AND numero = ?", {recipe[0], recipe[1]});
        QCOMPARE(spectrum("STANDARD", "nom = ?", {recipe[2]}), stored);
        QCOMPARE(recipe[5].toDouble(), 100.0);
        QCOMPARE(recipe[6].toDouble(), 1.0);

        // Mixing the stored colorants at the stored shares gives the stored spectrum.
        const int n = recipe[4].toInt();
        QVector<tx::colorant> colorants;
        QVector<tx::letdown> mixture(n);
        for (int i = 0; i < n; ++i) {
            const QVariantList part = m_fixture->rows(
                QStringLiteral("SELECT numMatiere%1, concentration%1 FROM FORMULES WHERE fichier = ? AND numero = ?").arg(i + 1),
                {recipe[0], recipe[1]}).value(0);
            colorants << storedColorant(recipe[3].toString(), part[0].toInt());
            mixture[i].cc = part[1].toDouble();
        }
        tx::mixColorants(colorants.constData(), mixture.data(), n, tx::ksFactor(), false);
        tx::rintFromKS(mixture[0]);
        tx::inverseSaunderson(mixture[0], m_fixture->value("SELECT K1 FROM MATIERES").toDouble(), saunderson[0],
                              saunderson[1], saunderson[2], saunderson[3]);
        for (int band = 0; band < 32; ++band)
            QVERIFY2(std::abs(100 * mixture[0].reflectance[band] - stored[band]) < 1e-3,
                     qPrintable(recipe[2].toString() + QString::number(band)));
    }
}

void TestDemoDatabase::samplesAreNearStandards()
{
    const QList<QVariantList> standards = m_fixture->rows("SELECT nom FROM STANDARD");
    QVERIFY(standards.size() >= 3);
    for (const QVariantList &standard : standards) {
        const QVector<double> target = spectrum("STANDARD", "nom = ?", standard);
        const QList<QVariantList> samples = m_fixture->rows(
            "SELECT fichier, numero FROM SPECTRES WHERE nom LIKE ? || ' batch %'", standard);
        QVERIFY(!samples.isEmpty());
        for (const QVariantList &sample : samples) {
            const QVector<double> batch = spectrum("SPECTRES", "fichier = ? AND numero = ?", sample);
            double largest = 0;
            for (int band = 0; band < 32; ++band)
                largest = std::max(largest, std::abs(batch[band] - target[band]));
            QVERIFY(largest > 0 && largest < 5);
        }
    }
}

void TestDemoDatabase::realsHaveSixDigits_data()
{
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
            QCOMPARE(kq::ColourSchema::storedReal(value.toDouble()), value.toDouble());
        }
    }
}

void TestDemoDatabase::readThroughProgram()
{
    kq::TxSql &sql = kq::TxSql::instance();
    const QStringList files = sql.colorantFiles();
    QCOMPARE(files.size(), 1);
    QCOMPARE(sql.firstK1(files[0]), 0.04);
    QCOMPARE(sql.coefK2(), (QVector<double>{0.65, 0.06, 1.0, 0.4}));
    const QStringList names = sql.colorantNames(files[0]);
    QVector<tx::colorant> colorants;
    sql.colorants(files[0], names, colorants);
    QCOMPARE(colorants.size(), names.size());
    for (const tx::colorant &colorant : colorants)
        QVERIFY(colorant.coefK[0] > 0 && colorant.coefS[0] > 0);
    QVERIFY(!sql.spectralFiles().isEmpty());
    QVERIFY(!sql.files("STANDARD").isEmpty());
}

void TestDemoDatabase::newDatabaseFromDemo()
{
    kq::Sqlite sqlite;
    QVERIFY(sqlite.createDatabase("Paint"));
    m_fixture->setCurrent("Paint.sqlite");
    QStringList tables = kq::ColourSchema::tables();
    tables.sort();
    QList<QVariantList> expected;
    for (const QString &table : tables)
        expected << QVariantList{table};
    QCOMPARE(m_fixture->rows("SELECT name FROM sqlite_master ORDER BY name"), expected);
    for (const QString &table : tables) {
        QCOMPARE(m_fixture->value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
        const QList<QVariantList> copied = tableInfo(table);
        m_fixture->setCurrent("Demo.sqlite");
        const QList<QVariantList> original = tableInfo(table);
        m_fixture->setCurrent("Paint.sqlite");
        QCOMPARE(copied.size(), original.size());
        for (int i = 0; i < copied.size(); ++i) {
            QCOMPARE(copied[i][0], original[i][0]);
            // A table made from a query declares the affinity: INTEGER columns read INT.
            QCOMPARE(copied[i][1].toString(), original[i][1].toString() == "INTEGER" ? QString("INT") : original[i][1].toString());
        }
    }
}

QTEST_MAIN(TestDemoDatabase)
#include "TestDemoDatabase.moc"
