#pragma once

#include <QDialog>

// A dialog that only its own buttons end: the close button and Escape leave it open.
// Nothing creates it yet.
class TxDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TxDialog(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
