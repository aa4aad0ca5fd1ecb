#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <type_traits>

// Acts on the next modal dialog of type T once its exec() runs, and closes it afterwards
// when the action left it open, so that a test never hangs in a dialog. seen() tells
// whether such a dialog came up first; a message box is never taken for one.
template <typename T>
class ModalDialog
{
public:
    explicit ModalDialog(std::function<void(T *dialog)> action = {})
        : m_seen(std::make_shared<bool>(false))
    {
        std::shared_ptr<bool> seen = m_seen;
        QTimer::singleShot(0, [seen, action] {
            QPointer<T> dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            // Message boxes belong to the message-box fixture.
            if (!dialog || (!std::is_base_of_v<QMessageBox, T> && qobject_cast<QMessageBox *>(dialog.data())))
                return;
            *seen = true;
            if (action)
                action(dialog);
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
    }

    bool seen() const { return *m_seen; }

private:
    std::shared_ptr<bool> m_seen;
};
