/*
 * Calls the four message box helpers, each with and without a title of its own, and compares what
 * the user would have seen with fixed expectations. A test queues an answer in the fixture, calls
 * a helper through the table, then reads the recorded box back from the fixture. The data
 * functions pass only an index into that table, so helper, picture and title have to line up by
 * position. Fixture and translator last for one data row.
 */
#include "MessageBox.h"
#include "MessageBoxFixture.h"

#include <QApplication>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

using OneArgument = void (*)(const QString &);
using WithTitle = void (*)(const QString &, const QString &);

struct Helper
{
    // Each helper name is overloaded. The type of this pointer and the next one selects the
    // overload, which is why the table below can give the same name twice.
    OneArgument box;
    WithTitle titledBox;
    // Kept as a path because the table is initialised before the application object exists, and a
    // QPixmap needs that object.
    const char *picture;
};

// The order is fixed: the rows of both data functions use 0 to 3 as indexes here, so a new or
// moved entry must be matched there.
const Helper helpers[] = {
    {questionBox, questionBox, ":/Resource/008-question.png"},
    {informationBox, informationBox, ":/Resource/010-information.png"},
    {warningBox, warningBox, ":/Resource/009-warning.png"},
    {criticalBox, criticalBox, ":/Resource/011-critical.png"},
};

QImage expectedIcon(const char *picture)
{
    return QPixmap(QString::fromLatin1(picture)).scaled(48, 48).toImage();
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachBoxHasItsTitlePictureAndOneOk_data();
    void eachBoxHasItsTitlePictureAndOneOk();
    void givenTitleIsShownUntranslated_data();
    void givenTitleIsShownUntranslated();
    void unexpectedBoxFailsTheTest();

private:
    void verifyLook(const SeenMessageBox &seen, const char *picture, const QString &text);
    void installChinese();

    std::unique_ptr<MessageBoxFixture> m_boxes;
    std::unique_ptr<QTranslator> m_translator;
};

void TestMessageBox::init()
{
    // Qt Test calls this before every data row, so the boxes seen in one row are not counted in
    // the next.
    m_boxes = std::make_unique<MessageBoxFixture>();
}

void TestMessageBox::cleanup()
{
    m_boxes.reset();
    // Rows in English never install a translator, so the pointer may be null here.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

void TestMessageBox::installChinese()
{
    m_translator = std::make_unique<QTranslator>();
    QVERIFY(m_translator->load(QStringLiteral(":/Language/Tintrix_zh.qm")));
    QVERIFY(QCoreApplication::installTranslator(m_translator.get()));
}

// A failed check returns from this function only; the calling test goes on with its next
// statement.
void TestMessageBox::verifyLook(const SeenMessageBox &seen, const char *picture, const QString &text)
{
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.textFormat, Qt::AutoText);
    QCOMPARE(seen.icon.size(), QSize(48, 48));
    QCOMPARE(seen.icon.toImage(), expectedIcon(picture));
    QCOMPARE(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(!seen.hasParent);
    QVERIFY(seen.wasShown);
}

void TestMessageBox::eachBoxHasItsTitlePictureAndOneOk_data()
{
    QTest::addColumn<int>("helper");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("title");
    const char *names[] = {"question", "information", "warning", "critical"};
    const QStringList titles = {QStringLiteral("Question"), QStringLiteral("Information"), QStringLiteral("Warning"),
                                QStringLiteral("Critical")};
    const QStringList chineseTitles = {QStringLiteral("问题"), QStringLiteral("信息"), QStringLiteral("警告"),
                                       QStringLiteral("错误")};
    // Gives eight rows, two per helper: i = 2 adds "warning" with "Warning" and "warning in
    // Chinese" with "警告".
    for (int i = 0; i < 4; ++i) {
        QTest::addRow("%s", names[i]) << i << false << titles.at(i);
        QTest::addRow("%s in Chinese", names[i]) << i << true << chineseTitles.at(i);
    }
}

// The box is on screen when the fixture sees it, and the helper returns only after the
// fixture has pressed OK. Its title shows whole.
void TestMessageBox::eachBoxHasItsTitlePictureAndOneOk()
{
    QFETCH(int, helper);
    QFETCH(bool, chinese);
    QFETCH(QString, title);
    if (chinese)
        installChinese();

    // Queued before the call, because the helper blocks until its box is answered.
    m_boxes->expect(QMessageBox::Ok);
    helpers[helper].box(QStringLiteral("Saved!"));

    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, title);
    verifyLook(m_boxes->seen().first(), helpers[helper].picture, QStringLiteral("Saved!"));
    // A short text makes a narrow box, but not narrower than its title beside the window
    // manager's icon and three buttons (24 pixels each, bold title text).
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The icon and three buttons add 96 pixels, so a title 60 pixels wide needs a box of at least
    // 156.
    const int titleBar = QFontMetrics(bold).horizontalAdvance(title) + 4 * 24;
    QVERIFY2(m_boxes->seen().first().width >= titleBar,
             qPrintable(QStringLiteral("%1 < %2").arg(m_boxes->seen().first().width).arg(titleBar)));
}

void TestMessageBox::givenTitleIsShownUntranslated_data()
{
    QTest::addColumn<int>("helper");
    QTest::newRow("question") << 0;
    QTest::newRow("information") << 1;
    QTest::newRow("warning") << 2;
    QTest::newRow("critical") << 3;
}

void TestMessageBox::givenTitleIsShownUntranslated()
{
    QFETCH(int, helper);
    installChinese();

    m_boxes->expect(QMessageBox::Ok);
    // "Warning" is a title the Chinese file translates, as the other test shows, so a helper that
    // translated given titles would be caught here.
    helpers[helper].titledBox(QStringLiteral("Warning"), QStringLiteral("<b>Save success</b>"));

    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Warning"));
    verifyLook(m_boxes->seen().first(), helpers[helper].picture, QStringLiteral("<b>Save success</b>"));
}

// The fixture's own guard: a box without a queued answer fails the test and is closed.
void TestMessageBox::unexpectedBoxFailsTheTest()
{
    // Applies to the next check that runs. If the fixture reported nothing, the size comparison
    // below would pass unexpectedly, and that counts as a failure.
    QEXPECT_FAIL("", "no answer was queued for this box", Continue);
    warningBox(QStringLiteral("Nobody expects this"));
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().text, QStringLiteral("Nobody expects this"));
}

QTEST_MAIN(TestMessageBox)
#include "TestMessageBox.moc"
