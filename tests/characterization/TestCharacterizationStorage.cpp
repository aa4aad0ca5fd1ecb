/*
 * Drives the characterization window through its widgets, saves colorants with their letdowns into
 * a SQLite file, and checks the result twice: with plain SQL on the tables, and by loading the
 * colorant again into the model. A test first fills the database and opens the window. It then
 * chooses a stored colorant or builds a new one with startNewColorant and setWorkingSet, and
 * presses the save button through save, which also checks the message box. The helpers work on the
 * window, database and message-box watcher that the fixtures hold, so a database row the window
 * must load has to be stored before the colorant is chosen. Where a save has to leave the tables
 * as they were, dump is taken before and after it and sameDump names the first difference.
 */
#include "CharacterizationDriver.h"
#include "AppFolder.h"
#include "ColourSchema.h"

#include <QCheckBox>
#include <QDate>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <cmath>

namespace {

// The tolerance scales with the larger of the two values: around 10 it is 1e-11, around 0.5 it is
// 5e-13. Near zero it shrinks to almost nothing, so 0 and 1e-20 count as different, while two
// zeros pass through the a == b test. A NaN equals nothing, itself included.
bool nearlyEqual(double a, double b)
{
    return a == b || std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

// Every table of the file, its rows by rowid, its columns in the schema's order. dateHeure
// is left out: each save writes its own time.
using Dump = QMap<QString, QList<QVariantList>>;

// The same rows and values, reals within 1e-12 relative.
bool sameDump(const Dump &a, const Dump &b, QString *difference)
{
    // Walks the tables of a, so a table found in b alone would go unnoticed. Both arguments come
    // from dump, which fills the same set of tables each time.
    for (const QString &table : a.keys()) {
        const QList<QVariantList> &left = a[table];
        // A table that b lacks reads as an empty list here and is then reported as a difference in
        // row count, unless a has no rows there either.
        const QList<QVariantList> &right = b.value(table);
        // Must come before the loops: right is indexed with left's row numbers, which is valid
        // when both have as many rows. The column counts need no such check, as dump selects the
        // same columns each time.
        if (left.size() != right.size()) {
            *difference = QStringLiteral("%1: %2 rows, then %3").arg(table).arg(left.size()).arg(right.size());
            return false;
        }
        for (int row = 0; row < left.size(); ++row) {
            for (int column = 0; column < left[row].size(); ++column) {
                const QVariant &x = left[row][column];
                const QVariant &y = right[row][column];
                // The tolerance applies when both values are reals. If one is a real and the other
                // a text, a NULL or an integer, QVariant's own comparison decides.
                const bool same = x.type() == QVariant::Double && y.type() == QVariant::Double
                                      ? nearlyEqual(x.toDouble(), y.toDouble())
                                      : x == y;
                if (!same) {
                    *difference = QStringLiteral("%1 row %2 column %3: %4, then %5")
                                      .arg(table)
                                      .arg(row)
                                      .arg(column)
                                      .arg(x.toString(), y.toString());
                    return false;
                }
            }
        }
    }
    return true;
}

// Band b of the letdowns and of the colorant set up by setWorkingSet.
double kOf(int letdown, int band)
{
    // Letdown 1, band 3 gives 0.2 + 0.003 = 0.203. The band part stays at or below 0.031 over the
    // 32 bands, less than the step of 0.1 between letdowns, so no two pairs of letdown and band
    // share a value and a mixed-up index shows as a wrong number.
    return 0.1 * (letdown + 1) + 0.001 * band;
}

// Letdown 2, band 30 gives 2.0 - 0.06 = 1.94. The values fall with the band where those of kOf
// rise, and start at 0.938 where kOf ends at 0.331, so K and S written to each other's columns
// cannot pass.
double sOf(int letdown, int band)
{
    return 1.0 + 0.5 * letdown - 0.002 * band;
}

// Powers of two, so that the share of the colorant to mix, 1 - cc, comes out without rounding as
// 0.75, 0.5 and 0.
const double concentrations[] = {0.25, 0.5, 1.0};

} // namespace

using namespace CharacterizationDriver;

// Saving a characterized colorant and choosing it again, on real SQLite files read back with
// SQLite's own interface.
class TestCharacterizationStorage : public CharacterizationWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusals_data();
    void refusals();
    void newColorantInNewFile();
    void savedColorantLoadsBack();
    void demoYellowLoadsAndSavesInPlace();
    void letdownRowsFollowTheLetdowns_data();
    void letdownRowsFollowTheLetdowns();
    void failedSaveStoresNothing_data();
    void failedSaveStoresNothing();
    void columnMissingFromTheFileIsLeftOut();
    void storedCoefficientsByFitType();
    void colorantWithoutLetdownsEmptiesTheSet();
    void letdownWithoutKSRowUsesEveryBand();
    void loadedLetdownsTakeTheirColorantToMix();
    void moreThan21LetdownRowsAreNotLoaded();
    void badStoredValuesReadAsZero();
    void namesAreStoredVerbatim();
    void sourceSpectra_data();
    void sourceSpectra();

private:
    // A new colorant of that name in the file, with letdowns A, B, C of Tints.
    void startNewColorant(const QString &file, const QString &name);
    // Concentrations, K, S, flags, colorants to mix, coefficients, price, nature and K1.
    void setWorkingSet();
    void save(const QString &expected = QStringLiteral("Save success"));
    Dump dump() const;
    int rowCount(const QString &table) const;
    // Letdown rows of colorant numero 2 of Paints, numbered from first, with their KS rows.
    void storeYellowLetdowns(int count, int first = 1);
};

// Qt Test calls this before each test function, and again for each row of its data table, so
// changes that one row makes to the database do not reach the next.
void TestCharacterizationStorage::init()
{
    startFixtures();
}

// Runs after a failed test as well, since a failing QCOMPARE or QVERIFY just returns from the test
// function.
void TestCharacterizationStorage::cleanup()
{
    stopFixtures();
}

// Opens the window itself, so the caller has to fill the database first and must not call
// openWindow. Numero 0 marks a colorant that is not stored yet; a successful save replaces it. The
// spectral file is chosen before the drop because dropCurves takes positions in that file: 0, 1
// and 2 are the curves A, B and C.
void TestCharacterizationStorage::startNewColorant(const QString &file, const QString &name)
{
    openWindow();
    typeInto(child<QComboBox>("comboBox_colorant_file"), file);
    typeInto(child<QComboBox>("comboBox_colorant"), name);
    QCOMPARE(m_window->colorantIdentity().numero(), 0);
    m_window->setSpectralFile(QStringLiteral("Tints"));
    dropCurves({0, 1, 2});
    QCOMPARE(model().letdowns().size(), 3);
}

// Needs the three letdowns that startNewColorant drops, as it indexes letdowns and their
// identities from 0 to 2. Most values are written straight into the model; price and nature go in
// through their widgets.
void TestCharacterizationStorage::setWorkingSet()
{
    for (int i = 0; i < 3; ++i) {
        tx::letdown &letdown = model().letdowns()[i];
        letdown.cc = concentrations[i];
        for (int band = 0; band < tx::bandCount; ++band) {
            letdown.K[band] = kOf(i, band);
            letdown.S[band] = sOf(i, band);
        }
        // Gives A the colorant to mix 3, B 2 and C 1, the reverse of the letdowns' order, so a
        // number taken from the letdown's own position would fail for A and C. In Paints these are
        // Red, Yellow and White.
        model().letdownIdentities()[i].setMixNumero(3 - i);
    }
    // One exception per letdown, each at another band: A's reflectance at 450 nm, B's K flag at
    // 430 nm, C's S flag at 700 nm. The tests look for them at exactly these places, which catches
    // a shift by one band or one letdown.
    model().letdowns()[0].reflectance[5] = 0.5123;
    model().letdowns()[1].flag_use_K[3] = 0;
    model().letdowns()[2].flag_use_S[30] = 0;
    tx::colorant &colorant = model().colorant();
    // As a fit leaves them: the coefficients a fit type does not use are 0.
    for (int band = 0; band < tx::bandCount; ++band) {
        // Runs through the fit types 0 to 4 over and over, so the 32 bands cover each of them at
        // several wavelengths.
        const int type = band % 5;
        colorant.typek[band] = char(type);
        colorant.typeS[band] = 3;
        for (int order = 0; order < 3; ++order) {
            // Order 0 is used by the five types, order 1 from type 1 on, order 2 by types 3 and 4.
            // Band 7 has type 2, so it gets 0.08 and 1.08 for the first two orders and 0 for the
            // third.
            const bool used = order == 0 || (order == 1 && type > 0) || type > 2;
            // The coefficients lie in three blocks of 32 bands, one block per order. For band 7
            // they are at indexes 7, 39 and 71.
            colorant.coefK[order * tx::bandCount + band] = used ? 0.01 * (band + 1) + order : 0.0;
            // Type 3 reads the three orders, so none of the S coefficients has to be 0. The
            // negative sign keeps them apart from those of K.
            colorant.coefS[order * tx::bandCount + band] = -0.02 * (band + 1) - order;
        }
    }
    // The blanks around the number must be dropped on the way to the database:
    // newColorantInNewFile expects prix to be 12.5. The black button is stored as nature 2.
    child<QLineEdit>("lineEdit_price")->setText(QStringLiteral(" 12.5 "));
    child<QRadioButton>("radioButton_nature_black")->setChecked(true);
}

// Presses the real button and requires exactly one message box with the given text, so refused and
// failed saves go through here too. The watcher has to be told to expect a box before the click,
// as the box comes up while the click is being handled and the count is checked right after it.
void TestCharacterizationStorage::save(const QString &expected)
{
    const int before = m_boxes->seen().size();
    m_boxes->expect();
    QTest::mouseClick(child<QPushButton>("pushButton_save"), Qt::LeftButton);
    QCOMPARE(m_boxes->seen().size(), before + 1);
    QCOMPARE(m_boxes->seen().last().text, expected);
}

// Rows are compared by their place in rowid order and the rowid itself is not selected. A save
// that deletes rows and inserts them again in the same order therefore still gives an equal dump.
Dump TestCharacterizationStorage::dump() const
{
    Dump tables;
    for (const QString &table : kq::ColourSchema::tables()) {
        QStringList columns = kq::ColourSchema::columns(table);
        // Does nothing for a table that has no such column.
        columns.removeAll(QStringLiteral("dateHeure"));
        tables[table] = m_database->rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(','), table));
    }
    return tables;
}

int TestCharacterizationStorage::rowCount(const QString &table) const
{
    // The table name is pasted into the text because SQLite binds values and not names.
    return m_database->value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

// The concentration follows the position in this call, while the name and K_400 follow the row
// number. storeYellowLetdowns(1, 8) stores one row numbered 8, named Y8, at 10 % and with K_400 =
// 8. The colorant to mix is number 1, White. The remaining KS columns stay NULL, flags included,
// which letdownWithoutKSRowUsesEveryBand relies on.
void TestCharacterizationStorage::storeYellowLetdowns(int count, int first)
{
    for (int i = 0; i < count; ++i) {
        const int numero = first + i;
        // estCoupage = 1 is what sets a letdown apart from a recipe in FORMULES. Both kinds share
        // one numbering within a file.
        QVERIFY(m_database->exec("INSERT INTO FORMULES (fichier, numero, nom, fichMatiere, estCoupage, numMatiere1, "
                                 "concentration1, numMatiere2, spectresFichier, spectresNumero, ref400) "
                                 "VALUES ('Paints', ?, ?, 'Paints', 1, 2, ?, 1, 'Tints', 2, 40)",
                                 {numero, QStringLiteral("Y%1").arg(numero), 0.1 * (i + 1)}));
        QVERIFY(m_database->exec("INSERT INTO KS (fichFormule, numFormule, K_400, K_400_Ok, S_400_Ok) "
                                 "VALUES ('Paints', ?, ?, 1, 1)",
                                 {numero, double(numero)}));
    }
}

// Saving ----------------------------------------------------------------------------------

void TestCharacterizationStorage::refusals_data()
{
    // emptied holds the object name of the combo box to clear, which the test passes to child.
    QTest::addColumn<bool>("withLetdowns");
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no letdowns") << false << "" << "Unable to save empty data!";
    QTest::newRow("no colorant file") << true << "comboBox_colorant_file" << "Please enter a colorant name!";
    QTest::newRow("no colorant") << true << "comboBox_colorant" << "Please enter a colorant name!";
}

// The row without letdowns chooses Yellow, which has none stored, so the window holds a known
// colorant and an empty set. The other rows start from a complete new colorant and take away one
// of the two names.
void TestCharacterizationStorage::refusals()
{
    QFETCH(bool, withLetdowns);
    QFETCH(QString, emptied);
    QFETCH(QString, warning);
    fillPaintsDatabase();
    if (withLetdowns) {
        startNewColorant(QStringLiteral("Paints"), QStringLiteral("New"));
    } else {
        openWindow();
        m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    }
    if (!emptied.isEmpty())
        child<QComboBox>(emptied.toLatin1().constData())->setEditText(QString());
    // Taken after the window is set up and just before the click, so a difference can come from
    // the refused save alone.
    const Dump before = dump();
    save(warning);
    QString difference;
    QVERIFY2(sameDump(before, dump(), &difference), qPrintable(difference));
    // A refusal must leave the identity as it was: 0 for the new colorant, 2 for Yellow.
    QCOMPARE(m_window->colorantIdentity().numero(), withLetdowns ? 0 : 2);
}

// Every column the save writes, for a colorant new in a file that so far holds recipes only:
// one numbered 7 and one whose number is text.
void TestCharacterizationStorage::newColorantInNewFile()
{
    fillPaintsDatabase();
    QVERIFY(m_database->exec("INSERT INTO FORMULES (fichier, numero, nom, estCoupage) VALUES ('Fresh', 7, 'recipe', 0)"));
    // The letdowns are numbered after the highest number in the file, so they get 8, 9 and 10
    // after the recipe 7, and the text 'x9' has no part in that. The colorant is numbered
    // separately within MATIERES, where Fresh has no row yet, and gets 1.
    QVERIFY(m_database->exec("INSERT INTO FORMULES (fichier, numero, nom, estCoupage) VALUES ('Fresh', 'x9', 'odd', 0)"));
    startNewColorant(QStringLiteral("Fresh"), QStringLiteral("New"));
    setWorkingSet();
    // Fit type 0 at 400 nm: all three are written all the same.
    model().colorant().coefK[32] = 0.5;
    // setWorkingSet left orders 2 and 3 at 0 for this band, and a 0 could not show whether the
    // column was filled from the model. The values lie at 32 and 64, the first band of the second
    // and third block.
    model().colorant().coefK[64] = 0.6;
    save();
    QCOMPARE(m_window->colorantIdentity().numero(), 1);

    // No step of this test sets K1; 0.04 is what the row gets without one.
    QCOMPARE(m_database->rows("SELECT numero, nom, K1, prix, nature FROM MATIERES WHERE fichier = 'Fresh'"),
             (QList<QVariantList>{{1, "New", 0.04, 12.5, 2}}));
    const tx::colorant &colorant = model().colorant();
    // COEFK and COEFS are laid out alike, apart from the prefix of their coefficient columns, so
    // one loop checks both against the matching arrays of the model.
    for (const char *table : {"COEFK", "COEFS"}) {
        const bool absorption = QLatin1String(table) == QLatin1String("COEFK");
        const QStringList columns = kq::ColourSchema::columns(table);
        const QList<QVariantList> rows = m_database->rows(
            QStringLiteral("SELECT %1 FROM %2 WHERE fichier = 'Fresh' AND numero = 1").arg(columns.join(','), table));
        QCOMPARE(rows.size(), 1);
        const QString prefix = absorption ? QStringLiteral("coefk") : QStringLiteral("coefs");
        const double *coefficients = absorption ? colorant.coefK : colorant.coefS;
        const char *types = absorption ? colorant.typek : colorant.typeS;
        for (int band = 0; band < tx::bandCount; ++band) {
            const int nm = 400 + 10 * band;
            for (int order = 0; order < 3; ++order) {
                // Looks the column up by name, so the order of the columns in the schema does not
                // matter. Order 1 at band 6 is coefk2_460, which must hold coefK[38] = 1.07.
                const int column = columns.indexOf(QStringLiteral("%1%2_%3").arg(prefix).arg(order + 1).arg(nm));
                QCOMPARE(rows[0][column].toDouble(), coefficients[order * tx::bandCount + band]);
            }
            QCOMPARE(rows[0][columns.indexOf(QStringLiteral("FlagLissage_%1").arg(nm))].toInt(), int(types[band]));
        }
    }

    const QList<QVariantList> letdownRows = m_database->rows(
        "SELECT numero, nom, estCoupage, fichMatiere, nbMatieresConstituantes, numMatiere1, concentration1, "
        "numMatiere2, concentration2, operateur, spectresNumero, spectresFichier, dateHeure, epaisseur "
        "FROM FORMULES WHERE fichier = 'Fresh' AND estCoupage = 1 ORDER BY numero");
    QCOMPARE(letdownRows.size(), 3);
    // The time of the save cannot be known beforehand, so its form is checked: date, a T between
    // blanks, then the time with a colon before the milliseconds.
    const QRegularExpression savedAt(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d T \\d\\d:\\d\\d:\\d\\d:\\d{3}$"));
    for (int i = 0; i < 3; ++i) {
        const QVariantList &row = letdownRows[i];
        // The first twelve columns are compared at once, the time and epaisseur after them. Row A
        // reads 8, "A", 1, "Fresh", 2 constituents, colorant 1 at 0.25, colorant 3 at 0.75, "K&S",
        // spectrum 1 of Tints.
        QCOMPARE(row.mid(0, 12), (QVariantList{8 + i, QString(QChar('A' + i)), 1, "Fresh", 2, 1, concentrations[i],
                                               3 - i, 1.0 - concentrations[i], "K&S", i + 1, "Tints"}));
        QVERIFY2(savedAt.match(row[12].toString()).hasMatch(), qPrintable(row[12].toString()));
        QVERIFY(row[13].isNull());
    }
    QCOMPARE(letdownRows[0][6].toDouble(), 0.25);
    QCOMPARE(letdownRows[0][8].toDouble(), 0.75);
    const QVariantList reflectance =
        m_database->rows("SELECT ref400, ref450, ref710 FROM FORMULES WHERE fichier = 'Fresh' AND numero = 8").first();
    // The file holds percent where the model holds fractions, so 0.5123 at 450 nm is stored as
    // 51.23. The multiplication may round, hence nearlyEqual. Curve A itself goes from 10 at 400
    // nm to 41 at 710 nm.
    QVERIFY(nearlyEqual(reflectance[0].toDouble(), 10.0));
    QVERIFY(nearlyEqual(reflectance[1].toDouble(), 51.23));
    QVERIFY(nearlyEqual(reflectance[2].toDouble(), 41.0));

    QStringList ksColumns;
    // Builds four blocks of 32 columns in this order: K, K flags, S, S flags. The checks below
    // address them by block, so B's cleared K flag at 430 nm is column 32 + 3 = 35 and C's cleared
    // S flag at 700 nm is column 96 + 30 = 126. A change of the order here has to be followed
    // there.
    for (const char *pattern : {"K_%1", "K_%1_Ok", "S_%1", "S_%1_Ok"})
        ksColumns << kq::ColourSchema::bandColumns(QLatin1String(pattern));
    for (int i = 0; i < 3; ++i) {
        const QList<QVariantList> ks = m_database->rows(
            QStringLiteral("SELECT %1 FROM KS WHERE fichFormule = 'Fresh' AND numFormule = ?").arg(ksColumns.join(',')),
            {8 + i});
        QCOMPARE(ks.size(), 1);
        for (int band = 0; band < tx::bandCount; ++band) {
            QCOMPARE(ks[0][band].toDouble(), kOf(i, band));
            QCOMPARE(ks[0][tx::bandCount + band].toInt(), i == 1 && band == 3 ? 0 : 1);
            QCOMPARE(ks[0][2 * tx::bandCount + band].toDouble(), sOf(i, band));
            QCOMPARE(ks[0][3 * tx::bandCount + band].toInt(), i == 2 && band == 30 ? 0 : 1);
        }
    }
    // The file is listed now, chosen, its colorant not; the letdowns stay listed.
    QVERIFY(itemTexts(child<QComboBox>("comboBox_colorant_file")).contains(QStringLiteral("Fresh")));
    QCOMPARE(child<QComboBox>("comboBox_colorant_file")->currentText(), QStringLiteral("Fresh"));
    QCOMPARE(child<QComboBox>("comboBox_colorant")->currentIndex(), -1);
    QCOMPARE(itemTexts(letdownBox()), (QStringList{"A", "B", "C"}));
    QCOMPARE(letdownBox()->currentIndex(), -1);
    QCOMPARE(model().letdowns().size(), 3);
}

// Choosing the saved colorant gives back the working set, and saving it again changes nothing.
void TestCharacterizationStorage::savedColorantLoadsBack()
{
    fillPaintsDatabase();
    startNewColorant(QStringLiteral("Paints"), QStringLiteral("New"));
    setWorkingSet();
    model().pushRecord();
    // Stands between two records so that the history holds two different states. The value stays
    // in the working set, so A is saved with K = 7 at 400 nm and not with the 0.1 of kOf.
    model().letdowns()[0].K[0] = 7.0;
    model().pushRecord();
    // Copies, since choosing the colorant again replaces what the model holds.
    const QVector<tx::letdown> saved = model().letdowns();
    const QVector<kq::ColorantIdentity> identities = model().letdownIdentities();
    const tx::colorant coefficients = model().colorant();
    save();
    // Paints already has White, Yellow and Red as 1 to 3.
    QCOMPARE(m_window->colorantIdentity().numero(), 4);
    const Dump stored = dump();

    // Moves nature and price away from what was saved. Without this the checks after loading would
    // pass even if the load left both widgets alone.
    child<QRadioButton>("radioButton_nature_other")->setChecked(true);
    child<QLineEdit>("lineEdit_price")->clear();
    // The spies are created after the save, so they count what the load emits and nothing before
    // it.
    QSignalSpy enabled(&model(), &kq::QualityControlEx::enableKSLessage);
    QSignalSpy curves(&model(), &kq::QualityControlEx::updateKSCurve);
    QSignalSpy history(&model(), &kq::QualityControlEx::prenextFlagChanged);
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("New"));
    QCOMPARE(enabled.size(), 1);
    QCOMPARE(enabled.first(), QVariantList{true});
    QCOMPARE(curves.size(), 0);
    QVERIFY(!history.isEmpty());
    QVERIFY(model().recordHistory().isEmpty());

    QVERIFY(child<QRadioButton>("radioButton_nature_black")->isChecked());
    QCOMPARE(child<QLineEdit>("lineEdit_price")->text(), QStringLiteral("12.5"));
    QCOMPARE(itemTexts(letdownBox()), (QStringList{"A", "B", "C"}));
    QCOMPARE(letdownBox()->currentIndex(), 0);
    QCOMPARE(child<QLineEdit>("lineEdit_concentration_letdown")->text(), QStringLiteral("25"));
    QCOMPARE(child<QComboBox>("comboBox_colorant_to_mix")->currentText(), QStringLiteral("Red"));
    QCOMPARE(child<QTableWidget>("tableWidget")->rowCount(), 4);
    const QVector<tx::letdown> &loaded = model().letdowns();
    QCOMPARE(loaded.size(), 3);
    QCOMPARE(model().letdownTables().size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(loaded[i].cc, saved[i].cc);
        for (int band = 0; band < tx::bandCount; ++band) {
            // The reflectance went to percent and back, so the last digits may differ. K and S are
            // stored in the unit the model uses.
            QVERIFY(nearlyEqual(loaded[i].reflectance[band], saved[i].reflectance[band]));
            QCOMPARE(loaded[i].K[band], saved[i].K[band]);
            QCOMPARE(loaded[i].S[band], saved[i].S[band]);
            QCOMPARE(loaded[i].flag_use_K[band], saved[i].flag_use_K[band]);
            QCOMPARE(loaded[i].flag_use_S[band], saved[i].flag_use_S[band]);
        }
        const kq::ColorantIdentity &curve = model().letdownIdentities()[i];
        QCOMPARE(curve.name(), identities[i].name());
        QCOMPARE(curve.mixNumero(), identities[i].mixNumero());
        QCOMPARE(model().letdownSources()[i], kq::LetdownSource("Tints", i + 1));
        QCOMPARE(m_window->origins()[i], kq::LetdownSource("Tints", i + 1));
    }
    // B's 40 % at 400 nm, corrected with Paints' K1 of 0.02 (saunderson_reference.py).
    QVERIFY(qAbs(loaded[1].rint[0] - 0.587265684286148) < 1e-9);
    // A and C are 5 % apart: their pair is not used.
    QCOMPARE(int(model().letdownTables()[0].tab_ld[1].flag_use_K[0]), 0);
    // A's table lists the other letdowns without A itself, so entry 0 is B and entry 1 is C. At
    // 400 nm A has 10 % and B 40 %, far enough apart for the pair to be used.
    QCOMPARE(int(model().letdownTables()[0].tab_ld[0].flag_use_K[0]), 1);
    // Only the coefficients its fit type reads come back; the others are 0.
    const tx::colorant &colorant = model().colorant();
    // Band 7 has type 2: its first two coefficients come back as 0.08 and 1.08 and the third is 0.
    // Band 5 has type 0 and keeps just the first, 0.06.
    for (int band = 0; band < tx::bandCount; ++band) {
        const int type = band % 5;
        QCOMPARE(int(colorant.typek[band]), type);
        QCOMPARE(colorant.coefK[band], coefficients.coefK[band]);
        QCOMPARE(colorant.coefK[32 + band], type > 0 ? coefficients.coefK[32 + band] : 0.0);
        QCOMPARE(colorant.coefK[64 + band], type > 2 ? coefficients.coefK[64 + band] : 0.0);
        QCOMPARE(int(colorant.typeS[band]), 3);
        QCOMPARE(colorant.coefS[64 + band], coefficients.coefS[64 + band]);
    }
    // The loaded price goes to the edit line and not into the model's colorant.
    QCOMPARE(colorant.price, 0.0);

    // The second dump can equal the first because setWorkingSet left the coefficients that a type
    // does not use at 0. A non-zero one, as in newColorantInNewFile, would be loaded as 0 and then
    // stored as 0.
    save();
    QString difference;
    QVERIFY2(sameDump(stored, dump(), &difference), qPrintable(difference));
}

void TestCharacterizationStorage::demoYellowLoadsAndSavesInPlace()
{
    // Replaces the database made by init, so it has to come before openWindow. The check that
    // follows makes sure that the program looks in this fixture's folder, as the save further down
    // writes to the file it finds there.
    m_database = std::make_unique<DatabaseFixture>(QStringLiteral("Demo.sqlite"));
    QCOMPARE(tx::applicationFolder(), m_database->folder().path());
    QVERIFY(m_database->copyDemoDatabase());
    openWindow();
    m_window->setColorant(QStringLiteral("Demo colorants"), QStringLiteral("Yellow"));
    const QStringList names = itemTexts(letdownBox());
    QCOMPARE(names.size(), 11);
    QCOMPARE(names.mid(0, 5), (QStringList{"Yellow 1%", "Yellow 5%", "Yellow 10%", "Yellow 25%", "Yellow 1.5%"}));
    QCOMPARE(names.last(), QStringLiteral("Yellow 100%"));
    QCOMPARE(letdownBox()->currentIndex(), 0);
    QCOMPARE(model().letdowns()[0].cc, 0.01);
    QCOMPARE(model().letdownSources()[4], kq::LetdownSource("Demo letdowns to full strength", 1));
    QCOMPARE(model().letdownSamples().size(), 11);
    QCOMPARE(child<QLineEdit>("lineEdit_price")->text(), QStringLiteral("12"));
    QVERIFY(child<QRadioButton>("radioButton_nature_other")->isChecked());

    // The counts are taken before the save. Saving a stored colorant has to replace its rows, so
    // no table may grow or shrink although eleven letdowns are written again.
    QMap<QString, int> counts;
    for (const QString &table : kq::ColourSchema::tables())
        counts[table] = rowCount(table);
    // dateHeure starts with the date, so the date followed by % matches it under LIKE whatever the
    // time is. The count is 0 before the save, which ties the eleven matches after it to this
    // save.
    const QString today = QDate::currentDate().toString(Qt::ISODate) + '%';
    const QString savedToday = QStringLiteral("SELECT count(*) FROM FORMULES WHERE dateHeure LIKE ?");
    QCOMPARE(m_database->value(savedToday, {today}).toInt(), 0);
    save();
    // The rows counted are the ones the program wrote: its save dated Yellow's letdowns.
    QCOMPARE(m_database->value(savedToday, {today}).toInt(), 11);
    for (const QString &table : kq::ColourSchema::tables())
        QCOMPARE(rowCount(table), counts[table]);
}

// Five stored rows and three letdowns, and three stored rows and five letdowns.
void TestCharacterizationStorage::letdownRowsFollowTheLetdowns_data()
{
    QTest::addColumn<int>("storedRows");
    QTest::addColumn<int>("letdownCount");
    QTest::addColumn<QVariantList>("numeros");
    QTest::newRow("fewer letdowns") << 5 << 3 << QVariantList{1, 2, 3};
    // The first three letdowns keep their rows 1 to 3. The two added ones are numbered after the
    // recipe 12 that the test stores, so they become 13 and 14 and not 4 and 5.
    QTest::newRow("more letdowns") << 3 << 5 << QVariantList{1, 2, 3, 13, 14};
}

// Saves Yellow with a set that is shorter or longer than its stored rows. Surplus rows must vanish
// from FORMULES and KS alike, and missing ones must be added to both, while the recipe and
// Yellow's own row stay single.
void TestCharacterizationStorage::letdownRowsFollowTheLetdowns()
{
    QFETCH(int, storedRows);
    QFETCH(int, letdownCount);
    QFETCH(QVariantList, numeros);
    fillPaintsDatabase();
    storeYellowLetdowns(storedRows);
    QVERIFY(m_database->exec("INSERT INTO FORMULES (fichier, numero, nom) VALUES ('Paints', 12, 'recipe')"));
    openWindow();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    QCOMPARE(model().letdowns().size(), storedRows);
    // storeYellowLetdowns gives K_400 the row's number, so 2.0 shows that the second letdown got
    // the KS row of number 2.
    QCOMPARE(model().letdowns()[1].K[0], 2.0);
    if (letdownCount < storedRows) {
        // Letdowns and identities are matched by position, so both are cut to the same length. The
        // last two go, and with them rows 4 and 5.
        model().letdowns().resize(letdownCount);
        model().letdownIdentities().resize(letdownCount);
    } else {
        m_window->setSpectralFile(QStringLiteral("Tints"));
        dropCurves({0, 2});
    }
    QCOMPARE(model().letdowns().size(), letdownCount);
    save();
    QCOMPARE(m_window->colorantIdentity().numero(), 2);
    QList<QVariantList> expected;
    // Stored letdowns are named Y1 to Y3. The dropped curves 0 and 2 of Tints follow as A and C.
    for (int i = 0; i < letdownCount; ++i)
        expected << QVariantList{numeros[i], i < storedRows ? QStringLiteral("Y%1").arg(i + 1)
                                                            : QString(QChar(i == storedRows ? 'A' : 'C'))};
    QCOMPARE(m_database->rows("SELECT numero, nom FROM FORMULES WHERE estCoupage = 1 ORDER BY numero"), expected);
    QList<QVariantList> ks;
    for (const QVariant &numero : numeros)
        ks << QVariantList{numero};
    // The KS numbers must be those of the letdowns: no row is left behind for a removed letdown
    // and none is missing for a new one.
    QCOMPARE(m_database->rows("SELECT numFormule FROM KS ORDER BY numFormule"), ks);
    // The rewritten rows keep their other columns; the KS row of row 2 holds the loaded K.
    QCOMPARE(m_database->value("SELECT K_400 FROM KS WHERE numFormule = 2").toDouble(), 2.0);
    QCOMPARE(rowCount("MATIERES"), 4);
}

// A trigger stops the save in the middle: nothing of it stays, and the same save goes through
// once the trigger is gone.
void TestCharacterizationStorage::failedSaveStoresNothing_data()
{
    QTest::addColumn<QString>("trigger");
    // The test stores a letdown numbered 8, so the new ones get 9, 10 and 11. The trigger lets the
    // KS row of 9 through and stops at 10, when part of the save is already written and has to be
    // taken back.
    QTest::newRow("KS insert") << "CREATE TRIGGER stop BEFORE INSERT ON KS WHEN NEW.numFormule = 10 "
                                  "BEGIN SELECT RAISE(ABORT, 'no KS'); END";
    QTest::newRow("MATIERES insert") << "CREATE TRIGGER stop BEFORE INSERT ON MATIERES "
                                        "BEGIN SELECT RAISE(ABORT, 'no colorant'); END";
}

void TestCharacterizationStorage::failedSaveStoresNothing()
{
    QFETCH(QString, trigger);
    fillPaintsDatabase();
    storeYellowLetdowns(1, 8);
    startNewColorant(QStringLiteral("Paints"), QStringLiteral("New"));
    setWorkingSet();
    QVERIFY(m_database->exec(trigger));
    const Dump before = dump();
    // The lists of the window must not change either: a colorant that was not stored may appear
    // neither as a file nor as a colorant to mix.
    const QStringList files = itemTexts(child<QComboBox>("comboBox_colorant_file"));
    const QStringList mixed = itemTexts(child<QComboBox>("comboBox_colorant_to_mix"));
    save(QStringLiteral("Save failed!"));
    QString difference;
    QVERIFY2(sameDump(before, dump(), &difference), qPrintable(difference));
    QCOMPARE(m_window->colorantIdentity().numero(), 0);
    QCOMPARE(itemTexts(child<QComboBox>("comboBox_colorant_file")), files);
    QCOMPARE(itemTexts(child<QComboBox>("comboBox_colorant_to_mix")), mixed);

    QVERIFY(m_database->exec("DROP TRIGGER stop"));
    QCOMPARE(child<QComboBox>("comboBox_colorant_file")->currentText(), QStringLiteral("Paints"));
    // The colorant's name is typed once more before the second attempt, while the file is still
    // chosen.
    typeInto(child<QComboBox>("comboBox_colorant"), QStringLiteral("New"));
    save();
    // The numbers are the ones the first attempt would have used, 4 for the colorant and 9 to 11
    // for the letdowns. A row left over from it would push them up or show as a second row in
    // COEFK or COEFS.
    QCOMPARE(m_window->colorantIdentity().numero(), 4);
    QCOMPARE(m_database->rows("SELECT numero, nom FROM MATIERES WHERE nom = 'New'"), (QList<QVariantList>{{4, "New"}}));
    QCOMPARE(m_database->rows("SELECT numero FROM FORMULES WHERE numMatiere1 = 4 ORDER BY numero"),
             (QList<QVariantList>{{9}, {10}, {11}}));
    QCOMPARE(m_database->value("SELECT count(*) FROM KS WHERE numFormule IN (9, 10, 11)").toInt(), 3);
    QCOMPARE(rowCount("COEFK"), 1);
    QCOMPARE(rowCount("COEFS"), 1);
}

// A file from an older program: its FORMULES has no operateur; the rest is stored.
void TestCharacterizationStorage::columnMissingFromTheFileIsLeftOut()
{
    fillPaintsDatabase();
    // The columns are dropped before the window opens, so the program meets the file in this state
    // from the start.
    QVERIFY(m_database->exec("ALTER TABLE FORMULES DROP COLUMN operateur"));
    QVERIFY(m_database->exec("ALTER TABLE KS DROP COLUMN S_710_Ok"));
    startNewColorant(QStringLiteral("Paints"), QStringLiteral("New"));
    setWorkingSet();
    save();
    QCOMPARE(m_database->rows("SELECT numero, concentration1 FROM FORMULES ORDER BY numero"),
             (QList<QVariantList>{{1, 0.25}, {2, 0.5}, {3, 1.0}}));
    // C is row 3, and its S flag at 700 nm was cleared by setWorkingSet. The 0 shows that the
    // column next to the dropped S_710_Ok still gets its own value and not that of a neighbour.
    QCOMPARE(m_database->value("SELECT S_700_Ok FROM KS WHERE numFormule = 3").toInt(), 0);
}

// Loading ---------------------------------------------------------------------------------

// Fit types 0 to 4 at 400 to 440 nm, every coefficient stored: a2 is read above type 0, a3
// above type 2. Red has no COEFS row.
void TestCharacterizationStorage::storedCoefficientsByFitType()
{
    fillPaintsDatabase();
    QStringList columns{"fichier", "numero"};
    QVariantList values{"Paints", 2};
    // The first five bands take the types 0 to 4, the rest type 3. Each band gets 1, 2 and 3 plus
    // its index, so band 3 stores 4, 5 and 6.
    for (int band = 0; band < tx::bandCount; ++band) {
        const int nm = 400 + 10 * band;
        columns << QStringLiteral("FlagLissage_%1").arg(nm) << QStringLiteral("coefk1_%1").arg(nm)
                << QStringLiteral("coefk2_%1").arg(nm) << QStringLiteral("coefk3_%1").arg(nm);
        values << (band < 5 ? band : 3) << 1.0 + band << 2.0 + band << 3.0 + band;
    }
    // One mark per column, 2 + 4 * 32 = 130 of them, with the comma after the last one cut off.
    // Columns and values are appended in the same order, which is what pairs them up.
    QString marks = QStringLiteral("?,").repeated(columns.size());
    marks.chop(1);
    QVERIFY(m_database->exec(QStringLiteral("INSERT INTO COEFK (%1) VALUES (%2)").arg(columns.join(','), marks), values));
    QVERIFY(m_database->exec("INSERT INTO COEFS (fichier, numero, FlagLissage_400, coefs1_400, coefs3_400) "
                             "VALUES ('Paints', 2, 4, 0.5, 0.7)"));
    // Without a FlagLissage value the type reads as 0, so the first coefficient is the one that
    // counts.
    QVERIFY(m_database->exec("INSERT INTO COEFK (fichier, numero, coefk1_400) VALUES ('Paints', 3, 9)"));
    QVERIFY(m_database->exec("UPDATE MATIERES SET prix = 0.123456789, nature = 1 WHERE numero = 2"));
    openWindow();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    // The reference stays in use after Red is chosen below and then shows Red's values.
    const tx::colorant &colorant = model().colorant();
    // What has to come back, by band. Band 0 has type 0, so its stored a2 of 2 reads as 0; band 3
    // has type 3, so it gives 5 here and 6 in the next array.
    const double second[5] = {0, 3, 4, 5, 6};
    const double third[5] = {0, 0, 0, 6, 7};
    for (int band = 0; band < 5; ++band) {
        QCOMPARE(int(colorant.typek[band]), band);
        QCOMPARE(colorant.coefK[band], 1.0 + band);
        QCOMPARE(colorant.coefK[32 + band], second[band]);
        QCOMPARE(colorant.coefK[64 + band], third[band]);
    }
    QCOMPARE(int(colorant.typeS[0]), 4);
    QCOMPARE(colorant.coefS[0], 0.5);
    QCOMPARE(colorant.coefS[64], 0.7);
    QVERIFY(child<QRadioButton>("radioButton_nature_white")->isChecked());
    // The edit line shows six significant digits.
    QCOMPARE(child<QLineEdit>("lineEdit_price")->text(), QStringLiteral("0.123457"));

    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Red"));
    QCOMPARE(colorant.coefK[0], 9.0);
    // Yellow left type 4 with 0.5 and 0.7 here. As Red has no COEFS row, these must be cleared and
    // not carried over.
    QCOMPARE(int(colorant.typeS[0]), 0);
    QCOMPARE(colorant.coefS[0], 0.0);
    QCOMPARE(colorant.coefS[64], 0.0);
    QVERIFY(child<QRadioButton>("radioButton_nature_other")->isChecked());
}

void TestCharacterizationStorage::colorantWithoutLetdownsEmptiesTheSet()
{
    fillPaintsDatabase();
    storeYellowLetdowns(2);
    openWindow();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    QCOMPARE(model().letdowns().size(), 2);
    // Gives the model a history and a coefficient that Red does not have, so that the checks below
    // can tell a cleared model from an untouched one.
    model().pushRecord();
    model().pushRecord();
    model().colorant().coefK[0] = 4.0;
    QSignalSpy history(&model(), &kq::QualityControlEx::prenextFlagChanged);
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Red"));
    QVERIFY(model().letdowns().isEmpty());
    QVERIFY(model().letdownIdentities().isEmpty());
    QVERIFY(model().letdownTables().isEmpty());
    QVERIFY(model().letdownSources().isEmpty());
    QVERIFY(model().letdownSamples().isEmpty());
    QVERIFY(m_window->origins().isEmpty());
    QVERIFY(model().recordHistory().isEmpty());
    // With the history empty there is neither a step back nor one forward.
    QCOMPARE(history.last(), (QVariantList{false, false}));
    QCOMPARE(model().colorant().coefK[0], 0.0);
    QCOMPARE(letdownBox()->count(), 0);
    QCOMPARE(m_window->colorantIdentity().numero(), 3);
    // Nothing left to save under Red's name.
    save(QStringLiteral("Unable to save empty data!"));
}

void TestCharacterizationStorage::letdownWithoutKSRowUsesEveryBand()
{
    fillPaintsDatabase();
    storeYellowLetdowns(2);
    // Covers a flag of 0 and one of -1. Both must read as unused.
    QVERIFY(m_database->exec("UPDATE KS SET K_410_Ok = 0, S_420_Ok = -1 WHERE numFormule = 1"));
    QVERIFY(m_database->exec("DELETE FROM KS WHERE numFormule = 2"));
    openWindow();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    const tx::letdown &kept = model().letdowns()[0];
    QCOMPARE(kept.K[0], 1.0);
    QCOMPARE(int(kept.flag_use_K[0]), 1);
    QCOMPARE(int(kept.flag_use_K[1]), 0);
    QCOMPARE(int(kept.flag_use_S[2]), 0);
    // The stored row names no other flag: NULL reads as unused.
    QCOMPARE(int(kept.flag_use_S[3]), 0);
    const tx::letdown &bare = model().letdowns()[1];
    // A letdown without a KS row differs from one whose row has NULL flags: K and S are 0 in both
    // cases, but here the bands count as used, as the flags are 1.
    for (int band = 0; band < tx::bandCount; ++band) {
        QCOMPARE(bare.K[band], 0.0);
        QCOMPARE(bare.S[band], 0.0);
        QCOMPARE(int(bare.flag_use_K[band]), 1);
        QCOMPARE(int(bare.flag_use_S[band]), 1);
    }
}

// Yellow's letdown at 10 % is mixed with White, whose linear K and S per unit are 2 and 3.
void TestCharacterizationStorage::loadedLetdownsTakeTheirColorantToMix()
{
    fillPaintsDatabase();
    storeYellowLetdowns(1);
    QVERIFY(m_database->exec("INSERT INTO COEFK (fichier, numero, coefk1_400, coefk1_710) VALUES ('Paints', 1, 2, 2)"));
    QVERIFY(m_database->exec("INSERT INTO COEFS (fichier, numero, coefs1_400, coefs1_710) VALUES ('Paints', 1, 3, 3)"));
    openWindow();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    const tx::letdown &letdown = model().letdowns()[0];
    // White's share is 1 - 0.1 = 0.9, so its K is 2 * 0.9 = 1.8 at 400 nm and its S is 3 * 0.9 =
    // 2.7 at 710 nm. White has no coefficient stored at 410 nm, which gives 0 there.
    QCOMPARE(letdown.K_2[0], 2 * 0.9);
    QCOMPARE(letdown.S_2[31], 3 * 0.9);
    QCOMPARE(letdown.K_2[1], 0.0);
}

// The pair tables hold 20 others: the colorant loads, its letdowns do not, and its rows stay.
void TestCharacterizationStorage::moreThan21LetdownRowsAreNotLoaded()
{
    fillPaintsDatabase();
    storeYellowLetdowns(22);
    // The black button checked at the end shows that Yellow itself was loaded although its
    // letdowns were not.
    QVERIFY(m_database->exec("UPDATE MATIERES SET nature = 2 WHERE numero = 2"));
    openWindow();
    // White gets a letdown first, so the empty set after choosing Yellow has to come from clearing
    // and not from a window that held nothing.
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("White"));
    m_window->setSpectralFile(QStringLiteral("Tints"));
    dropCurves({0});
    // Announced before the call, as the box comes up while the colorant is being loaded.
    m_boxes->expect();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    QCOMPARE(seenTexts(), QStringList{"At most 21 letdowns can be characterized together!"});
    QVERIFY(model().letdowns().isEmpty());
    QVERIFY(m_window->origins().isEmpty());
    QCOMPARE(letdownBox()->count(), 0);
    QVERIFY(child<QRadioButton>("radioButton_nature_black")->isChecked());
    // Saving makes the stored rows follow the letdowns of the set. The refusal of an empty set is
    // thus what keeps the 22 rows from being removed here.
    save(QStringLiteral("Unable to save empty data!"));
    QCOMPARE(rowCount("FORMULES"), 22);
    QCOMPARE(rowCount("KS"), 22);
}

void TestCharacterizationStorage::badStoredValuesReadAsZero()
{
    fillPaintsDatabase();
    // Text stands where numbers belong, and other columns are NULL or not named at all. SQLite
    // keeps such text as it is, so the program has to cope with it while reading.
    QVERIFY(m_database->exec("INSERT INTO FORMULES (fichier, numero, nom, fichMatiere, estCoupage, numMatiere1, "
                             "concentration1, numMatiere2, spectresNumero, ref400, ref410) "
                             "VALUES ('Paints', 1, NULL, 'Paints', 1, 2, 'much', NULL, 'two', 'dark', NULL)"));
    QVERIFY(m_database->exec("UPDATE MATIERES SET prix = 'cheap', nature = 'white' WHERE numero = 2"));
    openWindow();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    QCOMPARE(model().letdowns().size(), 1);
    const tx::letdown &letdown = model().letdowns()[0];
    QCOMPARE(letdown.cc, 0.0);
    QCOMPARE(letdown.reflectance[0], 0.0);
    QCOMPARE(letdown.reflectance[1], 0.0);
    QCOMPARE(model().letdownIdentities()[0].name(), QString());
    QCOMPARE(model().letdownSources()[0], kq::LetdownSource(QString(), 0));
    QVERIFY(model().letdownSamples().isEmpty());
    QCOMPARE(child<QLineEdit>("lineEdit_price")->text(), QStringLiteral("0"));
    // The text 'white' is not taken for the white nature; it reads as 0 like the price, which
    // selects the other button.
    QVERIFY(child<QRadioButton>("radioButton_nature_other")->isChecked());
    // Shown, the letdown takes the first colorant to mix, as a chosen letdown does.
    QCOMPARE(model().letdownIdentities()[0].mixNumero(), 1);
}

void TestCharacterizationStorage::namesAreStoredVerbatim()
{
    // The quote would end a string literal if a name were pasted into SQL, and the comma would
    // split a name in a comma-separated list. The names have to come back unchanged from the
    // tables and from the list of letdowns.
    const QString file = QStringLiteral("涂料 a,b");
    const QString name = QStringLiteral("O'Neil");
    QVERIFY(m_database->insertSpectrum("SPECTRES", "Tints", 1, "A", 10.0));
    QVERIFY(m_database->insertSpectrum("SPECTRES", "Tints", 2, "O'Neil, 涂料", 40.0));
    openWindow();
    typeInto(child<QComboBox>("comboBox_colorant_file"), file);
    typeInto(child<QComboBox>("comboBox_colorant"), name);
    m_window->setSpectralFile(QStringLiteral("Tints"));
    dropCurves({0, 1});
    save();
    QCOMPARE(m_database->rows("SELECT fichier, nom, numero FROM MATIERES"), (QList<QVariantList>{{file, name, 1}}));
    QCOMPARE(m_database->rows("SELECT fichier, fichMatiere, nom FROM FORMULES ORDER BY numero"),
             (QList<QVariantList>{{file, file, "A"}, {file, file, "O'Neil, 涂料"}}));
    QCOMPARE(m_database->value("SELECT count(*) FROM KS WHERE fichFormule = ?", {file}).toInt(), 2);
    // Finds the colorant by the same two names, which checks the reading side as well.
    m_window->setColorant(file, name);
    QCOMPARE(itemTexts(letdownBox()), (QStringList{"A", "O'Neil, 涂料"}));
    QCOMPARE(m_window->colorantIdentity().numero(), 1);
}

// The stored spectra of the letdowns are kept aside, and join the quality-control list only
// with Fitting only checked. A source without its spectrum is passed over.
void TestCharacterizationStorage::sourceSpectra_data()
{
    QTest::addColumn<bool>("fittingOnly");
    QTest::newRow("fitting only off") << false;
    QTest::newRow("fitting only on") << true;
}

void TestCharacterizationStorage::sourceSpectra()
{
    QFETCH(bool, fittingOnly);
    fillPaintsDatabase();
    storeYellowLetdowns(3);
    // storeYellowLetdowns points its rows at spectrum 2 alone. This gives each letdown its own
    // spectrum, 1 to 3, and the deletion that follows leaves the second letdown without one.
    QVERIFY(m_database->exec("UPDATE FORMULES SET spectresNumero = numero"));
    QVERIFY(m_database->exec("DELETE FROM SPECTRES WHERE numero = 2"));
    openWindow();
    // Set before the colorant is chosen, since the load is what puts the spectra on the list.
    child<QCheckBox>("checkBox_fitting_only")->setChecked(fittingOnly);
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    const QVector<kq::SampleEx> &samples = model().letdownSamples();
    QCOMPARE(samples.size(), 2);
    for (const kq::SampleEx &entry : samples) {
        QCOMPARE(entry.name(0), QStringLiteral("Tints"));
        QCOMPARE(entry.origin(), int(kq::OriginNone));
        QCOMPARE(entry.sample().flag_spec, 1);
        QCOMPARE(entry.sample().visible, 1);
    }
    // The samples follow the letdowns with the gap closed, so the second one is spectrum 3, which
    // starts at 15. Samples hold percent, unlike the letdowns, which hold fractions.
    QCOMPARE(samples[0].sample().reflectance[31], 41.0);
    QCOMPARE(samples[1].sample().reflectance[0], 15.0);
    // One sampleChanged per spectrum that joins the list, and none when the box is not checked.
    QCOMPARE(model().samples().size(), fittingOnly ? 2 : 0);
    QCOMPARE(changes.size(), fittingOnly ? 2 : 0);
    // The letdown without a spectrum is loaded too, because its reflectance is stored in its own
    // FORMULES row.
    QCOMPARE(model().letdowns().size(), 3);
}

// The test class is declared in this .cpp, so the code moc generates for its Q_OBJECT has to be
// included below, where the class is already known.
QTEST_MAIN(TestCharacterizationStorage)
#include "TestCharacterizationStorage.moc"
