#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// MenuLayout.ini in the working directory keeps the main window's layout between runs, in
// the Qt data-stream encoding: the window state (tool bar and docks) as a byte array, then
// the sizes of the main splitter and of the right splitter, each as a list of ints.
struct MenuLayout
{
    QByteArray windowState;
    QList<int> mainSizes;
    QList<int> rightSizes;
};

QString menuLayoutPath();

// False when the device refused a byte.
bool writeMenuLayout(QIODevice &device, const MenuLayout &layout);

// Each part that cannot be read whole (a short file, a count beyond the bytes left) comes
// back empty, and so does every part after it: a damaged or foreign file restores nothing
// it does not hold.
MenuLayout parseMenuLayout(QIODevice &device);

// Through a temporary file and a rename; false, with the previous file kept, on failure.
bool saveMenuLayout(const MenuLayout &layout);

// False when there is no file to read.
bool loadMenuLayout(MenuLayout *layout);
