#pragma once

#include "QualityControlEx.h"

#include <QLatin1String>
#include <QWidget>

// The working model and a dialog's named widgets, as the K/S dialog tests reach them.
namespace DialogParts {

inline kq::QualityControlEx &model()
{
    return *kq::QualityControlEx::instance();
}

template<class T> T *part(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

} // namespace DialogParts
