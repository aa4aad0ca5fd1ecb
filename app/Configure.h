#pragma once

#include <QDialog>

namespace Ui {
class Configure;
}

namespace tx::gui {

// The settings of config.ini: the database, the three illuminants and the observer, the
// colour-matching parameters, the colour system and formula, and the tolerances. Only Ok
// saves; Create and Delete act on the Databases folder at once. The first opening writes
// the defaults of the keys that are still missing.
class Configure : public QDialog
{
    Q_OBJECT

public:
    explicit Configure(QWidget *parent = nullptr);
    ~Configure() override;

signals:
    // Emitted once per Ok, after config.ini was written.
    void cfgChange();

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_create_clicked();
    void on_pushButton_delete_clicked();

private:
    void initValidators();
    bool isConfigured();
    void writeDefaults();
    void initialize();
    void fillLists();
    void loadSettings();
    void saveSettings();
    void startAnimation();
    void removeDatabase(const QString &name);

    Ui::Configure *ui;
};

} // namespace tx::gui
