/*
 * Checks tx::writeFileWhole through both of its forms, ready bytes and a writer callback. The
 * failure rows bring about a size limit, a refusing writer or a missing folder, and one shared
 * body then compares the reported reason, the old content and the folder listing. Each case works
 * in its own temporary folder.
 */
#include "AppFolderFixture.h"
#include "CheckedFileWrite.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QIODevice>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>

// The one way files are written: a failure at any step leaves the previous file byte for byte
// and no temporary file beside it, and names its reason.
class TestCheckedFileWrite : public QObject
{
    Q_OBJECT

private slots:
    void writesWholeAndReplaces();
    void failureKeepsThePreviousFile_data();
    void failureKeepsThePreviousFile();
};

void TestCheckedFileWrite::writesWholeAndReplaces()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.dat"));
    QVERIFY(tx::writeFileWhole(path, QByteArray(100, 'a')));
    // A successful write must leave the error text alone, so it starts with a value that would
    // show a change.
    QString error = QStringLiteral("untouched");
    QVERIFY(tx::writeFileWhole(path, QByteArray(30000, 'b'), &error));
    QCOMPARE(fileBytes(path), QByteArray(30000, 'b'));
    QCOMPARE(error, QStringLiteral("untouched"));
}

void TestCheckedFileWrite::failureKeepsThePreviousFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<bool>("writerRefuses");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("reason");
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    // Below Qt's 16 KB write buffer the refusal shows only in the flush, which commit() ignores.
    QTest::newRow("limit met in the last flush") << "out.dat" << 1 << 8000 << false << qint64(4096) << tooLarge;
    // 40000 bytes exceed the write buffer, so the refusal already shows in write().
    QTest::newRow("limit met by one large write") << "out.dat" << 1 << 40000 << false << qint64(4096) << tooLarge;
    // 40 blocks of 1000 bytes pass the 16 KB buffer after about 16 of them, so the refusal comes
    // in the middle of the writer's loop.
    QTest::newRow("limit met among small writes") << "out.dat" << 40 << 1000 << false << qint64(4096) << tooLarge;
    QTest::newRow("writer's own check fails")
        << "out.dat" << 1 << 100 << true << qint64(0) << "the content could not be written";
    QTest::newRow("folder missing") << "missing/out.dat" << 1 << 100 << false << qint64(0)
                                    << QString::fromLocal8Bit(std::strerror(ENOENT));
}

void TestCheckedFileWrite::failureKeepsThePreviousFile()
{
    QFETCH(QString, name);
    QFETCH(int, blocks);
    QFETCH(int, blockSize);
    QFETCH(bool, writerRefuses);
    QFETCH(qint64, limit);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    const QByteArray previous(10000, 'o');
    // For "out.dat" the path is ".", which exists, so an old file is laid down. For
    // "missing/out.dat" there is no folder to put one in.
    if (QDir(folder.path()).exists(QFileInfo(name).path())) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(previous) == previous.size());
    }
    const QByteArray block(blockSize, 'n');
    auto write = [&](QIODevice &device) {
        for (int i = 0; i < blocks; ++i) {
            if (device.write(block) != block.size())
                return false;
        }
        return !writerRefuses;
    };

    // The warning is required as well as silenced: QtTest fails the case if it does not appear.
    // The text is escaped because the path holds dots.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path + ": not written, the previous "
                                                                                      "file is kept: " + reason)));
    QString error;
    bool written = true;
    {
        // Stays empty when the row's limit is 0. The scope ends it before the results are read and
        // compared.
        std::optional<FileSizeLimit> full;
        if (limit > 0) {
            full.emplace(limit);
            QVERIFY(full->isSet());
        }
        written = tx::writeFileWhole(path, write, &error);
    }
    QVERIFY(!written);
    QCOMPARE(error, reason);
    const QDir target = QFileInfo(path).dir();
    // Had the write created the missing folder, this branch would run and fail, as no previous
    // file was put there.
    if (target.exists()) {
        QCOMPARE(fileBytes(path), previous);
        QCOMPARE(target.entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    }
}

QTEST_GUILESS_MAIN(TestCheckedFileWrite)
#include "TestCheckedFileWrite.moc"
