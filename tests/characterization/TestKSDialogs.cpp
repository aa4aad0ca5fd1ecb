/*
 * Drives the two K/S dialogs through their own widgets and checks what comes out in three places:
 * the widgets themselves, the parameters of the chart each dialog hosts, and the model that
 * kq::model() returns. A test usually builds its dialogs on the stack, looks up children by object
 * name, then clicks, types or emits a signal. The model is shared by the whole program and
 * outlives each dialog, so init() has to empty it before the next test. The refit tests also need
 * the letdowns in the model before they call refitAll().
 */
#include "ChartBase.h"
#include "FittingToolBar.h"
#include "KSCurve2ByWaveLength.h"
#include "KsLassageCurve.h"
#include "KsLessageCurve.h"
#include "QualityControlEx.h"
#include "WidgetParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTranslator>
#include <QtTest>

using kq::model;

namespace {

// The parameters the dialog's chart draws with.
KSChartParam shown(QWidget &dialog)
{
    // The view must already host a chart when this is called, because only param() is checked for
    // null. A chart without parameters gives a default KSChartParam, so the caller's comparison
    // reports the mismatch.
    const KSChartParam *p = part<KsLassageCurve>(dialog, "graphicsView")->hostedChart()->param();
    return p ? *p : KSChartParam();
}

// Stands in for a user finishing an edit. QLineEdit::setText() does not emit editingFinished(),
// which Qt sends on Return or loss of focus, so the signal is emitted by hand to make the dialog
// read the field.
void enter(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

// Letdowns of a colorant with K = 2 c and S = c at every band, in a base of K 0.1 and S 0.5.
void useLinearLetdowns()
{
    QVector<tx::letdown> letdowns;
    QVector<kq::ColorantIdentity> identities;
    // K and S depend only on the concentration, not on the band: at cc = 0.5 every band gets K = 1
    // and S = 0.5. That is why one reference reflectance per letdown is enough in the refit test.
    for (double cc : {0.25, 1.0 / 3, 0.5, 1.0}) {
        tx::letdown record;
        record.cc = cc;
        for (int band = 0; band < tx::bandCount; ++band) {
            record.K[band] = 2 * cc;
            record.S[band] = cc;
            record.K_2[band] = 0.1;
            record.S_2[band] = 0.5;
            record.flag_use_K[band] = 1;
            record.flag_use_S[band] = 1;
        }
        letdowns << record;
        // Appended in step with the letdowns, so index i means the same letdown in both lists. The
        // name "Blue" comes back in the names of the predicted samples.
        identities << kq::ColorantIdentity(QStringLiteral("Paints"), QStringLiteral("Blue"), QString(), QString());
    }
    model().setLetdowns(letdowns);
    model().setLetdownIdentities(identities);
}

} // namespace

// The two K/S dialogs: their starting state, the scale and band controls, the record
// buttons, and the refit of the whole colorant.
class TestKSDialogs : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() before each test function and again before each data row, so no row sees
    // what an earlier one left in the model.
    void init();
    void concentrationDialogStartsAtItsDefaults();
    void wavelengthSnapsToTheBandGrid();
    // QtTest pairs this slot with narrowScalesAreIgnored() by the _data suffix and runs that test
    // once per row. Renaming one of the two without the other breaks the pairing.
    void narrowScalesAreIgnored_data();
    void narrowScalesAreIgnored();
    void switchingToSRedraws();
    void escapeLeavesBothDialogsOpen();
    void modifyEmitsKsChangedOncePerClick();
    void recordButtonsStepTheHistory();
    void languageChangePutsTheScaleTextsBack();
    void textsAreTranslated_data();
    void textsAreTranslated();
    void refitAllPredictsEveryLetdown();
    void refitWithoutQualityControlTouchesNothing();
};

void TestKSDialogs::init()
{
    model().clear();
}

// Compares the scale texts and the chart parameters separately, because they are separate state:
// after a language change the texts go back while the chart keeps its scale.
void TestKSDialogs::concentrationDialogStartsAtItsDefaults()
{
    KsLessageCurve dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("KS  Lessage"));
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit")->text(), QStringLiteral("0.0"));
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_2")->text(), QStringLiteral("10.0"));
    QCOMPARE(part<QSpinBox>(dialog, "spinBox_wavelength")->value(), 400);
    QCOMPARE(part<QSpinBox>(dialog, "spinBox_wavelength")->singleStep(), 10);
    QVERIFY(part<QRadioButton>(dialog, "radioButton")->isChecked());
    // The dialog is never shown, so isVisible() would be false for all its children. isHidden() is
    // true only for a child that was hidden explicitly.
    QVERIFY(part<QProgressBar>(dialog, "progressBar")->isHidden());
    QVERIFY(part<QPushButton>(dialog, "pushButton_auto_fit")->isHidden());
    QVERIFY(!part<QPushButton>(dialog, "pushButton_preRecord")->isEnabled());
    QVERIFY(!part<QPushButton>(dialog, "pushButton_nextRecord")->isEnabled());
    const KSChartParam p = shown(dialog);
    // The chart stores its limits as float, and QCOMPARE needs both sides to have the same type,
    // hence the f suffix.
    QCOMPARE(p.min, 0.0f);
    QCOMPARE(p.max, 10.0f);
    QCOMPARE(p.lambda, 400);
    QVERIFY(p.isK);
    QCOMPARE(part<KsLassageCurve>(dialog, "graphicsView")->chartType(), 0);
    QCOMPARE(part<KsLassageCurve>(dialog, "graphicsView")->hostedChart()->labelMode(), 0);

    KSCurve2ByWaveLength wavelength;
    QCOMPARE(wavelength.windowTitle(), QStringLiteral("Fitting K&S(By WaveLength)"));
    QCOMPARE(part<QLineEdit>(wavelength, "lineEdit_minScale")->text(), QStringLiteral("0.0"));
    QCOMPARE(part<QLineEdit>(wavelength, "lineEdit_maxScale")->text(), QStringLiteral("10.0"));
    QVERIFY(part<QRadioButton>(wavelength, "radioButton_k")->isChecked());
    // The chart type, together with the label mode below, is what tells this dialog's chart from
    // the other one's, where both are 0.
    QCOMPARE(part<KsLassageCurve>(wavelength, "graphicsView")->chartType(), 1);
    QCOMPARE(part<KsLassageCurve>(wavelength, "graphicsView")->hostedChart()->labelMode(), 1);
}

// Values between two bands go down to the lower one, not to the nearest: 437 becomes 430 although
// 440 is closer. A value past the end stops at the last band, 710. Both the spin box and the chart
// must show the corrected value.
void TestKSDialogs::wavelengthSnapsToTheBandGrid()
{
    KsLessageCurve dialog;
    auto *spin = part<QSpinBox>(dialog, "spinBox_wavelength");
    spin->setValue(405);
    QCOMPARE(spin->value(), 400);
    QCOMPARE(shown(dialog).lambda, 400);
    spin->setValue(437);
    QCOMPARE(spin->value(), 430);
    QCOMPARE(shown(dialog).lambda, 430);
    spin->setValue(900);
    QCOMPARE(spin->value(), 710);
    QCOMPARE(shown(dialog).lambda, 710);
}

// The two dialogs have different smallest widths. The rows place the concentration dialog's limit
// between 0.005 and 0.05 and the wavelength dialog's between 0.05 and 0.5.
void TestKSDialogs::narrowScalesAreIgnored_data()
{
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<bool>("concentrationTakes");
    QTest::addColumn<bool>("wavelengthTakes");
    QTest::newRow("0.005 wide") << "2" << "2.005" << false << false;
    QTest::newRow("0.05 wide") << "2" << "2.05" << true << false;
    // The blanks around 2.5 check that the text is still read as a number.
    QTest::newRow("0.5 wide") << "2" << " 2.5 " << true << true;
    // The width counts with its sign: 3 - 5 = -2 is too narrow, and the limits are not swapped.
    QTest::newRow("reversed") << "5" << "3" << false << false;
    QTest::newRow("not numbers") << "low" << "high" << false << false;
    // Text that is no number reads as 0, so this row gives the valid scale 0 to 4. In the row
    // above both ends read as 0, which leaves no width.
    QTest::newRow("maximum only a number") << "low" << "4" << true << true;
}

void TestKSDialogs::narrowScalesAreIgnored()
{
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(bool, concentrationTakes);
    QFETCH(bool, wavelengthTakes);
    const double expectedMin = min.trimmed().toDouble();
    const double expectedMax = max.trimmed().toDouble();

    KsLessageCurve concentration;
    // The minimum is set without editingFinished(), so finishing the maximum has to make the
    // dialog read both fields together.
    part<QLineEdit>(concentration, "lineEdit")->setText(min);
    enter(part<QLineEdit>(concentration, "lineEdit_2"), max);
    // The typed text stays exactly as entered, even when the scale is refused. A refused scale
    // leaves the chart at its starting 0 to 10.
    QCOMPARE(part<QLineEdit>(concentration, "lineEdit_2")->text(), max);
    QCOMPARE(shown(concentration).min, concentrationTakes ? float(expectedMin) : 0.0f);
    QCOMPARE(shown(concentration).max, concentrationTakes ? float(expectedMax) : 10.0f);

    KSCurve2ByWaveLength wavelength;
    part<QLineEdit>(wavelength, "lineEdit_minScale")->setText(min);
    enter(part<QLineEdit>(wavelength, "lineEdit_maxScale"), max);
    QCOMPARE(part<QLineEdit>(wavelength, "lineEdit_maxScale")->text(), max);
    QCOMPARE(shown(wavelength).min, wavelengthTakes ? float(expectedMin) : 0.0f);
    QCOMPARE(shown(wavelength).max, wavelengthTakes ? float(expectedMax) : 10.0f);
}

void TestKSDialogs::switchingToSRedraws()
{
    KsLessageCurve concentration;
    part<QRadioButton>(concentration, "radioButton_2")->click();
    QVERIFY(!shown(concentration).isK);
    part<QRadioButton>(concentration, "radioButton")->click();
    QVERIFY(shown(concentration).isK);

    KSCurve2ByWaveLength wavelength;
    part<QRadioButton>(wavelength, "radioButton_s")->click();
    QVERIFY(!shown(wavelength).isK);
    // Changing from K to S must not move the chart to another band.
    QCOMPARE(shown(wavelength).lambda, 400);
}

// QDialog by default answers Escape with reject(), which hides the dialog and emits rejected().
// The test fails if either dialog falls back to that behaviour.
void TestKSDialogs::escapeLeavesBothDialogsOpen()
{
    KsLessageCurve concentration;
    KSCurve2ByWaveLength wavelength;
    // The casts give both elements one type; a braced list of two different pointer types would
    // not compile here.
    for (QDialog *dialog : {static_cast<QDialog *>(&concentration), static_cast<QDialog *>(&wavelength)}) {
        dialog->show();
        QSignalSpy rejected(dialog, &QDialog::rejected);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QCOMPARE(rejected.count(), 0);
    }
}

// The count is checked after each click, so a button connected twice would already fail with 2
// after the first one.
void TestKSDialogs::modifyEmitsKsChangedOncePerClick()
{
    KsLessageCurve dialog;
    QSignalSpy changed(&model(), &kq::QualityControlEx::ksChanged);
    part<QPushButton>(dialog, "pushBtn_modify")->click();
    QCOMPARE(changed.count(), 1);
    part<QPushButton>(dialog, "pushBtn_modify")->click();
    QCOMPARE(changed.count(), 2);
}

void TestKSDialogs::recordButtonsStepTheHistory()
{
    KsLessageCurve dialog;
    auto *previous = part<QPushButton>(dialog, "pushButton_preRecord");
    auto *next = part<QPushButton>(dialog, "pushButton_nextRecord");
    tx::letdown record;
    record.cc = 0.5;
    record.K[0] = 1;
    model().setLetdowns({record});
    model().pushRecord();
    // The first record has nothing older to go back to, so one push leaves the button disabled.
    QVERIFY(!previous->isEnabled());
    // The letdown is edited in place and then recorded, which makes two records with K[0] = 1 and
    // K[0] = 2. The buttons step between these.
    model().letdowns()[0].K[0] = 2;
    model().pushRecord();
    QVERIFY(previous->isEnabled());
    QVERIFY(!next->isEnabled());

    // Created after the pushes, so the spy counts only the repaints caused by the two steps.
    QSignalSpy repaints(&model(), &kq::QualityControlEx::updateKSCurve);
    previous->click();
    QCOMPARE(model().letdowns()[0].K[0], 1.0);
    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());
    next->click();
    QCOMPARE(model().letdowns()[0].K[0], 2.0);
    QVERIFY(previous->isEnabled());
    QVERIFY(!next->isEnabled());
    QCOMPARE(repaints.count(), 2);
}

void TestKSDialogs::languageChangePutsTheScaleTextsBack()
{
    KsLessageCurve concentration;
    KSCurve2ByWaveLength wavelength;
    enter(part<QLineEdit>(concentration, "lineEdit_2"), QStringLiteral("4"));
    enter(part<QLineEdit>(wavelength, "lineEdit_maxScale"), QStringLiteral("4"));
    // No translator is installed here: the signal alone makes the dialogs write their default
    // scale texts again.
    emit model().languageChanged();
    QCOMPARE(part<QLineEdit>(concentration, "lineEdit")->text(), QStringLiteral("0.0"));
    QCOMPARE(part<QLineEdit>(concentration, "lineEdit_2")->text(), QStringLiteral("10.0"));
    QCOMPARE(part<QLineEdit>(wavelength, "lineEdit_maxScale")->text(), QStringLiteral("10.0"));
    // The charts keep the scale until the next edit.
    QCOMPARE(shown(concentration).max, 4.0f);
    QCOMPARE(shown(wavelength).max, 4.0f);
}

void TestKSDialogs::textsAreTranslated_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QStringList>("texts");
    // The first five texts belong to the concentration dialog, the next three to the wavelength
    // dialog and the last two to the tool bar. The wavelength title ends in a full-width bracket
    // here but in a plain one in the untranslated title, so it matches only if the translation was
    // applied.
    QTest::newRow("English") << ":/Language/Tintrix_en.qm"
                             << QStringList{"KS  Lessage", "Min Scale", "Max Scale", "Modify", "Auto",
                                            "Fitting K&S(By WaveLength）", "Min Scale", "Max Scale", "Min Scale", "Max Scale"};
    QTest::newRow("Chinese") << ":/Language/Tintrix_zh.qm"
                             << QStringList{"K&S平滑", "最小比例", "最大比例", "修改", "自动", "K&S平滑处理（按照波长）",
                                            "最小比例", "最大比例", "最小比例", "最大比例"};
}

// The dialogs are built before the language is switched, as in the program.
void TestKSDialogs::textsAreTranslated()
{
    QFETCH(QString, translation);
    QFETCH(QStringList, texts);
    KsLessageCurve concentration;
    KSCurve2ByWaveLength wavelength;
    QTranslator translator;
    QVERIFY(translator.load(translation));
    QCoreApplication::installTranslator(&translator);
    emit model().languageChanged();
    // Built after the translator is installed, so it takes its texts while being constructed. The
    // dialogs above already exist and depend on languageChanged().
    FittingToolBar toolBar(0.0, 120.0, 400);
    const QList<QLabel *> toolBarLabels = toolBar.findChildren<QLabel *>();
    const QStringList shown{concentration.windowTitle(), part<QLabel>(concentration, "label")->text(),
                            part<QLabel>(concentration, "label_2")->text(),
                            part<QPushButton>(concentration, "pushBtn_modify")->text(),
                            part<QPushButton>(concentration, "pushButton_auto_fit")->text(), wavelength.windowTitle(),
                            part<QLabel>(wavelength, "label")->text(), part<QLabel>(wavelength, "label_2")->text(),
                            toolBarLabels[0]->text(), toolBarLabels[1]->text()};
    // The texts were copied before this, so removing the translator does not alter them. It comes
    // ahead of the comparison because a failing QCOMPARE returns from the function at once.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown, texts);
}

// Reference reflectances from refit_reference.py.
void TestKSDialogs::refitAllPredictsEveryLetdown()
{
    useLinearLetdowns();
    // K and S start from different types, 0 and 1, so finding 3 in both afterwards shows that the
    // refit set them in every band.
    for (int band = 0; band < tx::bandCount; ++band) {
        model().colorant().typek[band] = 0;
        model().colorant().typeS[band] = 1;
    }
    const int recordsBefore = model().recordHistory().size();
    KsLessageCurve dialog;
    // Both signals write into one list, which shows their order relative to each other; two
    // separate spies would only give counts.
    QVector<QByteArray> order;
    connect(&model(), &kq::QualityControlEx::prenextFlagChanged, this, [&order] { order << "record"; });
    connect(&model(), &kq::QualityControlEx::sampleChanged, this, [&order] { order << "samples"; });

    const QVector<kq::SampleEx> predicted = dialog.refitAll(true);

    QCOMPARE(model().recordHistory().size(), recordsBefore + 1);
    QCOMPARE(order, (QVector<QByteArray>{"record", "samples", "samples"}));
    for (int band = 0; band < tx::bandCount; ++band) {
        QCOMPARE(int(model().colorant().typek[band]), 3);
        QCOMPARE(int(model().colorant().typeS[band]), 3);
    }
    // A name is the colorant's name and the concentration in percent with up to six significant
    // digits: 1/3 becomes 33.3333, and 0.25 becomes 25 without trailing zeros.
    const QStringList names{"Blue 25", "Blue 33.3333", "Blue 50", "Blue 100"};
    const double reference[] = {18.364027233600, 16.991768726016, 15.373443044297, 11.040086936250};
    QCOMPARE(predicted.size(), 4);
    QCOMPARE(model().samples().size(), 4);
    for (int i = 0; i < predicted.size(); ++i) {
        QCOMPARE(predicted[i].name(0), names[i]);
        QCOMPARE(predicted[i].origin(), int(kq::OriginNone));
        QVERIFY(predicted[i].temporary);
        QCOMPARE(model().samples()[i].name(0), names[i]);
        QVERIFY(model().samples()[i].temporary);
        // The first, a middle and the last band must all meet the same reference, since the
        // letdowns are equal in every band.
        for (int band : {0, 15, 31})
            QVERIFY2(qAbs(predicted[i].sample().reflectance[band] - reference[i]) < 1e-6, qPrintable(names[i]));
    }

    // The next refit replaces the predictions: the record step removes the temporary ones.
    dialog.refitAll(true);
    // Still four and not eight, so repeated refits do not pile up samples.
    QCOMPARE(model().samples().size(), 4);
}

// With false, refitAll() still returns its predictions, but the samples and the record history
// stay empty and neither signal is sent.
void TestKSDialogs::refitWithoutQualityControlTouchesNothing()
{
    useLinearLetdowns();
    KsLessageCurve dialog;
    QSignalSpy changed(&model(), &kq::QualityControlEx::sampleChanged);
    QSignalSpy records(&model(), &kq::QualityControlEx::prenextFlagChanged);
    const QVector<kq::SampleEx> predicted = dialog.refitAll(false);
    QCOMPARE(predicted.size(), 4);
    QCOMPARE(predicted[1].name(0), QStringLiteral("Blue 33.3333"));
    QVERIFY(model().samples().isEmpty());
    QVERIFY(model().recordHistory().isEmpty());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(records.count(), 0);
    // The fit itself still reaches the model: the colorant's curve type is 3 here as well, checked
    // at one band.
    QCOMPARE(int(model().colorant().typek[7]), 3);
}

// QTEST_MAIN creates the QApplication that widgets need. The .moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestKSDialogs)
#include "TestKSDialogs.moc"
