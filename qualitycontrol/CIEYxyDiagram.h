#pragma once

#include <QDialog>

namespace Ui {
class CIEYxyDiagram;
}

// The chromaticity diagram window: three radio buttons choose the quality-control
// illuminant that the diagram below them shows.
class CIEYxyDiagram : public QDialog
{
    Q_OBJECT

public:
    explicit CIEYxyDiagram(QWidget *parent = nullptr);
    ~CIEYxyDiagram() override;

private slots:
    void on_radioButton_illum1_clicked(bool checked);
    void on_radioButton_illum2_clicked(bool checked);
    void on_radioButton_illum3_clicked(bool checked);

private:
    Ui::CIEYxyDiagram *ui;
};
