/*
 * Computes K and S through the real characterization window and compares the model with values
 * found independently: the loaded reference for synthetic tints, or the rows stored in the demo
 * database. A usual test fills the database, opens the window, chooses the colorant and the
 * spectral file, drops curves as letdowns, types their concentrations and clicks K&S, then perhaps
 * Verify. That order matters, since the window reads its lists from the database and
 * concentrations can only be typed for letdowns already dropped. The fixtures, window and model
 * come from CharacterizationWindowTest and start anew for each test, while the reference is loaded
 * once.
 */
#include "Characterization.h"
#include "CharacterizationDriver.h"
#include "ColourSchema.h"
#include "AppFolder.h"
#include "DatabaseFixture.h"
#include "DragFixture.h"
#include "KsReference.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

using namespace CharacterizationDriver;
using namespace ksreference;

namespace {

// Both names serve as keys: the inserted rows carry them as fichier, and the tests choose the
// files in the window by the same text.
const QString syntheticColorants = QStringLiteral("Synthetic colorants");
const QString syntheticTints = QStringLiteral("Synthetic tints");

// The allowance scales with the expected value: 1e-6 of 0.04 is 4e-8. An expected 0 accepts only
// an exact 0, so such cases are compared absolutely elsewhere. NaN fails, as a comparison with it
// is false.
bool relativelyNear(double actual, double expected, double tolerance)
{
    return std::fabs(actual - expected) <= tolerance * std::fabs(expected);
}

// One value for each band, to be bound to the columns that bandColumns() names.
QVariantList bandValues(double value)
{
    QVariantList values;
    for (int band = 0; band < tx::bandCount; ++band)
        values << value;
    return values;
}

// Every flag of the working set, own and pair, in one list.
QVector<char> allFlags(const kq::QualityControlEx &model)
{
    QVector<char> flags;
    const int count = model.letdowns().size();
    for (int i = 0; i < count; ++i) {
        const tx::letdown &record = model.letdowns()[i];
        flags += QVector<char>(record.flag_use_K, record.flag_use_K + tx::bandCount);
        flags += QVector<char>(record.flag_use_S, record.flag_use_S + tx::bandCount);
        // Among n letdowns each has n - 1 pairs, so four letdowns use entries 0 to 2. Each letdown
        // then adds 2 + 3 * 2 = 8 blocks of bandCount flags, and two lists from sets of equal size
        // can be compared index by index.
        for (int pair = 0; pair + 1 < count; ++pair) {
            const tx::ks &entry = model.letdownTables()[i].tab_ld[pair];
            flags += QVector<char>(entry.flag_use_K, entry.flag_use_K + tx::bandCount);
            flags += QVector<char>(entry.flag_use_S, entry.flag_use_S + tx::bandCount);
        }
    }
    return flags;
}

// Compares bytes, so a change in any field counts, without tolerance. The sizes are compared
// first, which keeps memcmp() within both arrays.
bool sameLetdowns(const QVector<tx::letdown> &a, const QVector<tx::letdown> &b)
{
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), a.size() * sizeof(tx::letdown)) == 0;
}

} // namespace

// K and S through the window on SQLite files: synthetic letdowns computed apart from the
// program, the demo colorant, the single-constant path, the refusals, verification and the
// recompute after an edit in the K/S dialog.
class TestCharacterizationKS : public CharacterizationWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void syntheticColorantIsRecovered_data();
    void syntheticColorantIsRecovered();
    void demoYellowMatchesItsStoredAbsorption();
    void oneLetdownTakesTheSingleConstantModel();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void controlBandsAreUnusedAndStayUnused();
    void missingStoredRowKeepsTheMixedColorant_data();
    void missingStoredRowKeepsTheMixedColorant();
    void blackAndFullWhiteBandIsUnused();
    void verificationWithoutLetdownsWarns();
    void verificationsKeepElevenRecords();
    void kSEditReplacesTemporarySamples();

private:
    void fillSyntheticDatabase();
    // The synthetic colorant chosen and the tints of one set dropped with their concentrations.
    void takeSyntheticSet(int first);
    // Each letdown gets its concentration, typed, and the first colorant to mix.
    void typeConcentrations(const QVector<double> &concentrations);
    void clickKS();
    void clickVerify();

    // Filled once in initTestCase() and only read by the tests, so they can share it.
    Reference m_reference;
};

void TestCharacterizationKS::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, which would have nothing to
    // compare with.
    QVERIFY(loadReference(m_reference));
}

void TestCharacterizationKS::init()
{
    startFixtures();
}

void TestCharacterizationKS::cleanup()
{
    stopFixtures();
}

// White (1) of fit type 0 and the colorant Magenta (2), both with K1 0.04; the eight tints
// in the reference's order.
void TestCharacterizationKS::fillSyntheticDatabase()
{
    const QString matieres = QStringLiteral("INSERT INTO MATIERES (fichier, numero, nom, K1) VALUES (?, ?, ?, 0.04)");
    QVERIFY(m_database->exec(matieres, {syntheticColorants, 1, "White"}));
    QVERIFY(m_database->exec(matieres, {syntheticColorants, 2, "Magenta"}));
    // Only the white gets coefficient rows. Magenta has none, since its K and S are what the tests
    // compute.
    for (const char *table : {"COEFK", "COEFS"}) {
        // Turns the table name into its column prefix: COEFK leads to columns named coefk1_ and
        // COEFS to coefs1_, followed by the band.
        const QString prefix = QString::fromLatin1(table).toLower();
        const QStringList columns = QStringList{"fichier", "numero"} + kq::ColourSchema::bandColumns(prefix + "1_%1")
                                    + kq::ColourSchema::bandColumns("FlagLissage_%1");
        // One mark for each column, the last without a comma: three columns give "?, ?, ?". The
        // bound values must follow the order of the columns: file, number, coefficients, flags.
        const QString marks = QStringLiteral("?, ").repeated(columns.size() - 1) + QStringLiteral("?");
        // The synthetic white is flat, with one K and one S for all bands.
        const double a1 = QLatin1String(table) == QLatin1String("COEFK") ? m_reference.kw : m_reference.sw;
        QVERIFY(m_database->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(", "), marks),
                                 QVariantList{syntheticColorants, 1} + bandValues(a1) + bandValues(0)));
    }
    const QStringList columns = QStringList{"fichier", "numero", "nom"} + kq::ColourSchema::bandColumns("ref%1");
    const QString marks = QStringLiteral("?, ").repeated(columns.size() - 1) + QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO SPECTRES (%1) VALUES (%2)").arg(columns.join(", "), marks);
    for (int i = 0; i < m_reference.tints.size(); ++i) {
        const Reference::Tint &tint = m_reference.tints[i];
        // Numbered from 1 in reference order, so that a row in the window's curve list is also the
        // tint's index in the reference.
        QVariantList values{syntheticTints, i + 1, tint.name};
        for (double value : tint.percent)
            values << value;
        QVERIFY(m_database->exec(insert, values));
    }
}

// first = 0 takes tints 0 to 3 and first = 4 takes tints 4 to 7. The letdowns are not computed yet
// on return; each test clicks K&S itself.
void TestCharacterizationKS::takeSyntheticSet(int first)
{
    fillSyntheticDatabase();
    openWindow();
    m_window->setColorant(syntheticColorants, QStringLiteral("Magenta"));
    m_window->setSpectralFile(syntheticTints);
    dropCurves({first, first + 1, first + 2, first + 3});
    QVector<double> concentrations;
    for (int i = first; i < first + 4; ++i)
        concentrations << m_reference.tints[i].cc;
    typeConcentrations(concentrations);
}

// The field takes percent while the reference holds fractions: 0.25 is typed as 25. The letdowns
// must have been dropped before.
void TestCharacterizationKS::typeConcentrations(const QVector<double> &concentrations)
{
    for (int i = 0; i < concentrations.size(); ++i) {
        // The field edits the letdown that is shown, so the box has to move first. Afterwards the
        // last letdown stays selected, which refusalsChangeNothing() builds on.
        letdownBox()->setCurrentIndex(i);
        typeInto(child<QLineEdit>("lineEdit_concentration_letdown"), QString::number(concentrations[i] * 100));
    }
}

void TestCharacterizationKS::clickKS()
{
    QTest::mouseClick(child<QPushButton>("pushButton_ks"), Qt::LeftButton);
}

void TestCharacterizationKS::clickVerify()
{
    QTest::mouseClick(child<QPushButton>("pushButton_verify"), Qt::LeftButton);
}

// K and S ---------------------------------------------------------------------------------

void TestCharacterizationKS::syntheticColorantIsRecovered_data()
{
    // Index of the set's first tint. The set from 0 ends with the masstone at 100 %; the one from
    // 4 has none, so K and S must come from mixtures with white alone.
    QTest::addColumn<int>("first");
    QTest::newRow("with masstone") << 0;
    QTest::newRow("tints only") << 4;
}

// k and s come back at every band but the control bands, where colorant and white are alike
// and nothing can be solved; verification then gives back the measured tints.
void TestCharacterizationKS::syntheticColorantIsRecovered()
{
    QFETCH(int, first);
    takeSyntheticSet(first);
    clickKS();
    QVERIFY(m_boxes->seen().isEmpty());

    const tx::colorant &colorant = model().colorant();
    QTableWidget *table = child<QTableWidget>("tableWidget");
    // Each of the four letdowns has three pairs with the others, and the mean is read from row 3.
    // Column 0 holds the name, so band b stands in column b + 1.
    const int meanRow = 3;
    for (int band = 0; band < tx::bandCount; ++band) {
        const QByteArray where = QByteArray::number(400 + 10 * band) + " nm";
        if (m_reference.isControl(band)) {
            for (const tx::letdown &record : model().letdowns())
                QVERIFY2(record.flag_use_K[band] == 0, where);
            QCOMPARE(cell(table, meanRow, band + 1), QStringLiteral("N/A"));
            continue;
        }
        // The first bandCount entries are each band's first coefficient, which for this colorant
        // is the whole k or s.
        QVERIFY2(relativelyNear(colorant.coefK[band], m_reference.k[band], 1e-6), where);
        QVERIFY2(relativelyNear(colorant.coefS[band], m_reference.s[band], 1e-6), where);
        // The second and third coefficients follow in blocks of bandCount. The synthetic s does
        // not vary with concentration, so both must vanish; the expected value is 0, hence an
        // absolute limit.
        QVERIFY2(std::fabs(colorant.coefS[tx::bandCount + band]) < 1e-6, where);
        QVERIFY2(std::fabs(colorant.coefS[2 * tx::bandCount + band]) < 1e-6, where);
        // Ten times wider than for the model, because the cell holds a number rounded for display.
        QVERIFY2(relativelyNear(cell(table, meanRow, band + 1).toDouble(), m_reference.k[band], 1e-5), where);
    }
    QTest::mouseClick(child<QRadioButton>("radioButton_s"), Qt::LeftButton);
    // Columns 1 and 32 are bands 0 and 31, enough to show that the table has switched from K to S.
    QVERIFY(relativelyNear(cell(table, meanRow, 1).toDouble(), m_reference.s[0], 1e-5));
    QVERIFY(relativelyNear(cell(table, meanRow, 32).toDouble(), m_reference.s[31], 1e-5));

    clickVerify();
    const QVector<kq::SampleEx> &samples = model().samples();
    QCOMPARE(samples.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const Reference::Tint &tint = m_reference.tints[first + i];
        const kq::SampleEx &sample = samples[i];
        // The name joins the tint's name and its percentage, so M10 at 0.1 becomes "M10 10".
        QCOMPARE(sample.name(0), QStringLiteral("%1 %2").arg(tint.name).arg(tint.cc * 100));
        QCOMPARE(sample.origin(), int(kq::OriginPredictedLetdown));
        QVERIFY(!sample.temporary);
        QCOMPARE(sample.sample().flag_spec, 1);
        QCOMPARE(sample.sample().visible, 1);
        for (int band = 0; band < tx::bandCount; ++band) {
            // The masstone has no colorant to mix, and nothing was fitted where colorant and
            // white are alike.
            const bool alone = tint.cc == 1.0 && m_reference.isControl(band);
            const double expected = alone ? 100.0 : tint.percent[band];
            // Reflectances are in percent here, so the limit is an absolute 0.0001 of a percentage
            // point.
            QVERIFY2(std::fabs(sample.sample().reflectance[band] - expected) < 1e-4,
                     qPrintable(QStringLiteral("%1 at band %2: %3, expected %4")
                                    .arg(tint.name).arg(band)
                                    .arg(sample.sample().reflectance[band], 0, 'g', 10)
                                    .arg(expected, 0, 'g', 10)));
        }
    }
}

// The demo's Yellow tints of 1 to 25 % in white: a straight line through the letdowns' K
// comes within 1 % of the absorption Yellow is stored with (tests/characterization/
// ks_reference.py, run on the demo file, finds 0.4 % at most).
void TestCharacterizationKS::demoYellowMatchesItsStoredAbsorption()
{
    // Replaces the fixture from init() before the window opens. The next check makes sure that the
    // application folder follows the new one.
    m_database = std::make_unique<DatabaseFixture>(QStringLiteral("Demo.sqlite"));
    QCOMPARE(tx::applicationFolder(), m_database->folder().path());
    QVERIFY(m_database->copyDemoDatabase());
    openWindow();
    m_window->setColorant(QStringLiteral("Demo colorants"), QStringLiteral("Yellow"));
    // Choosing Yellow loads its stored letdowns; the four tints dropped below go alone.
    QTest::mouseClick(child<QPushButton>("pushButton_delete_all"), Qt::LeftButton);
    m_window->setSpectralFile(QStringLiteral("Demo letdowns"));
    // The concentrations typed below are matched by position, so the first and last curve are
    // checked to be the 1 % and 25 % tints before any is dropped.
    QCOMPARE(curves()->item(0)->text(), QStringLiteral("Yellow 1%"));
    QCOMPARE(curves()->item(3)->text(), QStringLiteral("Yellow 25%"));
    dropCurves({0, 1, 2, 3});
    typeConcentrations({0.01, 0.05, 0.1, 0.25});
    // Each letdown must be mixed with colorant 1; solved against another colorant, the K would not
    // be Yellow's stored one.
    for (const kq::ColorantIdentity &identity : model().letdownIdentities())
        QCOMPARE(identity.mixNumero(), 1);
    clickKS();
    // Read straight from the table, because the K&S click has overwritten the model's colorant.
    // Yellow is number 3, and coefk1 holds the first coefficient of each band.
    const QList<QVariantList> stored = m_database->rows(
        QStringLiteral("SELECT %1 FROM COEFK WHERE fichier = 'Demo colorants' AND numero = 3")
            .arg(kq::ColourSchema::bandColumns("coefk1_%1").join(", ")));
    QCOMPARE(stored.size(), 1);
    for (int band = 0; band < tx::bandCount; ++band) {
        const double expected = stored[0][band].toDouble();
        // One percent of the stored value in each band, so weakly absorbing bands get no wider
        // margin than strong ones.
        QVERIFY2(relativelyNear(model().colorant().coefK[band], expected, 0.01),
                 qPrintable(QStringLiteral("%1 nm: %2, stored %3").arg(400 + 10 * band)
                                .arg(model().colorant().coefK[band]).arg(expected)));
    }
}

// One letdown: K from its internal reflectance alone, S = 1, both straight lines; the
// charts repaint.
void TestCharacterizationKS::oneLetdownTakesTheSingleConstantModel()
{
    fillSyntheticDatabase();
    openWindow();
    m_window->setColorant(syntheticColorants, QStringLiteral("Magenta"));
    m_window->setSpectralFile(syntheticTints);
    // Row 1 is the tint M25, which fits the 0.25 typed next.
    dropCurves({1});
    typeConcentrations({0.25});
    // Plants a second coefficient at band 4. It must still be there after the click, which shows
    // that this path writes the first coefficients and the types but leaves the higher ones alone.
    model().colorant().coefK[tx::bandCount + 4] = 0.5;
    // Created after the preparation, so it counts only what the click emits.
    QSignalSpy repaint(&model(), &kq::QualityControlEx::updateKSCurve);
    clickKS();
    QCOMPARE(repaint.size(), 1);
    const tx::letdown &letdown = model().letdowns()[0];
    const tx::colorant &colorant = model().colorant();
    for (int band = 0; band < tx::bandCount; ++band) {
        const double rho = letdown.rint[band];
        // One measurement yields only the ratio K/S, by Kubelka-Munk (1 - rho)² / (2 rho); with S
        // set to 1 that ratio is K. A rho of 0.5 gives 0.25 / 1 = 0.25.
        QCOMPARE(colorant.coefK[band], (1 - rho) * (1 - rho) / (2 * rho));
        QCOMPARE(colorant.coefS[band], 1.0);
        QCOMPARE(int(colorant.typek[band]), 0);
        QCOMPARE(int(colorant.typeS[band]), 0);
    }
    QCOMPARE(colorant.coefK[tx::bandCount + 4], 0.5);
    // A lone letdown has no pairs, so its own row is the first one.
    QCOMPARE(cell(child<QTableWidget>("tableWidget"), 0, 0), QStringLiteral("M25"));
}

void TestCharacterizationKS::refusalsChangeNothing_data()
{
    // An empty colorant clears both the file and the colorant, "file only" clears just the
    // colorant, and Magenta leaves both chosen. A zeroLetdown of -1 means that no concentration is
    // zeroed.
    QTest::addColumn<QString>("colorant");
    QTest::addColumn<int>("zeroLetdown");
    QTest::addColumn<int>("extraLetdowns");
    QTest::addColumn<QString>("box");
    QTest::newRow("no colorant file") << "" << -1 << 0 << "please insert the color file!!";
    QTest::newRow("no colorant") << "file only" << -1 << 0 << "please insert the color!!";
    QTest::newRow("shown letdown at 0") << "Magenta" << 3 << 0 << "please insert the  concentration!";
    // The tint is renamed to M<25> in the test, and the message has to show that name escaped; as
    // raw text the brackets would be read as markup.
    QTest::newRow("another letdown at 0") << "Magenta" << 1 << 0
                                          << "The concentration of M&lt;25&gt; must be above 0 and at most 100!";
    // The four dropped letdowns and 18 copies make 22, one above the limit of 21.
    QTest::newRow("22 letdowns") << "Magenta" << -1 << 18 << "At most 21 letdowns can be characterized together!";
}

// Every refusal leaves the letdowns, their tables and the colorant as they were; a letdown
// without concentration becomes the shown one.
void TestCharacterizationKS::refusalsChangeNothing()
{
    QFETCH(QString, colorant);
    QFETCH(int, zeroLetdown);
    QFETCH(int, extraLetdowns);
    QFETCH(QString, box);
    fillSyntheticDatabase();
    // Done before the window opens, so that the letdown dropped later carries the name with
    // brackets.
    QVERIFY(m_database->exec("UPDATE SPECTRES SET nom = 'M<25>' WHERE nom = 'M25'"));
    openWindow();
    m_window->setColorant(syntheticColorants, QStringLiteral("Magenta"));
    m_window->setSpectralFile(syntheticTints);
    dropCurves({0, 1, 2, 3});
    typeConcentrations({0.1, 0.25, 0.5, 1.0});
    if (zeroLetdown >= 0) {
        // Written into the model directly, past the field. Typing has left letdown 3 selected, and
        // setting the same index again would signal no change, so the box goes to 0 and back to
        // make the field show the new value.
        model().letdowns()[zeroLetdown].cc = 0;
        letdownBox()->setCurrentIndex(0);
        letdownBox()->setCurrentIndex(3);
    }
    // The letdowns, their identities and their tables are parallel lists and must grow together;
    // each round repeats letdown 0 in all three.
    for (int i = 0; i < extraLetdowns; ++i) {
        model().letdowns() << model().letdowns()[0];
        model().letdownIdentities() << model().letdownIdentities()[0];
        model().letdownTables() << model().letdownTables()[0];
    }
    if (colorant.isEmpty())
        child<QComboBox>("comboBox_colorant_file")->setCurrentIndex(-1);
    // Also true for the empty case, so the colorant is cleared there along with its file.
    if (colorant != QLatin1String("Magenta"))
        child<QComboBox>("comboBox_colorant")->setCurrentIndex(-1);
    // Copies taken after all preparation and right before the click, so a difference can come only
    // from the refused K&S.
    const QVector<tx::letdown> letdowns = model().letdowns();
    const QVector<tx::letdownTable> tables = model().letdownTables();
    const tx::colorant before = model().colorant();
    m_boxes->expect();
    clickKS();
    QCOMPARE(seenTexts(), QStringList{box});
    // Too many letdowns raise a Warning; the missing inputs raise a Critical box.
    QCOMPARE(m_boxes->seen().first().title, extraLetdowns ? QStringLiteral("Warning") : QStringLiteral("Critical"));
    QVERIFY(sameLetdowns(model().letdowns(), letdowns));
    QCOMPARE(std::memcmp(model().letdownTables().constData(), tables.constData(), tables.size() * sizeof(tx::letdownTable)), 0);
    QCOMPARE(std::memcmp(&model().colorant(), &before, sizeof before), 0);
    if (zeroLetdown >= 0)
        QCOMPARE(letdownBox()->currentIndex(), zeroLetdown);
    // Only in this row was the faulty letdown already shown. The focus must then be in the
    // concentration field, ready for a correction.
    if (zeroLetdown == 3)
        QCOMPARE(m_window->focusWidget(), child<QLineEdit>("lineEdit_concentration_letdown"));
}

// The control bands: the pairs give -1, the means are -1 and, with S taken from the pairs,
// every flag there is cleared. A second K&S with S values only keeps every flag the first
// cleared.
void TestCharacterizationKS::controlBandsAreUnusedAndStayUnused()
{
    takeSyntheticSet(0);
    // The box starts out checked. Clearing it makes K&S take S from the pairs, which is needed for
    // the flags of S to be cleared as well.
    QTest::mouseClick(child<QCheckBox>("checkBox_s_value_only"), Qt::LeftButton);
    QVERIFY(!child<QCheckBox>("checkBox_s_value_only")->isChecked());
    clickKS();
    // Here colorant and white are alike, so a pair's two mixtures carry no information about the
    // colorant, and -1 marks the missing solution.
    for (int band : m_reference.control) {
        for (int i = 0; i < 4; ++i) {
            const tx::letdownTable &table = model().letdownTables()[i];
            for (int pair = 0; pair < 3; ++pair) {
                QCOMPARE(table.tab_ld[pair].K[band], -1.0);
                QCOMPARE(table.tab_ld[pair].S[band], -1.0);
                QCOMPARE(int(table.tab_ld[pair].flag_use_K[band]), 0);
                QCOMPARE(int(table.tab_ld[pair].flag_use_S[band]), 0);
            }
            QCOMPARE(table.Kmoy[band], -1.0);
            QCOMPARE(table.Smoy[band], -1.0);
            QCOMPARE(int(model().letdowns()[i].flag_use_K[band]), 0);
            QCOMPARE(int(model().letdowns()[i].flag_use_S[band]), 0);
        }
    }
    const QVector<char> cleared = allFlags(model());
    // Back to S values only for the second run, whose other route to S could set flags again.
    QTest::mouseClick(child<QCheckBox>("checkBox_s_value_only"), Qt::LeftButton);
    clickKS();
    const QVector<char> after = allFlags(model());
    // Checks one direction only: a flag cleared by the first run must stay cleared, while one
    // still set may change.
    for (int i = 0; i < cleared.size(); ++i) {
        if (!cleared[i])
            QCOMPARE(int(after[i]), 0);
    }
}

void TestCharacterizationKS::missingStoredRowKeepsTheMixedColorant_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("no COEFK row") << "COEFK";
    QTest::newRow("no COEFS row") << "COEFS";
}

void TestCharacterizationKS::missingStoredRowKeepsTheMixedColorant()
{
    QFETCH(QString, table);
    takeSyntheticSet(0);
    // The set is already loaded, so the row is missing only when K&S looks for it. The white's row
    // is the only one in the table, hence no condition.
    QVERIFY(m_database->exec(QStringLiteral("DELETE FROM %1").arg(table)));
    // Marker values for the mixed colorant's K and S, exact in binary, so that they are recognized
    // if untouched.
    for (tx::letdown &letdown : model().letdowns()) {
        std::fill(std::begin(letdown.K_2), std::end(letdown.K_2), 0.125);
        std::fill(std::begin(letdown.S_2), std::end(letdown.S_2), 0.5);
    }
    clickKS();
    // Both markers must survive although only one table lacks its row: a stored K is not combined
    // with an old S, nor the reverse.
    for (const tx::letdown &letdown : model().letdowns()) {
        QCOMPARE(letdown.K_2[7], 0.125);
        QCOMPARE(letdown.S_2[7], 0.5);
    }
}

// A black tint and a full white masstone at 450 nm, where the white alone decides the
// reflectance: that band of theirs takes no part, and every coefficient stays finite (the
// masstone's S from a fitted K of 0 at 100 % would be 0 / 0).
void TestCharacterizationKS::blackAndFullWhiteBandIsUnused()
{
    // Band 5 lies at 400 + 10 * 5 = 450 nm, which is the column ref450 changed below.
    const int band = 5;
    QVERIFY(m_reference.isControl(band));
    fillSyntheticDatabase();
    QVERIFY(m_database->exec("UPDATE SPECTRES SET ref450 = 0 WHERE nom = 'M10'"));
    QVERIFY(m_database->exec("UPDATE SPECTRES SET ref450 = 100 WHERE nom = 'M100'"));
    openWindow();
    m_window->setColorant(syntheticColorants, QStringLiteral("Magenta"));
    m_window->setSpectralFile(syntheticTints);
    dropCurves({0, 1, 2, 3});
    typeConcentrations({0.1, 0.25, 0.5, 1.0});
    clickKS();
    const tx::colorant &colorant = model().colorant();
    // All three coefficient blocks are tested, since a division by zero in one band could reach
    // any of them.
    for (int i = 0; i < 3 * tx::bandCount; ++i)
        QVERIFY(std::isfinite(colorant.coefK[i]) && std::isfinite(colorant.coefS[i]));
    // Letdown 0 is the blackened M10 and letdown 3 the whitened M100, in the order they were
    // dropped.
    for (int i : {0, 3}) {
        QCOMPARE(int(model().letdowns()[i].flag_use_K[band]), 0);
        QCOMPARE(int(model().letdowns()[i].flag_use_S[band]), 0);
        for (int pair = 0; pair < 3; ++pair)
            QCOMPARE(model().letdownTables()[i].tab_ld[pair].K[band], -1.0);
    }
    // The neighbouring band at 460 nm still gives the reference k, so the exclusion is limited to
    // the one band.
    QVERIFY(relativelyNear(colorant.coefK[band + 1], m_reference.k[band + 1], 1e-6));
}

// Verification ----------------------------------------------------------------------------

void TestCharacterizationKS::verificationWithoutLetdownsWarns()
{
    openWindow();
    // Both spies start before the click: a refused verification must neither add a record or
    // sample nor announce one.
    QSignalSpy history(&model(), &kq::QualityControlEx::prenextFlagChanged);
    QSignalSpy samples(&model(), &kq::QualityControlEx::sampleChanged);
    m_boxes->expect();
    clickVerify();
    QCOMPARE(seenTexts(), QStringList{"Unable to export empty data!"});
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Warning"));
    QVERIFY(history.isEmpty());
    QVERIFY(samples.isEmpty());
    QVERIFY(model().samples().isEmpty());
    QVERIFY(model().recordHistory().isEmpty());
}

// Each verification keeps a record of the letdowns and reports once; the history keeps 11.
void TestCharacterizationKS::verificationsKeepElevenRecords()
{
    takeSyntheticSet(4);
    clickKS();
    QSignalSpy history(&model(), &kq::QualityControlEx::prenextFlagChanged);
    QSignalSpy samples(&model(), &kq::QualityControlEx::sampleChanged);
    clickVerify();
    QCOMPARE(history.size(), 1);
    // With a single record both flags are false; after twelve clicks the first is true and the
    // second still false.
    QCOMPARE(history.first(), (QVariantList{false, false}));
    QCOMPARE(samples.size(), 5);
    for (int click = 1; click < 12; ++click)
        clickVerify();
    QCOMPARE(history.size(), 12);
    QCOMPARE(history.last(), (QVariantList{true, false}));
    // Twelve verifications leave 11 records. The last one equals the current letdowns, so it is
    // the oldest that was dropped.
    QCOMPARE(model().recordHistory().size(), 11);
    QVERIFY(sameLetdowns(model().recordHistory().last(), model().letdowns()));
    // The samples have no such limit here: 12 verifications of 4 letdowns add up to 48, and index
    // 47 is the last tint of the last click.
    QCOMPARE(model().samples().size(), 48);
    QCOMPARE(model().samples()[47].name(0), QStringLiteral("T50 50"));
}

// An edit in the K/S dialog recomputes a loaded set and shows its predictions as temporary
// samples, each edit's replacing the last; the operator's Verify replaces them with
// permanent ones. A set that was not loaded, or no set, is left alone.
void TestCharacterizationKS::kSEditReplacesTemporarySamples()
{
    openWindow();
    // With no letdowns at all, the signal must pass without effect.
    emit model().ksChanged();
    takeSyntheticSet(0);
    QSignalSpy repaint(&model(), &kq::QualityControlEx::updateKSCurve);
    // These letdowns were dropped but have no sources, so they do not count as a loaded set, and
    // neither samples nor a repaint may follow.
    emit model().ksChanged();
    QVERIFY(model().samples().isEmpty());
    QVERIFY(repaint.isEmpty());
    clickKS();
    clickVerify();
    QCOMPARE(model().samples().size(), 4);
    QVERIFY(!model().samples()[0].temporary);

    // One source for each letdown turns the set into a loaded one. The numbers i + 1 are those
    // under which fillSyntheticDatabase() stored the tints.
    for (int i = 0; i < 4; ++i)
        model().letdownSources() << kq::LetdownSource(syntheticTints, i + 1);
    // Emptied so that the correct k checked below can come only from the recomputation.
    model().colorant() = tx::colorant();
    emit model().ksChanged();
    QCOMPARE(repaint.size(), 1);
    QVERIFY(relativelyNear(model().colorant().coefK[0], m_reference.k[0], 1e-6));
    emit model().ksChanged();
    QCOMPARE(repaint.size(), 2);
    // Four permanent samples and four temporary ones. Had the second edit added to the first one's
    // samples, there would be 12.
    QCOMPARE(model().samples().size(), 8);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(model().samples()[i].temporary, i >= 4);

    clickVerify();
    // Still 8: the temporary samples at 4 to 7 gave way to the new permanent ones, and the first
    // verification's four were kept.
    QCOMPARE(model().samples().size(), 8);
    for (const kq::SampleEx &sample : model().samples())
        QVERIFY(!sample.temporary);
    QCOMPARE(model().samples()[4].name(0), QStringLiteral("M10 10"));
}

QTEST_MAIN(TestCharacterizationKS)
#include "TestCharacterizationKS.moc"
