#pragma once

#include "TxSql.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace Ui {
class warehouse;
}

// The database tree of the main window: the four modules of the current colour database,
// the files of each module's table and the records of each file. A click on a file or a
// colorant tells the main window what to select; a click on a standard record adds it to
// the quality-control list for the main window to make it the standard; the context menu
// turns spectra and recipes into samples. Each record item keeps the row it was read from.
class Warehouse : public QWidget
{
    Q_OBJECT

public:
    explicit Warehouse(QWidget *parent = nullptr);
    ~Warehouse() override;

    // The table of a module text under the current translation; empty for any other text.
    static QString moduleTable(const QString &module);

public slots:
    void reloadTree();

signals:
    // 0 a colorant file, 1 a spectral file, 2 a colorant, 3 a standard record that was added
    // as the last sample; path is (module, file) or (module, file, name).
    void On_MyTree_click(int code, QStringList path);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void On_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void on_treeWidget_customContextMenuRequested(const QPoint &position);
    void on_action_make_a_sample_triggered();
    void on_action_make_a_sample_folder_triggered();

private:
    void createMenu();
    void retranslate();
    void clickRecord(QTreeWidgetItem *item, const QStringList &path);
    // Adds the stored record as a sample of that origin; false when the row is gone.
    static bool addRecordSample(const QString &table, const kq::StoredRecord &record, int origin);

    std::unique_ptr<Ui::warehouse> ui;
    QMenu *m_menu = nullptr;
    QAction *m_recordAction = nullptr;
    QAction *m_fileAction = nullptr;
    // The item under the mouse at the last context-menu request.
    QStringList m_currentPath;
    QString m_currentTable;
    kq::StoredRecord m_currentRecord;
    // The last reload found the database held by another program.
    bool m_unread = false;
};
