#pragma once

#include "Characterization.h"
#include "DatabaseFixture.h"
#include "DragFixture.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"
#include "WidgetParts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QVector>
#include <QtTest>

#include <memory>

// The operator's hand on the characterization window: typing, dropping curves, reading the
// boxes and the letdown table.
namespace CharacterizationDriver {

inline QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

inline QString cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

inline void typeInto(QComboBox *box, const QString &text)
{
    box->lineEdit()->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

inline void typeInto(QLineEdit *field, const QString &text)
{
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Selects those rows of the curve list and drags them; a DragFixture delivers the drop.
inline void dropCurves(QListWidget *list, const QVector<int> &rows)
{
    list->clearSelection();
    QModelIndexList indexes;
    for (int row : rows) {
        list->item(row)->setSelected(true);
        indexes << list->model()->index(row, 0);
    }
    DragFixture::drag(list, list->model()->mimeData(indexes));
}

} // namespace CharacterizationDriver

using kq::model;

// What every test of the window starts from: an empty working model, a fresh colour
// database, answered message boxes and delivered drags; the window opens on demand.
class CharacterizationWindowTest : public QObject
{
protected:

    void startFixtures()
    {
        model().clear();
        m_database = std::make_unique<DatabaseFixture>();
        m_boxes = std::make_unique<MessageBoxFixture>();
        m_drags = std::make_unique<DragFixture>();
    }

    void stopFixtures()
    {
        m_window.reset();
        m_drags.reset();
        m_boxes.reset();
        m_database.reset();
        model().clear();
    }

    // Paints: White 1, Yellow 2, Red 3 (first K1 0.02); Other: Black. Tints: A, B, C whose band
    // i holds 10 + i, 40 + i and 15 + i percent, so that A and C differ by 5 % everywhere.
    void fillPaintsDatabase()
    {
        const QString insert = QStringLiteral("INSERT INTO MATIERES (fichier, numero, nom, K1) VALUES (?, ?, ?, ?)");
        QVERIFY(m_database->exec(insert, {"Paints", 3, "Red", 0.03}));
        QVERIFY(m_database->exec(insert, {"Paints", 1, "White", 0.02}));
        QVERIFY(m_database->exec(insert, {"Paints", 2, "Yellow", 0.03}));
        QVERIFY(m_database->exec(insert, {"Other", 1, "Black", 0.01}));
        QVERIFY(m_database->insertSpectrum("SPECTRES", "Tints", 1, "A", 10.0));
        QVERIFY(m_database->insertSpectrum("SPECTRES", "Tints", 2, "B", 40.0));
        QVERIFY(m_database->insertSpectrum("SPECTRES", "Tints", 3, "C", 15.0));
    }

    // The window with its lists filled; drops land on its letdown box.
    void openWindow()
    {
        m_window = std::make_unique<Characterization>();
        m_window->updateUi();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_drags->setTarget(letdownBox());
    }

    template<class T> T *child(const char *name) const { return part<T>(*m_window, QLatin1String(name)); }
    QComboBox *letdownBox() const { return child<QComboBox>("comboBox_letdown"); }
    QTableWidget *table() const { return child<QTableWidget>("tableWidget"); }
    QListWidget *curves() const { return child<QListWidget>("listWidget_curves"); }
    // Selects the rows of the curve list and drops them onto the letdown box.
    void dropCurves(const QVector<int> &rows) { CharacterizationDriver::dropCurves(curves(), rows); }

    QStringList seenTexts() const
    {
        QStringList texts;
        for (const SeenMessageBox &box : m_boxes->seen())
            texts << box.text;
        return texts;
    }

    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_boxes;
    std::unique_ptr<DragFixture> m_drags;
    std::unique_ptr<Characterization> m_window;
};
