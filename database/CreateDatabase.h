#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class CreateDatabase;
}

// Asks for the name of a new colour database. The caller reads databaseName() once the
// dialog is accepted and makes the file.
class CreateDatabase : public QDialog
{
    Q_OBJECT

public:
    explicit CreateDatabase(QWidget *parent = nullptr);
    ~CreateDatabase() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }

private slots:
    void on_pushButton_create_clicked();
    void on_pushButton_cancel_clicked();

private:
    std::unique_ptr<Ui::CreateDatabase> ui;
    QString m_databaseName;
};
