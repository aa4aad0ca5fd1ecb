#pragma once

#include <QString>

#include <functional>

class QMessageBox;

// One look for the program's messages: an application-modal box without parent, with a
// 48 x 48 picture and one OK button, that returns once the operator closes it. The text
// is shown as rich text when it looks like rich text, so callers escape the data they
// put into it. The one-argument forms translate their title; the others show the
// caller's title as given.
void questionBox(const QString &text);
void questionBox(const QString &title, const QString &text);
void informationBox(const QString &text);
void informationBox(const QString &title, const QString &text);
void warningBox(const QString &text);
void warningBox(const QString &title, const QString &text);
void criticalBox(const QString &text);
void criticalBox(const QString &title, const QString &text);

// Every message box of the program runs through here, so that tests can see each box
// and close it.
int execMessageBox(QMessageBox &box);

// Called with each box once it is on screen, inside the box's own event loop; the
// observer must close it. An empty observer restores the operator's boxes.
using MessageBoxObserver = std::function<void(QMessageBox &box)>;
void setMessageBoxObserver(MessageBoxObserver observer);
