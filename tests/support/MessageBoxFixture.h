#pragma once

#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QQueue>
#include <QString>
#include <QVector>

// What a test saw of one message box while it was on screen.
struct SeenMessageBox
{
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    QPixmap icon;
    QList<QMessageBox::StandardButton> buttons;
    Qt::WindowModality modality = Qt::NonModal;
    bool hasParent = false;
    bool wasShown = false;
    int width = 0;
};

// Answers the program's message boxes for the fixture's lifetime: each box takes the next
// queued answer, the button it clicks. A box nobody expected fails the test and is closed,
// so that the test never hangs; an expected box that never opened fails it as well.
class MessageBoxFixture
{
public:
    MessageBoxFixture();
    ~MessageBoxFixture();

    void expect(QMessageBox::StandardButton answer = QMessageBox::Ok);
    const QVector<SeenMessageBox> &seen() const { return m_seen; }

private:
    void answer(QMessageBox &box);

    QQueue<QMessageBox::StandardButton> m_answers;
    QVector<SeenMessageBox> m_seen;
};
