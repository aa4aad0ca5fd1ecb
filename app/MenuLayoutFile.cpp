/*
 * Encodes the window layout as a data stream and decodes it again. Saving and loading pass a file
 * to the device functions, which must handle the three parts in the same order. Reading checks
 * each length against the bytes left and sets a part only once it is complete.
 */
#include "MenuLayoutFile.h"

#include "CheckedFileWrite.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>

namespace {

// The stream's marker of a null byte array.
constexpr quint32 nullArray = 0xffffffffu;

bool readByteArray(QDataStream &in, QByteArray *array)
{
    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok)
        return false;
    // Tested before the length check, which would refuse the marker as a huge length.
    if (length == nullArray) {
        *array = QByteArray();
        return true;
    }
    if (length > quint64(in.device()->bytesAvailable()))
        return false;
    QByteArray bytes(int(length), Qt::Uninitialized);
    if (in.readRawData(bytes.data(), int(length)) != int(length))
        return false;
    *array = bytes;
    return true;
}

bool readSizes(QDataStream &in, QList<int> *sizes)
{
    quint32 count = 0;
    in >> count;
    // Each int takes four bytes, so with 12 bytes left a count of 4 is refused before memory is
    // reserved for it.
    if (in.status() != QDataStream::Ok || count > quint64(in.device()->bytesAvailable()) / sizeof(qint32))
        return false;
    QList<int> values;
    values.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        qint32 value = 0;
        in >> value;
        values << value;
    }
    // One check after the loop is enough, because the stream keeps its first error.
    if (in.status() != QDataStream::Ok)
        return false;
    *sizes = values;
    return true;
}

} // namespace

QString menuLayoutPath()
{
    return QDir::current().filePath(QStringLiteral("MenuLayout.ini"));
}

bool writeMenuLayout(QIODevice &device, const MenuLayout &layout)
{
    QDataStream out(&device);
    out << layout.windowState << layout.mainSizes << layout.rightSizes;
    return out.status() == QDataStream::Ok;
}

MenuLayout parseMenuLayout(QIODevice &device)
{
    QDataStream in(&device);
    MenuLayout layout;
    // A failed part ends the reading, since the stream no longer stands at the start of the next
    // one.
    if (readByteArray(in, &layout.windowState) && readSizes(in, &layout.mainSizes))
        readSizes(in, &layout.rightSizes);
    return layout;
}

bool saveMenuLayout(const MenuLayout &layout)
{
    return tx::writeFileWhole(menuLayoutPath(), [&layout](QIODevice &device) { return writeMenuLayout(device, layout); });
}

bool loadMenuLayout(MenuLayout *layout)
{
    QFile file(menuLayoutPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *layout = parseMenuLayout(file);
    return true;
}
