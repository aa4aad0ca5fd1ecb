/*
 * Holds a lock on the database file while a recipe is saved or colours are matched, and checks
 * what the operator sees and what is stored. The lock lives in an inner block: the action fails
 * inside it, and the same action is repeated after the block, when the lock is gone. The saves go
 * through saveRecipeWithDialog() with a callback acting as the operator, and the matching goes
 * through its own window. m_failures collects fatal stops, and the tests require it to stay empty.
 */
#include "FormulationFixture.h"

#include "AutomaticColorMatching.h"
#include "FatalStopFixture.h"
#include "MessageBoxFixture.h"
#include "../app/ModalDialog.h"
#include "QualityControlEx.h"
#include "RecipeOutputs.h"
#include "TxSql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace formulationFixture;

// The recipe save dialog and automatic colour matching on a database that another program
// holds: one message with the reason, no row, the program and the results on screen stay,
// and the same button works once the other program has let go.
class TestRecipeSaveBusyDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dialogOpenedOnALockedDatabase();
    void saveClickedOnALockedDatabase();
    void matchingOnALockedDatabaseSaysWhy();

private:
    kq::FormulaEx recipe() const;
    int recipeRows() const;
    void verifyLockMessage(int index) const;

    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_messages;
    std::unique_ptr<FatalStopFixture> m_failures;
};

void TestRecipeSaveBusyDatabase::init()
{
    m_database = std::make_unique<DatabaseFixture>();
    kq::QualityControlEx::instance()->clear();
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 4));
    // The program's connection is open before a test takes its lock, as it would be in normal use
    // when another program steps in.
    kq::TxSql::instance().open();
    m_messages = std::make_unique<MessageBoxFixture>();
    m_failures = std::make_unique<FatalStopFixture>();
}

void TestRecipeSaveBusyDatabase::cleanup()
{
    m_failures.reset();
    m_messages.reset();
    kq::QualityControlEx::instance()->clear();
    // Closed before the fixture is reset, so the connection does not outlast the database it
    // belongs to.
    kq::TxSql::instance().close();
    m_database.reset();
}

// A fixed recipe that needs no calculation: a flat spectrum and two colorants of "Paints" whose
// quantities 60 and 40 add up to 100.
kq::FormulaEx TestRecipeSaveBusyDatabase::recipe() const
{
    tx::sample predicted;
    for (double &value : predicted.reflectance)
        value = 42.0;
    return kq::FormulaEx(predicted, {{colorantName(0), 60}, {colorantName(2), 40}}, 0.5, "Paints", 0, false);
}

int TestRecipeSaveBusyDatabase::recipeRows() const
{
    return m_database->value("SELECT count(*) FROM FORMULES").toInt();
}

void TestRecipeSaveBusyDatabase::verifyLockMessage(int index) const
{
    // Protects the at() below from an index out of range. When a check fails in this helper only
    // the helper returns, and the calling test goes on.
    QVERIFY(m_messages->seen().size() > index);
    const QString text = m_messages->seen().at(index).text;
    // The text has to name both the cause and the file, so the operator can tell which database is
    // held.
    QVERIFY2(text.contains("database is locked") && text.contains(m_database->path()), qPrintable(text + " / " + m_database->path()));
}

// The list of files cannot be read: no dialog, one message; the next attempt opens it.
void TestRecipeSaveBusyDatabase::dialogOpenedOnALockedDatabase()
{
    {
        DatabaseLock lock(m_database->path());
        QVERIFY(lock.isHeld());
        m_messages->expect();
        // Created without a callback, it only notes whether a dialog appears at all.
        ModalDialog<QDialog> dialog;
        QVERIFY(!saveRecipeWithDialog(nullptr, "AutomaticColorMatching", "Paints", recipe()));
        QVERIFY(!dialog.seen());
    }
    QCOMPARE(m_messages->seen().size(), 1);
    verifyLockMessage(0);
    QCOMPARE(recipeRows(), 0);

    ModalDialog<QDialog> dialog([](QDialog *open) {
        open->findChild<QComboBox *>()->setEditText(QStringLiteral("Recipes"));
        open->findChild<QLineEdit *>()->setText(QStringLiteral("Rose"));
        open->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    });
    QVERIFY(saveRecipeWithDialog(nullptr, "AutomaticColorMatching", "Paints", recipe()));
    QVERIFY(dialog.seen());
    // Number 1 shows that the failed attempt used up no number.
    QCOMPARE(m_database->rows("SELECT fichier, nom, numero FROM FORMULES"), (QList<QVariantList>{{"Recipes", "Rose", 1}}));
    QVERIFY(m_failures->messages().isEmpty());
}

// The other program takes the file while the dialog is open: the save fails with the reason,
// the dialog stays with what was typed, and Save again stores the recipe once.
void TestRecipeSaveBusyDatabase::saveClickedOnALockedDatabase()
{
    bool lockedSaveKeptTheDialog = false;
    ModalDialog<QDialog> dialog([&](QDialog *open) {
        open->findChild<QComboBox *>()->setEditText(QStringLiteral("Recipes"));
        open->findChild<QLineEdit *>()->setText(QStringLiteral("Rose"));
        auto *save = open->findChild<QPushButton *>(QStringLiteral("pushButton_save"));
        {
            // The lock is taken inside the callback, after the dialog has already read its list of
            // files. Taken earlier, it would stop the dialog from opening, which is the case
            // tested above.
            DatabaseLock lock(m_database->path());
            QVERIFY(lock.isHeld());
            m_messages->expect();
            save->click();
        }
        // Has to be read before the second click, because that save succeeds and ends the dialog.
        lockedSaveKeptTheDialog = open->isVisible() && open->findChild<QLineEdit *>()->text() == "Rose";
        save->click();
    });
    QVERIFY(saveRecipeWithDialog(nullptr, "AutomaticColorMatching", "Paints", recipe()));
    QVERIFY(dialog.seen());
    QVERIFY(lockedSaveKeptTheDialog);
    QCOMPARE(m_messages->seen().size(), 1);
    verifyLockMessage(0);
    // Two clicks on Save but one row: the failed attempt left nothing behind.
    QCOMPARE(recipeRows(), 1);
    QVERIFY(m_failures->messages().isEmpty());
}

void TestRecipeSaveBusyDatabase::matchingOnALockedDatabaseSaysWhy()
{
    // The standard is a mixture of the four colorants that init() stored, so a match exists once
    // the database can be read.
    setMixedStandard({0, 1, 2, 3}, {0.4, 0.3, 0.2, 0.1});
    AutomaticColorMatching window;
    window.show();
    {
        DatabaseLock lock(m_database->path());
        QVERIFY(lock.isHeld());
        m_messages->expect();
        window.findChild<QPushButton *>(QStringLiteral("pushButton_automatic_color_matching"))->click();
        // The matching goes on after click() returns, so the test waits for its end and then for
        // the message. Both waits stay inside the block, so that the lock is held for the whole
        // run.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(m_messages->seen().size(), 1, 10000);
    }
    verifyLockMessage(0);
    QVERIFY(m_failures->messages().isEmpty());

    // Once the other program has let go, the same button matches.
    window.findChild<QPushButton *>(QStringLiteral("pushButton_automatic_color_matching"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 60000);
    QCOMPARE(window.findChild<QTableWidget *>(QStringLiteral("tableWidget_result_show"))->rowCount(), 1);
    // Still the one message from the locked run: the second run must finish without adding
    // another.
    QCOMPARE(m_messages->seen().size(), 1);
}

QTEST_MAIN(TestRecipeSaveBusyDatabase)
#include "TestRecipeSaveBusyDatabase.moc"
