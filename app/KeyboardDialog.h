#pragma once

#include "KeyboardEx.h"

#include <QDialog>
#include <QVector>

class QLineEdit;

namespace Ui {
class KeyboardDialog;
}

namespace tx::gui {

// A colour typed in by hand: 32 reflectances or three coordinates, with a name. OK sends
// the entry out once and closes; the dialog never touches the working model itself.
class KeyboardDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KeyboardDialog(QWidget *parent = nullptr);
    ~KeyboardDialog() override;

    // Below this a typed reflectance is raised to it; one outside the range a colour database
    // stores (kq::storedRange::reflectancePercent) is refused with a warning naming it.
    static constexpr double minimumReflectance = 0.5;

    // The number a field holds, by the C locale; anything else, an unfinished entry or a
    // value that does not fit in a double, counts as 0.
    static double fieldValue(const QString &text);

signals:
    void keyboardDataChanged(kq::KeyboardEx entry);

private:
    void okClicked();
    void cancelClicked();
    // The number a field holds for the range check: as fieldValue, but infinity for a
    // complete number that does not fit in a double.
    static double checkedValue(const QString &text);
    bool reflectancesStorable();
    QVector<QLineEdit *> reflectanceFields() const;
    QVector<QLineEdit *> coordinateFields() const;
    QVector<double> reflectances() const;
    QVector<double> coordinates() const;

    Ui::KeyboardDialog *ui;
};

} // namespace tx::gui
