#include "KeyboardDialog.h"
#include "ui_KeyboardDialog.h"

#include "MessageBox.h"
#include "Records.h"
#include "StoredValueCheck.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tx::gui {

namespace {

// A signed decimal number with an optional exponent; while typing, a field may hold what
// could still grow into one.
const QString numberPattern = QStringLiteral("^[+-]?([0-9]*[.]?[0-9]+|[0-9]+[.]?[0-9]*)([eE][+-]?[0-9]+)?$");

} // namespace

KeyboardDialog::KeyboardDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::KeyboardDialog)
{
    ui->setupUi(this);
    auto *validator = new QRegularExpressionValidator(QRegularExpression(numberPattern), this);
    for (QLineEdit *field : reflectanceFields() + coordinateFields())
        field->setValidator(validator);
    connect(ui->pushButton_ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(ui->pushButton_cancel, &QPushButton::clicked, this, [this] { cancelClicked(); });
}

KeyboardDialog::~KeyboardDialog()
{
    delete ui;
}

double KeyboardDialog::fieldValue(const QString &text)
{
    bool isNumber = false;
    const double value = QLocale::c().toDouble(text, &isNumber);
    return isNumber && std::isfinite(value) ? value : 0.0;
}

// An unfinished entry reads as 0 and is raised to the minimum; a complete number beyond a
// double is as far outside the range as a number can be.
double KeyboardDialog::checkedValue(const QString &text)
{
    bool isNumber = false;
    const double value = QLocale::c().toDouble(text, &isNumber);
    if (isNumber && std::isfinite(value))
        return value;
    return QRegularExpression(numberPattern).match(text).hasMatch() ? std::numeric_limits<double>::infinity() : 0.0;
}

// A colour database keeps no reflectance outside its range, so none is taken in: the first
// one outside is named and its field gets the focus.
bool KeyboardDialog::reflectancesStorable()
{
    const QVector<QLineEdit *> fields = reflectanceFields();
    for (int band = 0; band < fields.size(); ++band) {
        kq::StoredValueCheck check;
        const QString field =
            QCoreApplication::translate("KeyboardDialog", "reflectance at %1 nm").arg(tx::wavelengthOf(band));
        if (!check.value(field, checkedValue(fields[band]->text()), kq::storedRange::reflectancePercent)) {
            warningBox(check.error());
            fields[band]->setFocus();
            fields[band]->selectAll();
            return false;
        }
    }
    return true;
}

void KeyboardDialog::okClicked()
{
    const QString name = ui->lineEdit_name->text();
    if (name.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("Please enter a name!"),
                        QMessageBox::Ok, this);
        execMessageBox(box);
        return;
    }
    const bool onReflectances = ui->tabWidget->currentIndex() == 0;
    if (onReflectances && !reflectancesStorable())
        return;
    const kq::KeyboardEx entry = onReflectances
                                     ? kq::KeyboardEx(name, reflectances(), kq::KeyboardEx::Reflectances)
                                     : kq::KeyboardEx(name, coordinates(), kq::KeyboardEx::Coordinates);
    emit keyboardDataChanged(entry);
    close();
}

void KeyboardDialog::cancelClicked()
{
    close();
}

QVector<QLineEdit *> KeyboardDialog::reflectanceFields() const
{
    QVector<QLineEdit *> fields;
    for (int band = 0; band < tx::bandCount; ++band) {
        const QString name = QStringLiteral("lineEdit_%1nm").arg(tx::wavelengthOf(band));
        fields << findChild<QLineEdit *>(name);
    }
    return fields;
}

QVector<QLineEdit *> KeyboardDialog::coordinateFields() const
{
    return {ui->lineEdit_position_1, ui->lineEdit_position_2, ui->lineEdit_position_3};
}

QVector<double> KeyboardDialog::reflectances() const
{
    QVector<double> values;
    for (const QLineEdit *field : reflectanceFields())
        values << std::max(fieldValue(field->text()), minimumReflectance);
    return values;
}

QVector<double> KeyboardDialog::coordinates() const
{
    QVector<double> values;
    for (const QLineEdit *field : coordinateFields())
        values << fieldValue(field->text());
    return values;
}

} // namespace tx::gui
