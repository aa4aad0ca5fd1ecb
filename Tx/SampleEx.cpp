/*
 * Holds one entry of the list with its colour record and moves it through a QDataStream. The
 * writer puts the fields out in a fixed order, and the reader takes them back in that order
 * through a checking helper that stops at the first failure. Reading fills a temporary entry,
 * which replaces the caller's only when the whole record was good. The packed display colours are
 * split into bytes here and written as text, which also stands in for an empty name.
 */
#include "SampleEx.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>
#include <QtEndian>

#include <atomic>

namespace kq {

SampleEx::SampleEx()
    : m_colorantFile(QLatin1String(""))
{
}

SampleEx::SampleEx(const tx::sample &record)
    : m_sample(record)
{
}

SampleEx::SampleEx(const QString &name, const tx::sample &record, int origin)
    : m_name(name), m_sample(record), m_origin(origin)
{
}

quint64 SampleEx::nextIdentity()
{
    // The counter is incremented before it is returned, so the first entry gets 1. Being atomic,
    // it gives entries made on different threads different numbers.
    static std::atomic<quint64> last{0};
    return ++last;
}

QString SampleEx::name(int illuminant) const
{
    if (!m_name.isEmpty())
        return m_name;
    return colorName(displayColor(illuminant));
}

void SampleEx::reset()
{
    m_name = QLatin1String("");
    m_sample = tx::sample();
}

qint32 SampleEx::displayColor(int illuminant) const
{
    switch (illuminant) {
    case 0:
        return m_sample.rgb1;
    case 1:
        return m_sample.rgb2;
    case 2:
        return m_sample.rgb3;
    // For an index outside 0..2 an unnamed entry is therefore called #000000.
    default:
        return 0;
    }
}

std::array<quint8, 4> SampleEx::colorBytes(qint32 packed)
{
    // The shifts work on an unsigned value, so a set top bit is not spread by sign extension. For
    // example 0x00332211 gives the bytes 0x11, 0x22, 0x33 and 0, and colorName() makes #112233 of
    // them.
    const quint32 value = static_cast<quint32>(packed);
    return {quint8(value & 0xFF), quint8((value >> 8) & 0xFF), quint8((value >> 16) & 0xFF),
            quint8((value >> 24) & 0xFF)};
}

QString SampleEx::colorName(qint32 packed)
{
    const std::array<quint8, 4> bytes = colorBytes(packed);
    return QStringLiteral("#%1%2%3")
        .arg(bytes[0], 2, 16, QLatin1Char('0'))
        .arg(bytes[1], 2, 16, QLatin1Char('0'))
        .arg(bytes[2], 2, 16, QLatin1Char('0'));
}

QDataStream &operator<<(QDataStream &out, const SampleEx &entry)
{
    // This order is the file format: operator>> reads the same fields in the same order, so a
    // change here needs the matching change there.
    out << entry.m_name << entry.m_sample << entry.temporary << entry.m_origin
        << entry.m_colorantFile;
    // Each list carries a count of its own, so lists of unequal length come back as they were.
    out << quint32(entry.m_composition.first.size());
    for (int number : entry.m_composition.first)
        out << qint32(number);
    // Quantities are floats in memory but always travel as 8-byte doubles.
    out << quint32(entry.m_composition.second.size());
    for (float quantity : entry.m_composition.second)
        out << double(quantity);
    return out;
}

namespace {

// Far above any name, file name or recipe the program makes; a larger claim is damage.
constexpr quint32 maximumStringBytes = 1u << 20;
constexpr quint32 maximumListCount = 1u << 16;
// The length QDataStream writes for a null QString; an empty one has length 0.
constexpr quint32 nullStringMarker = 0xFFFFFFFFu;

// Reads field by field and stops at the first failure, so that a damaged count never
// reaches an allocation: each count is checked against the bytes the device still has.
class CheckedReader
{
public:
    explicit CheckedReader(QDataStream &in) : m_in(in) {}

    // Joins the reader's own verdict with the stream's, so a rejected count and a short read both
    // stop everything after them.
    bool ok() const { return m_ok && m_in.status() == QDataStream::Ok; }

    template <typename T>
    CheckedReader &operator>>(T &value)
    {
        // After a failure the value stays as it was, which lets a caller chain reads and test ok()
        // once at the end.
        if (ok())
            m_in >> value;
        return *this;
    }

    CheckedReader &readString(QString &text)
    {
        quint32 bytes = 0;
        *this >> bytes;
        if (!ok())
            return *this;
        if (bytes == nullStringMarker) {
            text = QString();
            return *this;
        }
        // The length counts bytes of UTF-16, two to a unit, so an odd one is damage. With 10 bytes
        // left, a claim of 12 fails here before any memory is set aside.
        if (bytes % 2 != 0 || bytes > maximumStringBytes || bytes > remaining())
            return fail();
        text = QString(int(bytes / 2), Qt::Uninitialized);
        if (m_in.readRawData(reinterpret_cast<char *>(text.data()), int(bytes)) != int(bytes))
            return fail();
        toHostOrder(text);
        return *this;
    }

    template <typename Stored, typename T>
    CheckedReader &readList(QVector<T> &list)
    {
        quint32 count = 0;
        *this >> count;
        if (!ok())
            return *this;
        // Dividing the bytes left keeps the test free of overflow. With 20 bytes left, a list of
        // 8-byte doubles may claim 2 elements but not 3.
        if (count > maximumListCount || count > remaining() / sizeof(Stored))
            return fail();
        list.clear();
        list.reserve(int(count));
        for (quint32 i = 0; i < count && ok(); ++i) {
            Stored value {};
            *this >> value;
            list.append(T(value));
        }
        return *this;
    }

private:
    qint64 remaining() const
    {
        const QIODevice *device = m_in.device();
        // Without a device nothing counts as left, so a string or list of any length but zero is
        // refused.
        return device ? device->bytesAvailable() : 0;
    }

    CheckedReader &fail()
    {
        m_ok = false;
        return *this;
    }

    void toHostOrder(QString &text) const
    {
        // Raw reading leaves the units in the stream's byte order. They are converted in place,
        // source and target being the same buffer.
        ushort *units = reinterpret_cast<ushort *>(text.data());
        if (m_in.byteOrder() == QDataStream::BigEndian)
            qFromBigEndian<ushort>(units, text.size(), units);
        else
            qFromLittleEndian<ushort>(units, text.size(), units);
    }

    QDataStream &m_in;
    bool m_ok = true;
};

} // namespace

QDataStream &operator>>(QDataStream &in, SampleEx &entry)
{
    // A stream that had failed earlier keeps its own status; only a failure met below becomes
    // ReadCorruptData.
    if (in.status() != QDataStream::Ok) {
        entry = SampleEx();
        return in;
    }
    SampleEx read;
    CheckedReader reader(in);
    // Strings go through readString() because >> would hand them to Qt's own reader, past the
    // limits set above.
    reader.readString(read.m_name) >> read.m_sample >> read.temporary >> read.m_origin;
    reader.readString(read.m_colorantFile);
    reader.readList<qint32>(read.m_composition.first);
    reader.readList<double>(read.m_composition.second);
    if (reader.ok()) {
        // The identity that the temporary entry drew when it was made is copied too, so the
        // caller's entry loses its earlier one.
        entry = read;
        return in;
    }
    entry = SampleEx();
    // setStatus() takes effect only while the status is Ok, so a ReadPastEnd left by a short
    // record has to be cleared first.
    in.resetStatus();
    in.setStatus(QDataStream::ReadCorruptData);
    return in;
}

QDebug operator<<(QDebug debug, const SampleEx &entry)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "SampleEx(" << "name:" << entry.name(0);
    const char *labels[] = {"color_1:", "color_2:", "color_3:"};
    for (int k = 0; k < 3; ++k)
        debug << labels[k] << SampleEx::colorName(entry.displayColor(k));
    debug << "sample:" << entry.sample().X1 << ")";
    return debug;
}

} // namespace kq
