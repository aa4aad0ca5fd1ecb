#pragma once

#include <QDialog>

namespace Ui {
class Indice;
}

// Shows the name and the value of one colour index on one line: "R457 = 81.2345".
class Indice : public QDialog
{
    Q_OBJECT

public:
    explicit Indice(QWidget *parent = nullptr);
    ~Indice() override;

    void setIndice(const QString &name, double value);

private slots:
    void on_pushButton_confirm_clicked();

private:
    Ui::Indice *ui;
};
