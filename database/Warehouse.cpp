#include "Warehouse.h"
#include "ui_Warehouse.h"

#include "KeyboardEx.h"
#include "QualityControlEx.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QEvent>
#include <QMenu>
#include <QTreeWidgetItem>

#include <memory>
#include <utility>

namespace {

// What each item keeps beside its text: the module's table on every level, the file on
// files and records, and number and row on records.
enum ItemRole {
    TableRole = Qt::UserRole,
    FileRole,
    NumeroRole,
    RowidRole,
};

const QString spectres = QStringLiteral("SPECTRES");
const QString standard = QStringLiteral("STANDARD");
const QString formules = QStringLiteral("FORMULES");
const QString matieres = QStringLiteral("MATIERES");

// The texts of the item and its ancestors, module first. They are never joined into one
// string, so a "/" in a file or record name stays inside its part.
QStringList itemPath(const QTreeWidgetItem *item)
{
    QStringList path;
    for (; item; item = item->parent())
        path.prepend(item->text(0));
    return path;
}

kq::StoredRecord itemRecord(const QTreeWidgetItem *item)
{
    kq::StoredRecord record;
    record.rowid = item->data(0, RowidRole).toLongLong();
    record.file = item->data(0, FileRole).toString();
    record.numero = item->data(0, NumeroRole).toInt();
    record.name = item->text(0);
    return record;
}

QTreeWidgetItem *newItem(QTreeWidgetItem *parent, const QString &text, const QString &table)
{
    auto *item = parent ? new QTreeWidgetItem(parent, QStringList(text)) : new QTreeWidgetItem(QStringList(text));
    item->setData(0, TableRole, table);
    // The tree is narrow beside the quality-control window: long names show whole here.
    item->setToolTip(0, text);
    return item;
}

// False when the records could not be read.
bool addFile(QTreeWidgetItem *module, const QString &table, const QString &file)
{
    QTreeWidgetItem *fileItem = newItem(module, file, table);
    fileItem->setData(0, FileRole, file);
    const QVector<kq::StoredRecord> records = kq::TxSql::instance().storedRecords(table, file);
    if (!kq::TxSql::instance().passingFailure().isEmpty())
        return false;
    for (const kq::StoredRecord &record : records) {
        QTreeWidgetItem *recordItem = newItem(fileItem, record.name, table);
        recordItem->setData(0, FileRole, record.file);
        recordItem->setData(0, NumeroRole, record.numero);
        recordItem->setData(0, RowidRole, record.rowid);
    }
    return true;
}

// The module with its files and records; null when the database could not be read.
QTreeWidgetItem *readModule(const QString &module, const QString &table)
{
    auto item = std::unique_ptr<QTreeWidgetItem>(newItem(nullptr, module, table));
    const QStringList files = kq::TxSql::instance().files(table);
    if (!kq::TxSql::instance().passingFailure().isEmpty())
        return nullptr;
    for (const QString &file : files) {
        if (!addFile(item.get(), table, file))
            return nullptr;
    }
    return item.release();
}

void setLastOrigins(int count, int origin)
{
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    const int size = std::as_const(*model).samples().size();
    for (int i = qMax(0, size - count); i < size; ++i)
        model->setSampleOrigin(i, origin);
}

} // namespace

Warehouse::Warehouse(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::warehouse>())
{
    createMenu();
    ui->setupUi(this);
    // The capital O keeps this slot out of the form's binding by name.
    connect(ui->treeWidget, &QTreeWidget::itemClicked, this, &Warehouse::On_treeWidget_itemClicked);
    connect(&kq::TxSql::instance(), &kq::TxSql::updateDb, this, &Warehouse::reloadTree);
    connect(&kq::TxSql::instance(), &kq::TxSql::databaseReleased, this, [this] {
        if (m_unread)
            reloadTree();
    });
    emit kq::TxSql::instance().updateDb();
}

Warehouse::~Warehouse() = default;

// Made before the form, whose binding by name then connects each action to its slot once.
void Warehouse::createMenu()
{
    m_menu = new QMenu(this);
    m_recordAction = new QAction(this);
    m_recordAction->setObjectName(QStringLiteral("action_make_a_sample"));
    m_fileAction = new QAction(this);
    m_fileAction->setObjectName(QStringLiteral("action_make_a_sample_folder"));
    retranslate();
}

void Warehouse::retranslate()
{
    m_recordAction->setText(tr("Make a Sample"));
    m_fileAction->setText(tr("Make a Sample"));
}

QString Warehouse::moduleTable(const QString &module)
{
    if (module == tr("spectrum"))
        return spectres;
    if (module == tr("standard"))
        return standard;
    if (module == tr("formula"))
        return formules;
    if (module == tr("colorant"))
        return matieres;
    return QString();
}

// A database that another program holds leaves the tree as it was, to be read again once
// the file is free.
void Warehouse::reloadTree()
{
    ui->treeWidget->setHeaderLabel(tr("Module"));
    QList<QTreeWidgetItem *> modules;
    for (const QString &module : {tr("spectrum"), tr("standard"), tr("formula"), tr("colorant")}) {
        QTreeWidgetItem *moduleItem = readModule(module, moduleTable(module));
        m_unread = !moduleItem;
        if (m_unread) {
            qDeleteAll(modules);
            return;
        }
        modules << moduleItem;
    }
    ui->treeWidget->clear();
    ui->treeWidget->addTopLevelItems(modules);
}

void Warehouse::On_treeWidget_itemClicked(QTreeWidgetItem *item, int)
{
    const QStringList path = itemPath(item);
    const QString table = item->data(0, TableRole).toString();
    if (path.size() == 2 && table == matieres)
        emit On_MyTree_click(0, path);
    else if (path.size() == 2 && table == spectres)
        emit On_MyTree_click(1, path);
    else if (path.size() == 3 && table == matieres)
        emit On_MyTree_click(2, path);
    else if (path.size() == 3 && table == standard)
        clickRecord(item, path);
}

// Without the record there is no new last sample, and code 3 would make the previous
// one the standard.
void Warehouse::clickRecord(QTreeWidgetItem *item, const QStringList &path)
{
    if (addRecordSample(standard, itemRecord(item), kq::OriginStandardRecord))
        emit On_MyTree_click(3, path);
}

bool Warehouse::addRecordSample(const QString &table, const kq::StoredRecord &record, int origin)
{
    const QVector<double> spectrum = kq::TxSql::instance().storedReflectance(table, record);
    if (spectrum.isEmpty()) {
        qWarning().noquote() << QStringLiteral("%1: record \"%2\" (number %3) of \"%4\" is no longer stored")
                                    .arg(table, record.name)
                                    .arg(record.numero)
                                    .arg(record.file);
        return false;
    }
    kq::QualityControlEx::instance()->addSample(kq::KeyboardEx(record.name, spectrum, kq::KeyboardEx::Reflectances));
    setLastOrigins(1, origin);
    return true;
}

void Warehouse::on_treeWidget_customContextMenuRequested(const QPoint &position)
{
    m_menu->removeAction(m_recordAction);
    m_menu->removeAction(m_fileAction);
    QTreeWidgetItem *item = ui->treeWidget->itemAt(position);
    if (!item)
        return;
    m_currentPath = itemPath(item);
    qDebug() << m_currentPath;
    m_currentTable = item->data(0, TableRole).toString();
    m_currentRecord = itemRecord(item);
    if (m_currentPath.size() == 2 && m_currentTable == spectres)
        m_menu->addAction(m_fileAction);
    else if (m_currentPath.size() == 3 && (m_currentTable == spectres || m_currentTable == formules))
        m_menu->addAction(m_recordAction);
    if (!m_menu->isEmpty())
        m_menu->exec(QCursor::pos());
}

void Warehouse::on_action_make_a_sample_triggered()
{
    addRecordSample(m_currentTable, m_currentRecord, kq::OriginSpectrumRecord);
}

// The whole file in one statement and one addition, so the model recomputes once.
void Warehouse::on_action_make_a_sample_folder_triggered()
{
    QVector<kq::StoredRecord> records;
    QVector<QVector<double>> spectra;
    kq::TxSql::instance().storedSpectra(m_currentTable, m_currentRecord.file, records, spectra);
    QVector<kq::KeyboardEx> entries;
    entries.reserve(records.size());
    for (int i = 0; i < records.size(); ++i)
        entries << kq::KeyboardEx(records[i].name, spectra[i], kq::KeyboardEx::Reflectances);
    kq::QualityControlEx::instance()->addSamples(entries);
    setLastOrigins(entries.size(), kq::OriginSpectrumRecord);
}

void Warehouse::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslate();
        reloadTree();
    }
    QWidget::changeEvent(event);
}
