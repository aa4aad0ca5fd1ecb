/*
 * Carries the quality-control list between the model and its file. Writing and parsing share one
 * layout, a count followed by that many records, for the standards and then the samples, so both
 * sides must change together. Parsing reports its first fault as text and keeps the records
 * already read, which lets readQcFile load what it can from a damaged file after trying to copy it
 * aside.
 */
#include "QcListFile.h"

#include "AppFolder.h"
#include "CLogManager.h"
#include "CheckedFileWrite.h"
#include "QualityControlEx.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>

namespace {

const QString damagedSuffix = QStringLiteral(".bad");

bool writeEntries(QDataStream &out, const QVector<kq::SampleEx> &entries)
{
    // The cast fixes the count at four bytes, the width readCount takes back.
    out << qint32(entries.size());
    for (const kq::SampleEx &entry : entries)
        out << entry;
    return out.status() == QDataStream::Ok;
}

// Reads up to count records; stops at the first one that is not whole.
QString readEntries(QDataStream &in, qint32 count, QVector<kq::SampleEx> &entries)
{
    // The list grows one record at a time, so an absurd count from a damaged file ends at the
    // first failed read instead of reserving memory.
    for (qint32 i = 0; i < count; ++i) {
        kq::SampleEx entry;
        in >> entry;
        // Checked before the append, so a half-read entry never joins the list: if the third of 5
        // is cut off, two stay and the text says "record 3 of 5".
        if (in.status() != QDataStream::Ok)
            return QStringLiteral("record %1 of %2 is damaged or cut off").arg(i + 1).arg(count);
        entries.append(entry);
    }
    return QString();
}

QString readCount(QDataStream &in, const char *what, qint32 &count)
{
    in >> count;
    if (in.status() != QDataStream::Ok)
        return QStringLiteral("the file ends before the %1 count").arg(QLatin1String(what));
    return QString();
}

void keepDamagedFile(const QString &path, const QString &damage)
{
    const QString kept = path + damagedSuffix;
    // QFile::copy does not overwrite, so an earlier kept file has to go first.
    QFile::remove(kept);
    const bool copied = QFile::copy(path, kept);
    const QByteArray message = QStringLiteral("qc.dat: %1; %2")
                                   .arg(damage,
                                        copied ? QStringLiteral("kept as qc.dat.bad")
                                               : QStringLiteral("qc.dat.bad could not be written"))
                                   .toUtf8();
    qWarning().noquote() << message;
    CLogManager::instance().log(1, "%s", message.constData());
}

} // namespace

QString qcFilePath()
{
    return tx::applicationFolder() + QStringLiteral("/qc.dat");
}

bool writeQcList(QIODevice &device, const QVector<kq::SampleEx> &standards,
                 const QVector<kq::SampleEx> &samples)
{
    QDataStream out(&device);
    return writeEntries(out, standards) && writeEntries(out, samples);
}

QcList parseQcList(QIODevice &device)
{
    QcList list;
    QDataStream in(&device);
    qint32 standardCount = 0;
    list.damage = readCount(in, "standard", standardCount);
    if (!list.damage.isEmpty())
        return list;
    // Checked before any record is read, since a wrong count would take sample bytes for
    // standards.
    if (standardCount != 0 && standardCount != 1) {
        list.damage = QStringLiteral("standard count %1 is neither 0 nor 1").arg(standardCount);
        return list;
    }
    list.damage = readEntries(in, standardCount, list.standards);
    qint32 sampleCount = 0;
    // Each later step runs only while damage is empty, so the first fault is the one reported.
    if (list.damage.isEmpty())
        list.damage = readCount(in, "sample", sampleCount);
    // A negative count would skip the read loop and pass for an empty list.
    if (list.damage.isEmpty() && sampleCount < 0)
        list.damage = QStringLiteral("sample count %1 is negative").arg(sampleCount);
    if (list.damage.isEmpty())
        list.damage = readEntries(in, sampleCount, list.samples);
    // Leftover bytes mark the file as damaged, yet the records already read stay in the list.
    if (list.damage.isEmpty() && !device.atEnd())
        list.damage = QStringLiteral("%1 bytes follow the last record").arg(device.bytesAvailable());
    return list;
}

bool saveQcFile()
{
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    // Called as the program ends, with no window to show it: the reason goes to the log.
    return tx::writeFileWhole(qcFilePath(), [model](QIODevice &device) {
        return writeQcList(device, model->standarSamples(), model->samples());
    });
}

bool readQcFile()
{
    const QString path = qcFilePath();
    QFile file(path);
    // A first run has no file; true lets the caller save later.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        const QByteArray message
            = QStringLiteral("qc.dat: the saved list cannot be read, it is kept as it is: %1")
                  .arg(file.errorString()).toUtf8();
        qWarning().noquote() << message;
        CLogManager::instance().log(0, "%s", message.constData());
        return false;
    }
    const QcList list = parseQcList(file);
    file.close();
    if (!list.damage.isEmpty())
        keepDamagedFile(path, list.damage);
    // Marks the moment the list is in the model: from here on, ending the program saves it.
    const int entries = list.standards.size() + list.samples.size();
    CLogManager::instance().log(2, "qc.dat: %d entries read", entries);
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    if (!list.standards.isEmpty())
        model->setStandarSample(list.standards.first());
    model->addSamples(list.samples);
    // Also reached after damage, so a later save replaces qc.dat with the model's list.
    return true;
}
