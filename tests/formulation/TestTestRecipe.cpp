/*
 * Drives the recipe test dialog through its widgets, found by object name, on a database with
 * known colorants. A test chooses a colorant file, fills rows with chooseRows(), presses Make and
 * then reads the samples of the shared model, where a successful Make adds its prediction.
 * Expected spectra come from formulationFixture::mixedSpectrum() with the same colorants, shares
 * and K1. The model is global, so it is cleared before and after each test, and the file must be
 * chosen before the rows because the rows list that file's colorants.
 */
#include "TestRecipe.h"

#include "ColorantFixtures.h"
#include "DatabaseFixture.h"
#include "FormulationFixture.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"
#include "SampleEx.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>


namespace {

using kq::model;

// Rows count from 1, as in the object names, while the vectors in chooseRows() count from 0.
QComboBox *colorantBox(const TestRecipe &dialog, int row)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("comboBox_colorant_%1").arg(row));
}

QLineEdit *amountField(const TestRecipe &dialog, int row)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_quality_%1").arg(row));
}

// Expects at least bandCount values in expected. A failure names the band, but it returns from
// this helper only and not from the test that called it.
void compareSpectra(const tx::sample &record, const QVector<double> &expected)
{
    for (int band = 0; band < tx::bandCount; ++band)
        QVERIFY2(qAbs(record.reflectance[band] - expected[band]) < 1e-9, qPrintable(QString::number(band)));
}

} // namespace

// The recipe test dialog on a real database: the files and rows, the amounts, Make and its
// refusals.
class TestTestRecipe : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOnTheFirstFile();
    void rowsCascade();
    void amountValidator_data();
    void amountValidator();
    void makeAddsThePrediction_data();
    void makeAddsThePrediction();
    void makeComparesWithTheStandard();
    void makeRefusals_data();
    void makeRefusals();
    void missingCoefficientsRefuse();
    void staleColorantListRefuses();
    void saveDoesNothing();

private:
    std::unique_ptr<TestRecipe> newDialog();
    void chooseRows(TestRecipe &dialog, const QVector<int> &indices, const QStringList &amounts);
    void make(TestRecipe &dialog);

    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_messages;
};

// File "Paints": colorants numbered 3, 5 and 9 (synthetic 2, 3 and 4) with K1 0.03, 0.05,
// 0.04; file "Other": one colorant.
void TestTestRecipe::init()
{
    m_database = std::make_unique<DatabaseFixture>();
    model().clear();
    QVERIFY(m_database->insertColorant("Paints", 3, "Lemon, \"light\"", colorantFixtures::synthetic(2), 0.03));
    // Number 9 goes in before number 5, so a list in insertion order would differ from one in
    // number order. Its K1 of 0.04 is neither the first, the last, nor the largest of the file, so
    // the check on k1() can tell which colorant it came from.
    QVERIFY(m_database->insertColorant("Paints", 9, "Blue 蓝", colorantFixtures::synthetic(4), 0.04));
    QVERIFY(m_database->insertColorant("Paints", 5, "Red's", colorantFixtures::synthetic(3), 0.05));
    QVERIFY(m_database->insertColorant("Other", 1, "White", colorantFixtures::synthetic(0), 0.02));
    m_messages = std::make_unique<MessageBoxFixture>();
}

void TestTestRecipe::cleanup()
{
    m_messages.reset();
    model().clear();
    m_database.reset();
}

std::unique_ptr<TestRecipe> TestTestRecipe::newDialog()
{
    // The file list is loaded before the dialog is shown, and the caller owns the result.
    // Destroying it at the end of the test also removes its widgets.
    auto dialog = std::make_unique<TestRecipe>();
    dialog->loadColorantFiles();
    dialog->show();
    return dialog;
}

void TestTestRecipe::chooseRows(TestRecipe &dialog, const QVector<int> &indices, const QStringList &amounts)
{
    // Works from the top down, because a row opens only after the one above it has a colorant.
    // Index 0 is "(None)", so colorants start at 1. A missing amount is read as an empty string by
    // value().
    for (int i = 0; i < indices.size(); ++i) {
        colorantBox(dialog, i + 1)->setCurrentIndex(indices[i]);
        // setText() does not pass through the field's validator, so tests can also put in texts
        // that could not be typed, such as a single space.
        amountField(dialog, i + 1)->setText(amounts.value(i));
    }
}

void TestTestRecipe::make(TestRecipe &dialog)
{
    part<QPushButton>(dialog, "pushButton_make_sample")->click();
}

// The list is in number order; the model keeps the K1 of the highest number.
void TestTestRecipe::opensOnTheFirstFile()
{
    auto dialog = newDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("配方修改"));
    auto *files = part<QComboBox>(*dialog, "comboBox_color_file");
    QCOMPARE(files->count(), 2);
    files->setCurrentIndex(files->findText("Paints"));
    // The file's colorants have the K1 values 0.03, 0.05 and 0.04 in number order, and 0.04
    // belongs to number 9.
    QCOMPARE(model().k1(), 0.04);
    for (int row = 1; row <= 6; ++row) {
        QComboBox *box = colorantBox(*dialog, row);
        // The three colorants and the "(None)" entry in front of them.
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->itemText(0), QStringLiteral("(None)"));
        QCOMPARE(box->itemText(2), QStringLiteral("Red's"));
        QCOMPARE(box->currentIndex(), 0);
        // Only the first row is open at the start, and its amount field stays closed until a
        // colorant is chosen.
        QCOMPARE(box->isEnabled(), row == 1);
        QVERIFY(!amountField(*dialog, row)->isEnabled());
    }
    files->setCurrentIndex(files->findText("Other"));
    QCOMPARE(model().k1(), 0.02);
    // "Other" has one colorant, so its lists hold 2 entries. The check on row 3 shows that closed
    // rows are refilled too.
    QCOMPARE(colorantBox(*dialog, 3)->count(), 2);
}

void TestTestRecipe::rowsCascade()
{
    auto dialog = newDialog();
    auto *files = part<QComboBox>(*dialog, "comboBox_color_file");
    files->setCurrentIndex(files->findText("Paints"));
    chooseRows(*dialog, {1, 2, 3}, {"10", "20", "30"});
    // Three filled rows open the fourth for the next colorant.
    QVERIFY(colorantBox(*dialog, 4)->isEnabled());
    QVERIFY(amountField(*dialog, 3)->isEnabled());
    // Another colorant in row 1 keeps the rows below.
    colorantBox(*dialog, 1)->setCurrentIndex(3);
    QCOMPARE(amountField(*dialog, 3)->text(), QStringLiteral("30"));
    // Going back to "(None)" in the first row must empty and close everything below it, while the
    // first box itself stays open for a new choice.
    colorantBox(*dialog, 1)->setCurrentIndex(0);
    QVERIFY(colorantBox(*dialog, 1)->isEnabled());
    for (int row = 1; row <= 6; ++row) {
        QVERIFY(amountField(*dialog, row)->text().isEmpty());
        QVERIFY(!amountField(*dialog, row)->isEnabled());
        if (row > 1) {
            QCOMPARE(colorantBox(*dialog, row)->currentIndex(), 0);
            QVERIFY(!colorantBox(*dialog, row)->isEnabled());
        }
    }
    // After the reset no row has a colorant, so Make has nothing to add up and has to answer with
    // a message.
    m_messages->expect();
    make(*dialog);
    QCOMPARE(m_messages->seen().first().text, QStringLiteral("请确认输入的色料量"));
}

void TestTestRecipe::amountValidator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("100.5") << "100.5" << "100.5";
    QTest::newRow("0.0001") << "0.0001" << "0.0001";
    QTest::newRow("100") << "100" << "100";
    // Characters are judged one at a time and a refused one is dropped. "10" is accepted and the
    // last 1 would make 101, so "10" remains, although 100.5 is allowed.
    QTest::newRow("101") << "101" << "10";
    // After a leading 0 another digit is refused, so only the 0 stays.
    QTest::newRow("05") << "05" << "0";
    QTest::newRow("five decimals") << "1.23456" << "1.2345";
    // Only the e is dropped. The 2 after it is accepted and the field ends up with 12.
    QTest::newRow("letters") << "1e2" << "12";
    QTest::newRow("minus") << "-1" << "1";
}

void TestTestRecipe::amountValidator()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto dialog = newDialog();
    auto *files = part<QComboBox>(*dialog, "comboBox_color_file");
    files->setCurrentIndex(files->findText("Paints"));
    colorantBox(*dialog, 1)->setCurrentIndex(1);
    QLineEdit *field = amountField(*dialog, 1);
    // Real key events are needed here, since setText() would go round the validator.
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), shown);
}

void TestTestRecipe::makeAddsThePrediction_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QVector<double>>("fractions");
    QTest::addColumn<QString>("total");
    // The total is shown with two significant digits: 100 becomes 1e+02, and 33.3 in the third
    // case becomes 33.
    QTest::newRow("30/70") << QStringList{"30", "70"} << QVector<double>{0.3, 0.7} << "1e+02";
    QTest::newRow("1/1") << QStringList{"1", "1"} << QVector<double>{0.5, 0.5} << "2";
    // A zero amount is accepted as long as the total is above 0; the other colorant then gets the
    // whole share.
    QTest::newRow("a zero amount") << QStringList{"0", "33.3"} << QVector<double>{0.0, 1.0} << "33";
    // The total is 1.5, so the shares are 0.5 / 1.5 = 1/3 and 1 / 1.5 = 2/3.
    QTest::newRow("1.5") << QStringList{"0.5", "1"} << QVector<double>{1.0 / 3.0, 2.0 / 3.0} << "1.5";
}

// Rows 1 and 2 take the first and the second name, numbers 3 and 5.
void TestTestRecipe::makeAddsThePrediction()
{
    QFETCH(QStringList, amounts);
    QFETCH(QVector<double>, fractions);
    QFETCH(QString, total);
    auto dialog = newDialog();
    auto *files = part<QComboBox>(*dialog, "comboBox_color_file");
    files->setCurrentIndex(files->findText("Paints"));
    chooseRows(*dialog, {1, 2}, amounts);
    make(*dialog);
    QCOMPARE(part<QLineEdit>(*dialog, "lineEdit_quality_sum")->text(), total);
    QCOMPARE(model().samples().size(), 1);
    const kq::SampleEx &entry = model().samples().first();
    QCOMPARE(entry.name(0), QStringLiteral("手动"));
    QCOMPARE(entry.origin(), int(kq::OriginNone));
    QVERIFY(entry.colorantFile().isEmpty());
    QCOMPARE(entry.sample().flag_spec, 1);
    QCOMPARE(entry.sample().visible, 1);
    QVERIFY(entry.sample().Y1 > 0.0);
    // Numbers 3 and 5 were stored from the synthetic colorants 2 and 3. The K1 is the file's 0.04,
    // not the 0.03 or 0.05 of the colorants used.
    compareSpectra(entry.sample(), formulationFixture::mixedSpectrum({2, 3}, fractions, 0.04));
    // Each Make adds one more.
    make(*dialog);
    QCOMPARE(model().samples().size(), 2);
}

// The K1 taken with the file stays, whatever another window sets later.
void TestTestRecipe::makeComparesWithTheStandard()
{
    tx::sample standard;
    // The standard is itself a half-and-half mixture of the colorants behind rows 1 and 3, so Make
    // with equal amounts has to reproduce it exactly.
    const QVector<double> spectrum = formulationFixture::mixedSpectrum({2, 4}, {0.5, 0.5}, 0.04);
    std::copy(spectrum.begin(), spectrum.end(), standard.reflectance);
    standard.flag_spec = 1;
    model().setStandarSample(kq::SampleEx("standard", standard, kq::OriginNone));
    auto dialog = newDialog();
    auto *files = part<QComboBox>(*dialog, "comboBox_color_file");
    files->setCurrentIndex(files->findText("Paints"));
    // Set after the file was chosen. If the dialog read the model's K1 at Make, the spectrum would
    // be worked out with 0.2 and miss the standard.
    model().setK1(0.2);
    // Entry 3 is number 9, the synthetic colorant 4. Amounts 2 and 2 give the shares 0.5 and 0.5.
    chooseRows(*dialog, {1, 3}, {"2", "2"});
    make(*dialog);
    QCOMPARE(model().samples().size(), 1);
    compareSpectra(model().samples().first().sample(), spectrum);
    // res1[6] comes out near 0 when the spectra agree. The second Make uses 3 to 1, shares of 0.75
    // and 0.25, and has to give more than 0.5.
    QVERIFY(qAbs(model().samples().first().sample().res1[6]) < 1e-6);
    chooseRows(*dialog, {1, 3}, {"3", "1"});
    make(*dialog);
    QVERIFY(model().samples()[1].sample().res1[6] > 0.5);
}

void TestTestRecipe::makeRefusals_data()
{
    QTest::addColumn<QVector<int>>("indices");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("message");
    QTest::newRow("no colorant") << QVector<int>{} << QStringList{} << "请确认输入的色料量";
    // One filled row does not make up for an empty one.
    QTest::newRow("an empty amount") << QVector<int>{1, 2} << QStringList{"10", ""} << "请输入色料量!";
    QTest::newRow("blank amount") << QVector<int>{1} << QStringList{" "} << "请输入色料量!";
    // Both fields hold a number, so they pass the check for empty input and the refusal comes from
    // the total of 0, by which no share could be divided.
    QTest::newRow("zero total") << QVector<int>{1, 2} << QStringList{"0", "0.0"} << "请确认输入的色料量";
}

void TestTestRecipe::makeRefusals()
{
    QFETCH(QVector<int>, indices);
    QFETCH(QStringList, amounts);
    QFETCH(QString, message);
    auto dialog = newDialog();
    auto *files = part<QComboBox>(*dialog, "comboBox_color_file");
    files->setCurrentIndex(files->findText("Paints"));
    chooseRows(*dialog, indices, amounts);
    m_messages->expect();
    make(*dialog);
    QCOMPARE(m_messages->seen().size(), 1);
    QCOMPARE(m_messages->seen().first().title, QStringLiteral("警告"));
    QCOMPARE(m_messages->seen().first().text, message);
    QVERIFY(m_messages->seen().first().hasParent);
    QVERIFY(model().samples().isEmpty());
    // A refused Make leaves the total empty as well, so no number is shown for a sample that was
    // not made.
    QVERIFY(part<QLineEdit>(*dialog, "lineEdit_quality_sum")->text().isEmpty());
}

// A colorant without its COEFK or COEFS row predicts nothing; one without its MATIERES row
// ends Make silently.
void TestTestRecipe::missingCoefficientsRefuse()
{
    auto dialog = newDialog();
    auto *files = part<QComboBox>(*dialog, "comboBox_color_file");
    files->setCurrentIndex(files->findText("Paints"));
    chooseRows(*dialog, {1, 2}, {"1", "1"});
    // The tables are taken in turn. Each is put back before the next pass, so that only one kind
    // of coefficient is missing at a time.
    for (const char *table : {"COEFK", "COEFS"}) {
        // The table is copied before the row of number 5, chosen in row 2, is deleted. The copy is
        // dropped at the end of the pass because the next pass needs the name for the other table.
        QVERIFY(m_database->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS kept AS SELECT * FROM %1").arg(table)));
        QVERIFY(m_database->exec(QStringLiteral("DELETE FROM %1 WHERE numero = 5").arg(table)));
        m_messages->expect();
        make(*dialog);
        QVERIFY(model().samples().isEmpty());
        QVERIFY(m_database->exec(QStringLiteral("INSERT INTO %1 SELECT * FROM kept").arg(table)));
        QVERIFY(m_database->exec("DROP TABLE kept"));
    }
    // One message from each pass of the loop.
    QCOMPARE(m_messages->seen().size(), 2);
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("色料缺少K或S系数"));
    // The coefficients are back by now, so it is the missing MATIERES row alone that ends this
    // Make.
    QVERIFY(m_database->exec("DELETE FROM MATIERES WHERE numero = 5"));
    make(*dialog);
    QVERIFY(model().samples().isEmpty());
}

// A file whose colorants could no longer be read leaves the list of the file before: its
// names have no number in the file now chosen.
void TestTestRecipe::staleColorantListRefuses()
{
    auto dialog = newDialog();
    auto *files = part<QComboBox>(*dialog, "comboBox_color_file");
    files->setCurrentIndex(files->findText("Paints"));
    chooseRows(*dialog, {1}, {"5"});
    // Deleted after the dialog has loaded its list of files, so "Other" can still be chosen
    // although it has no colorants left.
    QVERIFY(m_database->exec("DELETE FROM MATIERES WHERE fichier = 'Other'"));
    files->setCurrentIndex(files->findText("Other"));
    // Row 1 still shows a name from "Paints" while "Other" is the chosen file, which is the
    // mismatch that Make has to notice.
    QCOMPARE(colorantBox(*dialog, 1)->currentText(), QStringLiteral("Lemon, \"light\""));
    m_messages->expect();
    make(*dialog);
    QCOMPARE(m_messages->seen().size(), 1);
    QCOMPARE(m_messages->seen().first().text, QStringLiteral("所选色料不在当前色料文件中"));
    QVERIFY(model().samples().isEmpty());
}

void TestTestRecipe::saveDoesNothing()
{
    auto dialog = newDialog();
    // No file is chosen here; entry 1 exists in both files, so the row can be filled whichever of
    // them is current.
    chooseRows(*dialog, {1}, {"5"});
    part<QPushButton>(*dialog, "pushButton_save_fomula")->click();
    QVERIFY(model().samples().isEmpty());
    // The button must not close the dialog either.
    QVERIFY(dialog->isVisible());
}

QTEST_MAIN(TestTestRecipe)
#include "TestTestRecipe.moc"
