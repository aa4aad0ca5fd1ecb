#pragma once

#include <QDialog>

class KsLassageCurve;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

// The fitted K or S of every letdown of the working set against wavelength, with the Y
// scale the operator sets.
class KSCurve2ByWaveLength : public QDialog
{
    Q_OBJECT

public:
    explicit KSCurve2ByWaveLength(QWidget *parent = nullptr);
    ~KSCurve2ByWaveLength() override;

    void updateParam();

public slots:
    void on_lineEdit_minScale_editingFinished();
    void on_lineEdit_maxScale_editingFinished();
    void on_radioButton_k_clicked();
    void on_radioButton_s_clicked();
    void updateLanguage();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The widgets of the form; they are children of the dialog.
    struct Form
    {
        QGridLayout *gridLayout;
        QVBoxLayout *verticalLayout;
        QHBoxLayout *horizontalLayout;
        QLabel *label;
        QLineEdit *lineEdit_minScale;
        QLabel *label_2;
        QLineEdit *lineEdit_maxScale;
        QRadioButton *radioButton_k;
        QRadioButton *radioButton_s;
        KsLassageCurve *graphicsView;
    };

    void buildForm();

    Form *ui;
};
