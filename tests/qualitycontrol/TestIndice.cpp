/*
 * Checks a small dialog that shows a name, an equals sign and a number, closes on OK and takes its
 * title and button text from the installed translation. Values go in through setIndice and are
 * read back from labels found by object name, so the tests share no state and can run in any
 * order.
 */
#include "Indice.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include <limits>

class TestIndice : public QObject
{
    Q_OBJECT

private slots:
    void showsNameEqualsAndValue_data();
    void showsNameEqualsAndValue();
    void okCloses();
    void textsAreTranslated_data();
    void textsAreTranslated();
};

void TestIndice::showsNameEqualsAndValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    // The value is rounded to four decimals, and the zero row shows that trailing zeros are kept.
    QTest::newRow("whiteness") << "WICIE" << 81.23456 << "81.2346";
    QTest::newRow("zero") << "R457" << 0.0 << "0.0000";
    QTest::newRow("negative") << "YI313" << -3.5 << "-3.5000";
    // A value that could not be computed must show as lower-case nan, not as a number.
    QTest::newRow("not a number") << "YID1925" << std::numeric_limits<double>::quiet_NaN() << "nan";
    QTest::newRow("markup as name") << "<b>WIE313</b>" << 1.0 << "1.0000";
}

void TestIndice::showsNameEqualsAndValue()
{
    QFETCH(QString, name);
    QFETCH(double, value);
    QFETCH(QString, shown);
    Indice dialog;
    dialog.setIndice(name, value);
    auto *nameLabel = dialog.findChild<QLabel *>(QStringLiteral("label_indice_name"));
    auto *equals = dialog.findChild<QLabel *>(QStringLiteral("label_3"));
    auto *valueLabel = dialog.findChild<QLabel *>(QStringLiteral("label_indice_value"));
    QVERIFY(nameLabel && equals && valueLabel);
    QCOMPARE(nameLabel->text(), name);
    // text() returns the raw string in any format, so this check is what ensures that the markup
    // row is shown as typed and not in bold.
    QCOMPARE(nameLabel->textFormat(), Qt::PlainText);
    QCOMPARE(nameLabel->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(equals->text(), QStringLiteral("="));
    QCOMPARE(valueLabel->text(), shown);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Indicate"));
}

void TestIndice::okCloses()
{
    Indice dialog;
    // Shown first, since a dialog that never appeared would pass the last check without any click.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_confirm"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestIndice::textsAreTranslated_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ok");
    QTest::newRow("English") << ":/Language/Tintrix_en.qm" << "Indicate" << "OK";
    QTest::newRow("Chinese") << ":/Language/Tintrix_zh.qm" << "指标" << "确定";
}

void TestIndice::textsAreTranslated()
{
    QFETCH(QString, translation);
    QFETCH(QString, title);
    QFETCH(QString, ok);
    QTranslator translator;
    QVERIFY(translator.load(translation));
    QCoreApplication::installTranslator(&translator);
    Indice dialog;
    // The texts are read after the translator has gone: they were set during construction and must
    // stay as they were.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButton_confirm"))->text(), ok);
}

QTEST_MAIN(TestIndice)
#include "TestIndice.moc"
