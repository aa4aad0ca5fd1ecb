/*
 * Drives the dialog through its child widgets, found by object name, and reads the outcome from
 * result(), isVisible() and databaseName(). Before each test init() installs an observer that
 * copies a message box into m_boxes and closes it, so that a modal box cannot stall the run;
 * cleanup() takes the observer out again. The cases cover the trimmed name that Create stores, the
 * refusal of a blank one, three ways of leaving without a name, and the Chinese texts.
 */
#include "CreateDatabase.h"
#include "MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

// The name dialog: what Create stores, when it refuses, and the ways out.
class TestCreateDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void form();
    void createStoresTrimmedName_data();
    void createStoresTrimmedName();
    void emptyNameIsRefused_data();
    void emptyNameIsRefused();
    void waysOut_data();
    void waysOut();
    void chineseTexts();

private:
    // A copy of what the box showed, since the box itself may be gone when the test looks. The
    // parent pointer serves only for comparison with the dialog's address.
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        int buttons;
        QWidget *parent;
    };
    QVector<Box> m_boxes;
};

void TestCreateDatabase::init()
{
    // One test object serves all functions and data rows, so boxes of the previous row would
    // otherwise still be counted.
    m_boxes.clear();
    setMessageBoxObserver([this](QMessageBox &box) {
        m_boxes << Box{box.windowTitle(), box.text(), box.icon(), int(box.buttons().size()), box.parentWidget()};
        // Answers the box as if Ok had been pressed, which lets the click that opened it return.
        box.done(QMessageBox::Ok);
    });
}

void TestCreateDatabase::cleanup()
{
    // The lambda holds this object's address, so it must not stay installed after the tests.
    setMessageBoxObserver(nullptr);
}

void TestCreateDatabase::form()
{
    CreateDatabase dialog;
    QCOMPARE(dialog.objectName(), QString("CreateDatabase"));
    QCOMPARE(dialog.windowTitle(), QString("Dialog"));
    QCOMPARE(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(dialog.findChild<QLabel *>("label")->text(), QString("DataBase Name:"));
    QLineEdit *edit = dialog.findChild<QLineEdit *>("lineEdit_database_name");
    // The null check comes first, so a missing field fails instead of crashing. Without a
    // validator the field takes any text, and blanks are dealt with only when Create is pressed.
    QVERIFY(edit && edit->text().isEmpty() && !edit->validator());
    QCOMPARE(dialog.findChild<QPushButton *>("pushButton_create")->text(), QString("Create"));
    QCOMPARE(dialog.findChild<QPushButton *>("pushButton_cancel")->text(), QString("Cancel"));
    QVERIFY(dialog.databaseName().isEmpty());
}

void TestCreateDatabase::createStoresTrimmedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "Paint" << "Paint";
    // Blanks and the tab go at both ends, while the next row shows that a blank between words
    // stays.
    QTest::newRow("blanks around") << "  Paint \t" << "Paint";
    QTest::newRow("blank inside") << " Car paint " << "Car paint";
    QTest::newRow("chinese") << "涂料" << "涂料";
}

void TestCreateDatabase::createStoresTrimmedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    CreateDatabase dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QLineEdit *>("lineEdit_database_name")->setText(typed);
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton_create"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The window was exposed before the click, so being hidden now shows that Create closed it.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.databaseName(), stored);
    QVERIFY(m_boxes.isEmpty());
}

void TestCreateDatabase::emptyNameIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
}

void TestCreateDatabase::emptyNameIsRefused()
{
    QFETCH(QString, typed);
    CreateDatabase dialog;
    // Gives the dialog a name to lose: without it, the last check would pass even if a refusal
    // left the old name in place.
    dialog.setDatabaseName("earlier");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QLineEdit *>("lineEdit_database_name")->setText(typed);
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton_create"), Qt::LeftButton);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QString("Error"));
    QCOMPARE(m_boxes[0].text, QString("Please insert the database name!"));
    QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(m_boxes[0].buttons, 1);
    QCOMPARE(m_boxes[0].parent, &dialog);
    // A refusal keeps the dialog open for another try, yet the earlier name is already gone.
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.databaseName().isEmpty());
}

void TestCreateDatabase::waysOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close") << "close";
}

void TestCreateDatabase::waysOut()
{
    QFETCH(QString, way);
    CreateDatabase dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A usable name is typed in on purpose, so the empty databaseName() at the end shows that
    // leaving does not store it.
    dialog.findChild<QLineEdit *>("lineEdit_database_name")->setText("Paint");
    if (way == "cancel")
        QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton_cancel"), Qt::LeftButton);
    else if (way == "escape")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    // Rejected is also the result of a dialog that has just been built, so the check that it is
    // hidden is what proves it was closed.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QVERIFY(dialog.databaseName().isEmpty());
}

void TestCreateDatabase::chineseTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(":/Language/Tintrix_zh.qm"));
    // Installed before the dialog is built, so that the texts set during construction are already
    // looked up in the Chinese file.
    QCoreApplication::installTranslator(&translator);
    CreateDatabase dialog;
    // The texts are collected here and compared only after the translator is removed, because a
    // failing QCOMPARE leaves the function at once.
    const QString label = dialog.findChild<QLabel *>("label")->text();
    const QString create = dialog.findChild<QPushButton *>("pushButton_create")->text();
    const QString cancel = dialog.findChild<QPushButton *>("pushButton_cancel")->text();
    const QString title = dialog.windowTitle();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton_create"), Qt::LeftButton);
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(label, QString("数据库名："));
    QCOMPARE(create, QString("创建"));
    QCOMPARE(cancel, QString("取消"));
    // The window title stays the same with the Chinese file installed.
    QCOMPARE(title, QString("Dialog"));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QString("错误"));
    QCOMPARE(m_boxes[0].text, QString("请输入数据库名！"));
}

QTEST_MAIN(TestCreateDatabase)
#include "TestCreateDatabase.moc"
