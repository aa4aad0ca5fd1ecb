/*
 * Holds a typed-in colour whose value list is cut to what its type allows, and prints it for
 * debugging.
 */
#include "KeyboardEx.h"

#include "Records.h"

#include <QDebug>

namespace kq {

KeyboardEx::KeyboardEx(const QString &name, const QVector<double> &values, int type)
    : m_type(type), m_name(name), m_values(values)
{
    // Only an excess is cut: 35 reflectances become 32, but 20 stay 20 and are not padded.
    const int limit = maximumValueCount(type);
    if (m_values.size() > limit) {
        qWarning("Typed-in entry \"%s\" of type %d carries %d values; only the first %d are used",
                 qUtf8Printable(name), type, int(m_values.size()), limit);
        m_values.resize(limit);
    }
}

int KeyboardEx::maximumValueCount(int type)
{
    return type == Reflectances ? tx::bandCount : 3;
}

QDebug operator<<(QDebug debug, const KeyboardEx &entry)
{
    QDebugStateSaver saver(debug);
    debug.nospace();
    // The name alone decides; values under an empty name are not printed.
    if (entry.name().isEmpty())
        return debug << "KeyBoardData()";
    debug << "KeyBoardData(" << "name:" << entry.name() << entry.values() << "type:"
          << entry.type() << ")";
    return debug;
}

} // namespace kq
