#pragma once

#include <QComboBox>

// An editable box that reports its text when an edit is finished: on Return (the
// keypad's Enter does not count) and when it loses the focus.
class txComboBox2 : public QComboBox
{
    Q_OBJECT

public:
    explicit txComboBox2(QWidget *parent = nullptr);

signals:
    void editFinished(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
