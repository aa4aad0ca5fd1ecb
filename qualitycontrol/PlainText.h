#pragma once

#include <QString>

// A tool tip Qt shows exactly as given: text that Qt would take for markup (a name from
// data such as "<b>x</b>") is escaped into rich text that shows the same characters.
QString plainToolTip(const QString &text);
