#pragma once

#include <QObject>
#include <QString>

// A window's widget by the object name its form gives it. Tests reach every widget that
// way, so a missing one stops the test with its name instead of a crash on a null pointer.
template <class T>
T *part(const QObject &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}
