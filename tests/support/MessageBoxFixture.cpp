/*
 * Answers message boxes from inside the observer the constructor installs. Each box is first
 * copied into a plain record, then closed by clicking the next queued button or, when that is
 * impossible, by a cancel. The record is made first because closing the box would change what it
 * says about visibility.
 */
#include "MessageBoxFixture.h"

#include "MessageBox.h"

#include <QAbstractButton>
#include <QTest>

namespace {

SeenMessageBox describe(const QMessageBox &box)
{
    SeenMessageBox seen;
    seen.title = box.windowTitle();
    seen.text = box.text();
    seen.textFormat = box.textFormat();
    seen.icon = box.iconPixmap();
    for (QAbstractButton *button : box.buttons())
        seen.buttons << box.standardButton(button);
    seen.modality = box.windowModality();
    seen.hasParent = box.parentWidget() != nullptr;
    seen.wasShown = box.isVisible();
    seen.width = box.width();
    return seen;
}

QString summary(const SeenMessageBox &seen)
{
    // Both texts go in with one arg() call, so a "%2" within the title is not replaced by the
    // box's text.
    return QStringLiteral("\"%1\": \"%2\"").arg(seen.title, seen.text);
}

} // namespace

MessageBoxFixture::MessageBoxFixture()
{
    setMessageBoxObserver([this](QMessageBox &box) { answer(box); });
}

MessageBoxFixture::~MessageBoxFixture()
{
    setMessageBoxObserver({});
    QTest::qVerify(m_answers.isEmpty(), "m_answers.isEmpty()",
                   qPrintable(QStringLiteral("%1 expected message box(es) never opened").arg(m_answers.size())),
                   __FILE__, __LINE__);
}

void MessageBoxFixture::expect(QMessageBox::StandardButton answer)
{
    m_answers.enqueue(answer);
}

void MessageBoxFixture::answer(QMessageBox &box)
{
    m_seen << describe(box);
    const QString what = summary(m_seen.last());
    if (m_answers.isEmpty()) {
        QTest::qVerify(false, "expected message box", qPrintable(QStringLiteral("unexpected message box ") + what),
                       __FILE__, __LINE__);
        // qVerify only records the failure and returns, so the box has to be closed here or its
        // event loop would go on waiting.
        box.done(QMessageBox::Cancel);
        return;
    }
    // The answer leaves the queue even if the box lacks that button, so the destructor does not
    // report it a second time.
    QAbstractButton *button = box.button(m_answers.dequeue());
    if (!button) {
        QTest::qVerify(false, "box.button(answer)",
                       qPrintable(QStringLiteral("the answer's button is missing in message box ") + what), __FILE__,
                       __LINE__);
        box.done(QMessageBox::Cancel);
        return;
    }
    button->click();
}
