#pragma once

#include <QComboBox>

// The letdown box of characterization: curves dropped from the curve list
// ("listWidget_curves") are reported one by one; the box itself does not change.
class TxComboxBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TxComboxBox(QWidget *parent = nullptr);

signals:
    void dropListWidgetCurvesData(const QString &text);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
