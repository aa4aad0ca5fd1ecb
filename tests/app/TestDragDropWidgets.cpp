/*
 * Exercises drag and drop, key input and closing of several widget subclasses by sending them Qt
 * events and watching their signals with QSignalSpy. DragFixture stands in for the platform's
 * drag: it records the drags that are started and, when a target is set, hands the data to that
 * widget. Widgets created with m_window as parent are deleted with it in cleanup(), so tests
 * allocate them with a bare new. Positions of list rows depend on the layout, so tests that use
 * the mouse show the window first.
 */
#include "DragFixture.h"
#include "LineEditDrogData.h"
#include "RecordReference.h"
#include "TxComboxBox.h"
#include "TxDialog.h"
#include "TxLineEdit.h"
#include "TxListWidget.h"
#include "txComboBox2.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// The record list of the record-opening dialog as its owner fills it.
void fillRecords(TxListWidget *list, const QStringList &names, const QVector<int> &numbers, const QString &file,
                 const QString &tag)
{
    // Receivers judge a drop by the object name of its source, letter case included, as the rows
    // of lineEditDrops_data() show. Another name here would make the drops go unreported.
    list->setObjectName(QStringLiteral("listWidget_records"));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setDragEnabled(true);
    list->addItems(names);
    // Runs parallel to the names by row. It may be shorter than the list; a row past its end has
    // no record number and must not start a drag.
    list->numbers = numbers;
    list->fileName = file;
    list->sourceTag = tag;
}

// The rectangle is in viewport coordinates, so the mouse events have to go to list->viewport() and
// not to the list.
QPoint rowCentre(QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

// QTest cannot move the mouse with a button held, so the move is sent as the platform would.
void moveHoldingLeft(QWidget *viewport, QPoint to)
{
    // A move is caused by no button, hence NoButton, while LeftButton is listed as held; a drag
    // depends on that second value.
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // Delivery is synchronous: a drag started by the move has already been recorded when this
    // returns.
    QApplication::sendEvent(viewport, &move);
}

// Gives the same data as a drag out of the view: Qt's item-list format with row, column and roles
// of every index. The model allocates the object, and the caller takes it over.
QMimeData *itemData(QAbstractItemView *view, const QModelIndexList &indexes)
{
    return view->model()->mimeData(indexes);
}

} // namespace

class TestDragDropWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dragCarriesThePressedRow_data();
    void dragCarriesThePressedRow();
    void noDragWithoutAPressedRecordOrDistance_data();
    void noDragWithoutAPressedRecordOrDistance();
    void recordWithCommasArrivesWhole();
    void lineEditDrops_data();
    void lineEditDrops();
    void comboBoxReportsEachDroppedCurve_data();
    void comboBoxReportsEachDroppedCurve();
    void lineEditDrogDataTakesColumnTwoOfTables_data();
    void lineEditDrogDataTakesColumnTwoOfTables();
    void comboBox2FinishesOnReturnOnly_data();
    void comboBox2FinishesOnReturnOnly();
    void comboBox2FinishesOnReturnAndFocusLoss();
    void dialogIgnoresCloseAndEscape();

private:
    std::unique_ptr<DragFixture> m_drags;
    std::unique_ptr<QWidget> m_window;
};

// The drop signals carry a RecordReference, which QSignalSpy can store only as a registered meta
// type. The registration holds for the whole process, so once is enough.
void TestDragDropWidgets::initTestCase()
{
    qRegisterMetaType<RecordReference>();
}

void TestDragDropWidgets::init()
{
    m_drags = std::make_unique<DragFixture>();
    m_window = std::make_unique<QWidget>();
    // A layout constructed with a widget installs itself there and belongs to it, so the pointer
    // need not be kept; the tests reach it through m_window->layout().
    new QVBoxLayout(m_window.get());
}

// The window goes first, so its widgets are destroyed while the drag fixture still exists.
void TestDragDropWidgets::cleanup()
{
    m_window.reset();
    m_drags.reset();
}

void TestDragDropWidgets::dragCarriesThePressedRow_data()
{
    // -1 means that nothing is selected before the press. The text is name, file, tag and number
    // joined by commas: row 1 gives Red 01 with number 12.
    QTest::addColumn<int>("selectedFirst");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<QString>("text");
    QTest::newRow("single row") << -1 << 1 << "Red 01,PAINTS,fromStdFile,12";
    QTest::newRow("pressed row below the first selected") << 0 << 2 << "Green 3,PAINTS,fromStdFile,40";
    QTest::newRow("pressed row above the first selected") << 2 << 0 << "Blue 07,PAINTS,fromStdFile,5";
}

// With an extended selection the first selected row need not be the one dragged: name and
// number both come from the pressed row.
void TestDragDropWidgets::dragCarriesThePressedRow()
{
    QFETCH(int, selectedFirst);
    QFETCH(int, pressed);
    QFETCH(QString, text);
    auto *list = new TxListWidget(m_window.get());
    m_window->layout()->addWidget(list);
    fillRecords(list, {"Blue 07", "Red 01", "Green 3"}, {5, 12, 40}, "PAINTS", "fromStdFile");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    QWidget *viewport = list->viewport();
    // The plain click selects one row, and the press with Ctrl adds the second without dropping
    // the first. With rows 0 and 2, code that took the first selected row would send Blue 07 and 5
    // instead of Green 3 and 40.
    if (selectedFirst >= 0) {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, rowCentre(list, selectedFirst));
        QTest::mousePress(viewport, Qt::LeftButton, Qt::ControlModifier, rowCentre(list, pressed));
        QCOMPARE(list->selectedItems().size(), 2);
    } else {
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, rowCentre(list, pressed));
    }
    // Exactly the start distance, so reaching it must be enough to start the drag.
    moveHoldingLeft(viewport, rowCentre(list, pressed) + QPoint(QApplication::startDragDistance(), 0));

    QCOMPARE(m_drags->drags().size(), 1);
    const SeenDrag &drag = m_drags->drags().first();
    QCOMPARE(drag.source.data(), list);
    QCOMPARE(drag.text, text);
    QCOMPARE(drag.actions, Qt::CopyAction | Qt::MoveAction);
    // Besides the readable text the drag carries the record in a format of its own, which
    // recordWithCommasArrivesWhole() relies on.
    QVERIFY(drag.data.contains(RecordReference::mimeType()));
}

void TestDragDropWidgets::noDragWithoutAPressedRecordOrDistance_data()
{
    QTest::addColumn<bool>("besideItems");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("numberCount");
    QTest::addColumn<int>("drags");
    // Taken from the running application, because the distance is a setting that differs between
    // systems. The first row is the control: the same gesture does start a drag when nothing is
    // wrong with it.
    const int start = QApplication::startDragDistance();
    QTest::newRow("far enough") << false << start << 3 << 1;
    QTest::newRow("short of the start distance") << false << start - 1 << 3 << 0;
    QTest::newRow("press beside the items") << true << start + 5 << 3 << 0;
    QTest::newRow("row without a record number") << false << start + 5 << 1 << 0;
}

void TestDragDropWidgets::noDragWithoutAPressedRecordOrDistance()
{
    QFETCH(bool, besideItems);
    QFETCH(int, distance);
    QFETCH(int, numberCount);
    QFETCH(int, drags);
    auto *list = new TxListWidget(m_window.get());
    m_window->layout()->addWidget(list);
    m_window->resize(200, 300);
    // With numberCount 1 only row 0 has a number, while the press is on row 2.
    fillRecords(list, {"Blue 07", "Red 01", "Green 3"}, QVector<int>({5, 12, 40}).mid(0, numberCount), "PAINTS",
                "fromStdFile");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    // Ten pixels above the lower edge; the window height of 300 leaves empty space there below the
    // three rows.
    const QPoint press = besideItems ? QPoint(20, list->viewport()->height() - 10) : rowCentre(list, 2);
    // Checks the set-up itself: the point must miss the items exactly when the row says so.
    QVERIFY(besideItems == (list->itemAt(press) == nullptr));
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, press);
    // The distance is split over both axes, so it counts as a sum: 10 becomes 5 + 5, although the
    // straight line is only about 7 long. Subtracting the half keeps odd values whole, as in 9 = 4
    // + 5.
    moveHoldingLeft(list->viewport(), press + QPoint(distance / 2, distance - distance / 2));

    QCOMPARE(m_drags->drags().size(), drags);
}

void TestDragDropWidgets::recordWithCommasArrivesWhole()
{
    auto *list = new TxListWidget(m_window.get());
    auto *field = new TxLineEdit(m_window.get());
    m_window->layout()->addWidget(list);
    m_window->layout()->addWidget(field);
    // The name and the file both contain the separator, so the text "a,b,x,y,fromFoFile,9" splits
    // into six pieces instead of four and cannot be taken apart again. The record signal must
    // deliver the four fields intact.
    fillRecords(list, {"a,b"}, {9}, "x,y", "fromFoFile");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_drags->setTarget(field);
    QSignalSpy texts(field, &TxLineEdit::dropData);
    QSignalSpy records(field, &TxLineEdit::dropRecord);

    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(list, 0));
    moveHoldingLeft(list->viewport(), rowCentre(list, 0) + QPoint(0, QApplication::startDragDistance()));

    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first().first().toString(), QStringLiteral("a,b,x,y,fromFoFile,9"));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().first().value<RecordReference>(), RecordReference("a,b", "x,y", "fromFoFile", 9));
}

// An empty plainText means that the data holds a valid record. Among those rows only the source
// differs, so its name alone decides what is reported. The table row expects an empty text and an
// invalid record, which tell the receiver just that something was dropped.
void TestDragDropWidgets::lineEditDrops_data()
{
    const QString record = QStringLiteral("Red 01,PAINTS,fromSpecFile,12");
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QString>("plainText");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("recordValid");
    QTest::newRow("record list") << "listWidget_records" << "" << QStringList{record} << 1 << true;
    QTest::newRow("record list, text naming no record")
        << "listWidget_records" << "Red 01,PAINTS" << QStringList{"Red 01,PAINTS"} << 0 << false;
    QTest::newRow("quality-control table") << "tableWidget" << "" << QStringList{""} << 1 << false;
    QTest::newRow("another widget") << "listWidget_curves" << "" << QStringList{} << 0 << false;
    QTest::newRow("name differing in case") << "ListWidget_records" << "" << QStringList{} << 0 << false;
    QTest::newRow("another program") << "" << "" << QStringList{} << 0 << false;
}

// Whatever the source, the field's own text stays as it was: the receivers decide.
void TestDragDropWidgets::lineEditDrops()
{
    QFETCH(QString, sourceName);
    QFETCH(QString, plainText);
    QFETCH(QStringList, texts);
    QFETCH(int, records);
    QFETCH(bool, recordValid);
    auto *field = new TxLineEdit(m_window.get());
    field->setText(QStringLiteral("before"));
    auto *source = new QWidget(m_window.get());
    source->setObjectName(sourceName);
    m_window->layout()->addWidget(field);
    m_window->layout()->addWidget(source);
    QSignalSpy textSpy(field, &TxLineEdit::dropData);
    QSignalSpy recordSpy(field, &TxLineEdit::dropRecord);

    auto *data = new QMimeData;
    if (plainText.isEmpty()) {
        RecordReference(QStringLiteral("Red 01"), QStringLiteral("PAINTS"), QStringLiteral("fromSpecFile"), 12)
            .writeMimeData(data);
    } else {
        data->setText(plainText);
        // Has to come before the drop. It also makes the test fail when the warning does not
        // appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("names no record")));
    }
    if (sourceName.isEmpty()) {
        // Delivered without a source widget, as for a drag from another program. The data stays
        // with this test in that case and is deleted here.
        DragFixture::deliver(field, data, Qt::CopyAction);
        delete data;
    } else {
        m_drags->setTarget(field);
        DragFixture::drag(source, data);
    }

    QStringList seenTexts;
    for (const QList<QVariant> &arguments : textSpy)
        seenTexts << arguments.first().toString();
    QCOMPARE(seenTexts, texts);
    QCOMPARE(recordSpy.size(), records);
    // The spy is empty in the rows without a record, and first() must not be called on an empty
    // list.
    if (records)
        QCOMPARE(recordSpy.first().first().value<RecordReference>().isValid(), recordValid);
    QCOMPARE(field->text(), QStringLiteral("before"));
}

void TestDragDropWidgets::comboBoxReportsEachDroppedCurve_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<bool>("withItemData");
    QTest::addColumn<QStringList>("curves");
    QTest::newRow("two curves") << "listWidget_curves" << true << QStringList{"Curve A", "Curve C"};
    QTest::newRow("another list") << "listWidget_records" << true << QStringList{};
    QTest::newRow("text only") << "listWidget_curves" << false << QStringList{};
}

void TestDragDropWidgets::comboBoxReportsEachDroppedCurve()
{
    QFETCH(QString, sourceName);
    QFETCH(bool, withItemData);
    QFETCH(QStringList, curves);
    auto *curveList = new QListWidget(m_window.get());
    curveList->setObjectName(sourceName);
    curveList->addItems({"Curve A", "Curve B", "Curve C"});
    auto *letdowns = new TxComboxBox(m_window.get());
    letdowns->setAcceptDrops(true);
    m_window->layout()->addWidget(curveList);
    m_window->layout()->addWidget(letdowns);
    m_drags->setTarget(letdowns);
    QSignalSpy spy(letdowns, &TxComboxBox::dropListWidgetCurvesData);

    QMimeData *data = nullptr;
    if (withItemData) {
        // Rows 0 and 2 leave a gap, so the test shows that the dropped items are reported, one
        // signal each, and not a range.
        data = itemData(curveList, {curveList->model()->index(0, 0), curveList->model()->index(2, 0)});
    } else {
        data = new QMimeData;
        data->setText(QStringLiteral("Curve A"));
    }
    DragFixture::drag(curveList, data);

    QStringList seen;
    for (const QList<QVariant> &arguments : spy)
        seen << arguments.first().toString();
    QCOMPARE(seen, curves);
    // The box only reports the names; adding them is left to the receiver.
    QCOMPARE(letdowns->count(), 0);
}

void TestDragDropWidgets::lineEditDrogDataTakesColumnTwoOfTables_data()
{
    QTest::addColumn<bool>("fromTable");
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QString>("text");
    // Three cells are dropped: (1,2), (2,1) and (3,2). Only those in column 2 count, so rows 1 and
    // 3 are reported and the field ends with the last text, r3c2.
    QTest::newRow("table") << true << QVector<int>{1, 3} << "r3c2";
    QTest::newRow("list") << false << QVector<int>{} << "";
}

void TestDragDropWidgets::lineEditDrogDataTakesColumnTwoOfTables()
{
    QFETCH(bool, fromTable);
    QFETCH(QVector<int>, rows);
    QFETCH(QString, text);
    auto *table = new QTableWidget(4, 3, m_window.get());
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            table->setItem(row, column, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
    auto *list = new QListWidget(m_window.get());
    // Has the text of a table cell but comes from a list, so accepting it would show in the field.
    list->addItems({"r1c2"});
    auto *field = new LineEditDrogData(m_window.get());
    m_drags->setTarget(field);
    QSignalSpy spy(field, &LineEditDrogData::drogDataRow);

    const QAbstractItemModel *model = table->model();
    QMimeData *data = fromTable ? itemData(table, {model->index(1, 2), model->index(2, 1), model->index(3, 2)})
                                : itemData(list, {list->model()->index(0, 0)});
    // The two pointer types have no common type of their own, so one is cast to QWidget for the
    // conditional expression.
    DragFixture::drag(fromTable ? static_cast<QWidget *>(table) : list, data);

    QVector<int> seen;
    for (const QList<QVariant> &arguments : spy)
        seen << arguments.first().toInt();
    QCOMPARE(seen, rows);
    QCOMPARE(field->text(), text);
}

void TestDragDropWidgets::comboBox2FinishesOnReturnOnly_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("finished");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    // Qt reports the keypad's Enter as a key of its own, and it does not finish the edit here.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 0;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 0;
}

void TestDragDropWidgets::comboBox2FinishesOnReturnOnly()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, finished);
    txComboBox2 box;
    QVERIFY(box.isEditable());
    QSignalSpy spy(&box, &txComboBox2::editFinished);

    QTest::keyClicks(&box, QStringLiteral("Red "));
    QTest::keyClick(&box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(spy.size(), finished);
    // The blank at the end is expected back: the text is reported as typed, not trimmed.
    if (finished)
        QCOMPARE(spy.first().first().toString(), QStringLiteral("Red "));
}

void TestDragDropWidgets::comboBox2FinishesOnReturnAndFocusLoss()
{
    auto *box = new txComboBox2(m_window.get());
    auto *other = new QLineEdit(m_window.get());
    m_window->layout()->addWidget(box);
    m_window->layout()->addWidget(other);
    m_window->show();
    // Focus changes take effect only in an active window, so the test waits for activation before
    // it sets the focus.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QSignalSpy spy(box, &txComboBox2::editFinished);

    QTest::keyClicks(box, QStringLiteral("Red 01"));
    QTest::keyClick(box, Qt::Key_Return);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());

    // One signal for Return and one for losing the focus, although the text did not change in
    // between. Receivers must cope with the same text twice.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).first().toString(), QStringLiteral("Red 01"));
    QCOMPARE(spy.at(1).first().toString(), QStringLiteral("Red 01"));
    // An editable QComboBox normally adds the typed text as an entry on Return; this one must not.
    QCOMPARE(box->count(), 0);
}

// Only the dialog's own buttons end it; other keys keep their usual meaning.
void TestDragDropWidgets::dialogIgnoresCloseAndEscape()
{
    TxDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // The default button receives Return pressed in the dialog, which the last step uses to end
    // it.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // close() returns false when the close event is refused.
    QVERIFY(!dialog.close());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // Return goes the regular way through the OK button, so blocking Escape has not blocked the
    // other keys.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestDragDropWidgets)
#include "TestDragDropWidgets.moc"
