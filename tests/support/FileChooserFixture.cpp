/*
 * Scripts file dialogs through a strict first-in, first-out queue of mode and path. The installed
 * answerer passes each request to answer(), which records it before judging it, so seen() also
 * holds the unexpected ones. Failures are reported through QTest::qVerify, which returns, so each
 * failing branch must still give the caller an answer.
 */
#include "FileChooserFixture.h"

#include <QTest>

namespace {

const char *modeName(FileChooser::Mode mode)
{
    return mode == FileChooser::Mode::Save ? "save" : "open";
}

} // namespace

FileChooserFixture::FileChooserFixture()
{
    FileChooser::setAnswerer([this](const FileChooser::Request &request) { return answer(request); });
}

FileChooserFixture::~FileChooserFixture()
{
    FileChooser::setAnswerer({});
    QTest::qVerify(m_answers.isEmpty(), "m_answers.isEmpty()",
                   qPrintable(QStringLiteral("%1 expected file dialog(s) never opened").arg(m_answers.size())),
                   __FILE__, __LINE__);
}

void FileChooserFixture::expectSave(const QString &path)
{
    m_answers.enqueue({FileChooser::Mode::Save, path});
}

void FileChooserFixture::expectOpen(const QString &path)
{
    m_answers.enqueue({FileChooser::Mode::Open, path});
}

QString FileChooserFixture::answer(const FileChooser::Request &request)
{
    m_seen << request;
    const QString what = QStringLiteral("%1 dialog \"%2\"").arg(modeName(request.mode), request.caption);
    if (m_answers.isEmpty()) {
        QTest::qVerify(false, "expected file dialog", qPrintable(QStringLiteral("unexpected ") + what),
                       __FILE__, __LINE__);
        return {};
    }
    // The answer is used up even when its mode turns out wrong, so one mismatch does not hold back
    // the answers queued behind it.
    const Answer next = m_answers.dequeue();
    if (next.mode != request.mode) {
        // The description is appended after arg() has run, so a percent sign in a caption is not
        // taken for a place marker.
        QTest::qVerify(false, "file dialog mode", qPrintable(QStringLiteral("expected a %1 dialog, got the ")
                                                                  .arg(modeName(next.mode)) + what),
                       __FILE__, __LINE__);
        return {};
    }
    return next.path;
}
