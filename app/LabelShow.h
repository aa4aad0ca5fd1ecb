#pragma once

#include <QLabel>

// A label that reports every press on it.
class LabelShow : public QLabel
{
    Q_OBJECT

public:
    explicit LabelShow(QWidget *parent = nullptr);
    LabelShow(const QString &text, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
