#pragma once

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVector>

class QMimeData;
class QObject;
class QWidget;

// What a test saw of one drag the program started.
struct SeenDrag
{
    QPointer<QObject> source;
    QString text;
    QMap<QString, QByteArray> data;
    Qt::DropActions actions;
};

// Carries out the program's drags for the fixture's lifetime, which the offscreen platform
// cannot: a drag is recorded and, when a target is set, delivered to the target's centre as
// the platform would (enter, move, drop; a refused enter or move ends it without a drop).
// The drop handlers see the drag's source as a real drop's source.
class DragFixture
{
public:
    DragFixture();
    ~DragFixture();

    // Where drags land; null records them only.
    void setTarget(QWidget *target) { m_target = target; }
    const QVector<SeenDrag> &drags() const { return m_drags; }

    // Starts a drag of data from source through the program's drag path, as a widget of
    // the program would; the drag owns data.
    static Qt::DropAction drag(QWidget *source, QMimeData *data,
                               Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction);

    // Delivers a drop to target as the platform would. Outside a drag of the program the
    // drop has no source, as a drop from another program.
    static Qt::DropAction deliver(QWidget *target, const QMimeData *data, Qt::DropActions actions);

private:
    QPointer<QWidget> m_target;
    QVector<SeenDrag> m_drags;
};
