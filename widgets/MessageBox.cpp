#include "MessageBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QObject>
#include <QPixmap>
#include <QSpacerItem>
#include <QTimer>

namespace {

MessageBoxObserver &observer()
{
    static MessageBoxObserver instance;
    return instance;
}

void showBox(const QString &title, const QString &picture, const QString &text)
{
    QMessageBox box;
    box.setWindowTitle(title);
    box.setIconPixmap(QPixmap(picture).scaled(48, 48, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    box.setText(text);
    execMessageBox(box);
}

const QString questionPicture = QStringLiteral(":/Resource/008-question.png");
const QString informationPicture = QStringLiteral(":/Resource/010-information.png");
const QString warningPicture = QStringLiteral(":/Resource/009-warning.png");
const QString criticalPicture = QStringLiteral(":/Resource/011-critical.png");

} // namespace

void questionBox(const QString &text)
{
    showBox(QObject::tr("Question"), questionPicture, text);
}

void questionBox(const QString &title, const QString &text)
{
    showBox(title, questionPicture, text);
}

void informationBox(const QString &text)
{
    showBox(QObject::tr("Information"), informationPicture, text);
}

void informationBox(const QString &title, const QString &text)
{
    showBox(title, informationPicture, text);
}

void warningBox(const QString &text)
{
    showBox(QObject::tr("Warning"), warningPicture, text);
}

void warningBox(const QString &title, const QString &text)
{
    showBox(title, warningPicture, text);
}

void criticalBox(const QString &text)
{
    showBox(QObject::tr("Critical"), criticalPicture, text);
}

void criticalBox(const QString &title, const QString &text)
{
    showBox(title, criticalPicture, text);
}

namespace {

// Beside the title the window manager puts the window's icon and three buttons.
constexpr int titleBarControls = 4 * 32;

// A short text makes a box narrower than its title bar needs, and the window manager
// cuts the title ("Infor...tion"): a spacer in the box's grid keeps the box that wide.
void makeRoomForTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const int wanted = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + titleBarControls;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

int execMessageBox(QMessageBox &box)
{
    makeRoomForTitle(box);
    // The timer fires inside exec(), once the box is shown and has its buttons.
    QTimer::singleShot(0, &box, [&box] {
        if (observer())
            observer()(box);
    });
    return box.exec();
}

void setMessageBoxObserver(MessageBoxObserver observer)
{
    ::observer() = std::move(observer);
}
