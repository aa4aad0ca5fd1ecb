#include "QualityControl.h"
#include "ui_QualityControl.h"

#include "FatalStopSavers.h"
#include "IlluminantSlots.h"
#include "LabTrends.h"
#include "MessageBox.h"
#include "Metamerism.h"
#include "Opacity.h"
#include "QcListFile.h"
#include "QualityControlEx.h"
#include "QualityControlSaveDialog.h"
#include "Settings.h"
#include "TableHelpers.h"

#include <QAction>
#include <QButtonGroup>
#include <QCursor>
#include <QDebug>
#include <QDialog>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum Column {
    NumberColumn = 0,
    ColorsColumn = 1,
    NameColumn = 2,
    FirstCoordinateColumn = 3,
    FirstDifferenceColumn = 6,
    TotalDifferenceColumn = 9,
    MetaColumn = 10,
    VisibleColumn = 11,
};

const int listFileDelay = 300;
// The name column's width at start and its least width when it fits the names.
const int nameColumnWidth = 120;
const QColor emptyStandardColor(0xEC, 0xE8, 0xE4);

// Loaded once per process and shared by every row and click.
const QIcon &standardIcon()
{
    static const QIcon icon(QStringLiteral(":/Resource/014-diamond.png"));
    return icon;
}

const QIcon &sampleIcon()
{
    static const QIcon icon(QStringLiteral(":/Resource/013-color-sample.png"));
    return icon;
}

// Scaled once, to the mark's size at the first use.
QBrush scaledBrush(const QString &picture, const QSize &size)
{
    return QBrush(QPixmap(picture).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

const QBrush &matchBrush(const QSize &size)
{
    static const QBrush brush = scaledBrush(QStringLiteral(":/Resource/018-match.png"), size);
    return brush;
}

const QBrush &noMatchBrush(const QSize &size)
{
    static const QBrush brush = scaledBrush(QStringLiteral(":/Resource/019-no match.png"), size);
    return brush;
}

// What a new item allows.
Qt::ItemFlags itemFlags()
{
    static const Qt::ItemFlags flags = QTableWidgetItem().flags();
    return flags;
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// The text of a column that holds an item; the swatch column and columns past the
// twelve labels stay empty.
QString cellText(const kq::SampleEx &entry, int column, int illuminant)
{
    const tx::sample &record = entry.sample();
    const double *values = resultsUnder(record, illuminant);
    if (column == NameColumn)
        return entry.name(0);
    if (column >= FirstCoordinateColumn && column <= TotalDifferenceColumn)
        return twoDecimals(values[column - FirstCoordinateColumn]);
    if (column == MetaColumn)
        return QString::number(record.meta, 'f', 4);
    if (column == VisibleColumn)
        return QString::number(record.visible);
    return QString();
}

QPalette swatchPalette(const QColor &color)
{
    QPalette palette;
    palette.setBrush(QPalette::Base, QBrush(color));
    return palette;
}

} // namespace

QualityControl::QualityControl(QWidget *parent)
    : QWidget(parent), ui(new Ui::QualityControl), m_listRead(std::make_shared<bool>(false))
{
    ui->setupUi(this);
    connectIlluminantButtons();
    m_model = kq::QualityControlEx::instance();
    connect(m_model, &kq::QualityControlEx::standarSampleChanged, this, &QualityControl::updateTable);
    connect(m_model, &kq::QualityControlEx::sampleChanged, this, &QualityControl::updateTable);
    m_model->setCheckedId(m_buttonGroup->checkedId());
    qDebug() << "initQualityControlEx" << m_model;
    ui->tableWidget->verticalHeader()->hide();
    ui->widget_result->setAutoFillBackground(true);
    ui->widget_sample->setAutoFillBackground(true);
    ui->widget_standard->setAutoFillBackground(true);
    qDebug() << "QualityControl";
    createActions();
    startListFile();
    connect(ui->tableWidget, &QTableWidget::cellChanged, this, &QualityControl::cellChanged);
    connect(ui->tableWidget, &QTableWidget::cellEntered, this, &QualityControl::cellEntered);
}

QualityControl::~QualityControl()
{
    writeQcFile();
    unregisterFatalStopSaver(m_fatalStopSaver);
    delete ui;
}

void QualityControl::connectIlluminantButtons()
{
    m_buttonGroup = std::make_shared<QButtonGroup>();
    m_buttonGroup->addButton(ui->radioButton_illuminant_1, 0);
    m_buttonGroup->addButton(ui->radioButton_illuminant_2, 1);
    m_buttonGroup->addButton(ui->radioButton_illuminant_3, 2);
    connect(m_buttonGroup.get(), &QButtonGroup::idClicked, this, [this](int id) {
        m_model->setCheckedId(id);
        qDebug() << id << m_buttonGroup->checkedId();
    });
}

void QualityControl::createActions()
{
    m_contextMenu = new QMenu(ui->tableWidget);
    m_makeStandardAction = new QAction(this);
    m_metamerismAction = new QAction(this);
    m_trendsAction = new QAction(this);
    m_saveAction = new QAction(this);
    m_deleteAction = new QAction(this);
    m_makeStandardAction->setObjectName(QStringLiteral("action_make_a_standard"));
    m_metamerismAction->setObjectName(QStringLiteral("action_metamerism"));
    m_trendsAction->setObjectName(QStringLiteral("action_trends"));
    m_saveAction->setObjectName(QStringLiteral("action_save"));
    m_deleteAction->setObjectName(QStringLiteral("action_delete"));
    retranslateActions();
    connect(m_makeStandardAction, &QAction::triggered, this,
            &QualityControl::on_toolButton_make_a_standard_clicked);
    connect(m_metamerismAction, &QAction::triggered, this, &QualityControl::on_toolButton_metamerism_clicked);
    connect(m_trendsAction, &QAction::triggered, this, &QualityControl::on_toolButton_trends_clicked);
    connect(m_saveAction, &QAction::triggered, this, &QualityControl::on_toolButton_save_clicked);
    connect(m_deleteAction, &QAction::triggered, this, &QualityControl::on_toolButton_delete_clicked);
}

void QualityControl::retranslateActions()
{
    m_makeStandardAction->setText(tr("Make a Standard"));
    m_metamerismAction->setText(tr("Metamerism"));
    m_trendsAction->setText(tr("Trends"));
    m_saveAction->setText(tr("Save"));
    m_deleteAction->setText(tr("Delete"));
}

// The saved list comes back once the event loop turns, after the main window is shown.
// The reader is not bound to the window; the flag it sets outlives it.
void QualityControl::startListFile()
{
    const std::shared_ptr<bool> listRead = m_listRead;
    QTimer::singleShot(listFileDelay, [listRead] { *listRead = readQcFile(); });
    // A fatal stop (a failed database statement) ends the program without destroying this
    // window.
    m_fatalStopSaver = registerFatalStopSaver([listRead] {
        if (*listRead)
            saveQcFile();
    });
}

void QualityControl::writeQcFile()
{
    if (*m_listRead)
        saveQcFile();
}

void QualityControl::setHeaderLabels(const QStringList &labels)
{
    QTableWidget *table = ui->tableWidget;
    table->setColumnCount(labels.size());
    // Columns that come are filled, and the names measured, at the next rebuild.
    std::fill(m_shownRows.begin(), m_shownRows.end(), ShownRow());
    m_fittedNameWidth = -1;
    table->setHorizontalHeaderLabels(labels);
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    if (labels.size() > NameColumn)
        header->setSectionResizeMode(NameColumn, QHeaderView::Interactive);
    const int widths[] = {50, 80, nameColumnWidth};
    for (int column = 0; column < labels.size(); ++column)
        table->setColumnWidth(column, column < 3 ? widths[column] : 55);
    // New labels, in another language too, keep the names and the labels whole.
    fitHeaderTexts(table);
    if (labels.size() > NameColumn)
        fitColumnToTexts(table, NameColumn, nameColumnWidth);
}

void QualityControl::setResultUnderLabels(const QStringList &names)
{
    ui->radioButton_illuminant_1->setText(names.value(0));
    ui->radioButton_illuminant_2->setText(names.value(1));
    ui->radioButton_illuminant_3->setText(names.value(2));
}

// Row 0 is the standard when there is one; the samples follow in list order.
const kq::SampleEx *QualityControl::entryAt(int row) const
{
    const kq::QualityControlEx &model = *m_model;
    if (model.hasStandarSample()) {
        if (row == 0)
            return &model.standarSamples().first();
        --row;
    }
    if (row < 0 || row >= model.samples().size())
        return nullptr;
    return &model.samples()[row];
}

// The table's own signals stay blocked while it is filled, so that writing the Visible
// cells does not write every flag back; the views that follow the flags hear of the new
// list once. The rows' items and swatches are kept and only what differs from the list is
// written: a list of thousands that grows by one sample changes one row, where making
// every item and swatch anew would cost the whole list at every measurement. The table
// shows what a new one would, and the selection goes as it would with new items.
void QualityControl::updateTable()
{
    QTableWidget *table = ui->tableWidget;
    {
        const QSignalBlocker blocker(table);
        table->selectionModel()->clear();
        const int standards = m_model->standarSamples().size();
        const int rows = standards + m_model->samples().size();
        const int illuminant = m_buttonGroup->checkedId();
        table->setRowCount(rows);
        m_shownRows.resize(rows);
        if (standards == 0)
            showEmptyStandard();
        for (int row = 0; row < rows; ++row)
            fillRow(row, *entryAt(row), row < standards, illuminant);
        // Batches of one product differ only at the end of their names. Measuring every
        // name in the table costs far more than a list change, so the column is fitted
        // again only when the widest name is another.
        qreal widest = 0;
        for (const ShownRow &shown : qAsConst(m_shownRows))
            widest = std::max(widest, shown.nameWidth);
        if (table->columnCount() > NameColumn && widest != m_fittedNameWidth) {
            fitColumnToTexts(table, NameColumn, nameColumnWidth);
            m_fittedNameWidth = widest;
        }
    }
    emit m_model->visibleChanged();
}

void QualityControl::showEmptyStandard()
{
    QPalette palette = ui->widget_standard->palette();
    palette.setBrush(QPalette::Base, QBrush(emptyStandardColor));
    ui->widget_standard->setPalette(palette);
    ui->widget_standard->setToolTip(QString());
}

// What a row shows, so that a row whose entry did not change is passed over.
QualityControl::ShownRow QualityControl::shownRow(const kq::SampleEx &entry, bool isStandard, int illuminant) const
{
    ShownRow shown;
    const tx::sample &record = entry.sample();
    const double *values = resultsUnder(record, illuminant);
    shown.filled = true;
    shown.isStandard = isStandard;
    shown.name = entry.name(0);
    std::copy(values, values + shown.values.size(), shown.values.begin());
    shown.meta = record.meta;
    shown.visible = record.visible;
    shown.color = entry.color(illuminant).rgb();
    return shown;
}

void QualityControl::fillRow(int row, const kq::SampleEx &entry, bool isStandard, int illuminant)
{
    ShownRow shown = shownRow(entry, isStandard, illuminant);
    const bool same = shown == m_shownRows.at(row);
    if (isStandard)
        showStandardColor(entry.color(illuminant));
    if (same)
        return;
    const ShownRow &before = m_shownRows.at(row);
    shown.nameWidth = before.filled && before.name == shown.name
        ? before.nameWidth
        : QFontMetricsF(ui->tableWidget->font()).horizontalAdvance(shown.name);
    m_shownRows[row] = std::move(shown);
    QTableWidget *table = ui->tableWidget;
    const int columns = table->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (column == ColorsColumn) {
            fillSwatch(row, entry.color(illuminant));
            continue;
        }
        const QString text = column == NumberColumn ? QString::number(row + 1) : cellText(entry, column, illuminant);
        QTableWidgetItem *item = table->item(row, column);
        if (!item) {
            item = new QTableWidgetItem(text);
            table->setItem(row, column, item);
        } else if (item->text() != text) {
            item->setText(text);
        }
        if (column == NameColumn)
            item->setToolTip(text);
        if (column == NumberColumn) {
            const QIcon &icon = isStandard ? standardIcon() : sampleIcon();
            if (item->icon().cacheKey() != icon.cacheKey())
                item->setIcon(icon);
        }
        const Qt::ItemFlags flags =
            isStandard || column != VisibleColumn ? itemFlags() & ~Qt::ItemIsEditable : itemFlags();
        if (item->flags() != flags)
            item->setFlags(flags);
    }
}

// The swatch is the cell's own colour: a widget per row would make the window's painting
// grow with the square of the list. It can be neither selected nor edited, so that a
// selection of swatches alone selects no entry.
void QualityControl::fillSwatch(int row, const QColor &color)
{
    QTableWidgetItem *swatch = ui->tableWidget->item(row, ColorsColumn);
    if (!swatch) {
        swatch = new QTableWidgetItem;
        swatch->setFlags(Qt::ItemIsEnabled);
        ui->tableWidget->setItem(row, ColorsColumn, swatch);
    }
    swatch->setBackground(color);
    swatch->setToolTip(color.name());
}

void QualityControl::showStandardColor(const QColor &color)
{
    ui->widget_standard->setPalette(swatchPalette(color));
    ui->widget_standard->setToolTip(color.name());
    ui->widget_standard->setBackgroundRole(QPalette::Base);
    ui->widget_standard->setAutoFillBackground(true);
}

void QualityControl::makeLastRowStandard()
{
    m_model->setStandarSample(ui->tableWidget->rowCount() - 1);
}

void QualityControl::updateLanguage()
{
    setHeaderLabels(sampleTableHeaderLabels());
    ui->retranslateUi(this);
    retranslateActions();
    setResultUnderLabels(illuminantNames());
}

QVector<int> QualityControl::selectedRows() const
{
    QSet<int> rows;
    for (const QTableWidgetItem *item : ui->tableWidget->selectedItems())
        rows.insert(item->row());
    QVector<int> sorted(rows.cbegin(), rows.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void QualityControl::on_toolButton_make_a_standard_clicked()
{
    const QVector<int> rows = selectedRows();
    if (rows.isEmpty()) {
        warningBox(QObject::tr("No items selected!"));
        return;
    }
    m_model->setStandarSample(rows.first());
}

// From the highest row down, so that the rows still to go keep their numbers.
void QualityControl::on_toolButton_delete_clicked()
{
    const QVector<int> rows = selectedRows();
    if (rows.isEmpty()) {
        warningBox(QObject::tr("No items selected!"));
        return;
    }
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        m_model->deleteSample(*row);
}

void QualityControl::on_toolButton_save_clicked()
{
    if (selectedRows().isEmpty()) {
        warningBox(QObject::tr("No items selected!"));
        return;
    }
    openSaveDialog();
}

// The save dialog lists the entries itself; the selection only says there is something
// to save.
void QualityControl::openSaveDialog()
{
    QualityControlSaveDialog dialog;
    dialog.exec();
}

void QualityControl::on_tableWidget_cellClicked(int row, int column)
{
    Q_UNUSED(column);
    m_model->setCurrentRow(row);
    if (!m_model->hasStandarSample() && m_model->samples().isEmpty())
        return;
    const int opacityState = m_model->opacityState();
    if (opacityState == 1 || opacityState == 2)
        takeOpacityStep(row);
    if (m_model->hasStandarSample() && row == 0)
        return;
    showClickedSample(row);
    showMark(row);
}

// The measurement's state is the model's; the radio buttons of the table play no part.
void QualityControl::takeOpacityStep(int row)
{
    const kq::SampleEx *entry = entryAt(row);
    if (!entry || m_model->currentRow() < 0)
        return;
    tx::OpacityMeasurement measurement{m_model->opacityState(), m_model->opacityReference()};
    const tx::OpacityStep step = tx::takeOpacityStep(&measurement, entry->sample(), m_model->illuminants().illuminant1());
    switch (step) {
    case tx::OpacityStep::NoSpectrum:
        warningBox(tr("This entry has no spectrum: click a measured entry."));
        return;
    case tx::OpacityStep::DarkWhite:
        warningBox(tr("The white background measurement must have a Y above 0."));
        return;
    case tx::OpacityStep::Nothing:
        return;
    case tx::OpacityStep::WhiteTaken:
    case tx::OpacityStep::BlackTaken:
        break;
    }
    m_model->setOpacityReference(measurement.reference);
    m_model->setOpacityState(measurement.state);
    emit m_model->opacityProcess(int(step));
    if (step == tx::OpacityStep::BlackTaken)
        emit m_model->opacitySend(measurement.opacity);
}

void QualityControl::showClickedSample(int row)
{
    const QTableWidgetItem *swatch = ui->tableWidget->item(row, ColorsColumn);
    if (!swatch)
        return;
    ui->widget_sample->setBackgroundRole(QPalette::Base);
    ui->widget_sample->setAutoFillBackground(true);
    ui->widget_sample->setPalette(swatchPalette(swatch->background().color()));
    ui->widget_sample->setToolTip(swatch->toolTip());
}

// Judged on the total difference as the table shows it, two decimals, against the
// tolerance read anew at every click; a sample exactly at the tolerance fails.
void QualityControl::showMark(int row)
{
    const QTableWidgetItem *total = ui->tableWidget->item(row, TotalDifferenceColumn);
    if (!m_model->hasStandarSample() || !total) {
        clearMark();
        return;
    }
    const double value = total->text().toDouble();
    const double tolerance = kq::QualityControlEx::matchColorDE();
    const QSize size = ui->widget_result->size();
    setMark(tolerance > value ? matchBrush(size) : noMatchBrush(size));
}

void QualityControl::setMark(const QBrush &brush)
{
    QPalette palette = ui->widget_result->palette();
    palette.setBrush(QPalette::Window, brush);
    ui->widget_result->setPalette(palette);
}

void QualityControl::clearMark()
{
    ui->widget_result->setPalette(QPalette());
}

void QualityControl::on_toolButton_metamerism_clicked()
{
    if (!m_model->hasStandarSample()) {
        warningBox(QObject::tr("Please set a standard!"));
        return;
    }
    const QVector<int> rows = selectedRows();
    if (rows.isEmpty() || rows.first() == 0) {
        warningBox(QObject::tr("No items selected!"));
        return;
    }
    if (!m_metamerismWindow)
        m_metamerismWindow = std::make_shared<Metamerism>();
    m_metamerismWindow->setIlluminantNames();
    m_metamerismWindow->showSample(rows.first());
    m_metamerismWindow->show();
}

void QualityControl::on_toolButton_trends_clicked()
{
    if (!m_model->hasStandarSample()) {
        criticalBox(tr("Please set a standard and a sample"));
        return;
    }
    showTrends();
}

void QualityControl::showTrends()
{
    QDialog dialog;
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    dialog.setWindowIcon(QIcon(QStringLiteral(":/Resource/040-line-graph.png")));
    dialog.setWindowTitle(tr("LabTrendsView"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString titles[] = {QStringLiteral("dL"), QStringLiteral("da"), QStringLiteral("db")};
    for (int component = 0; component < 3; ++component) {
        auto *view = new LabTrends(&dialog);
        view->addTitle(titles[component]);
        view->setSamples(m_model->samples(), m_model->checkedId(), component);
        layout->addWidget(view);
    }
    dialog.exec();
}

void QualityControl::cellEntered(int row, int column)
{
    Q_UNUSED(column);
    m_model->setCurrentRow(row);
}

// Nothing is recomputed, so the cell keeps the text as typed until the next rebuild.
void QualityControl::cellChanged(int row, int column)
{
    if (column != VisibleColumn)
        return;
    const QTableWidgetItem *item = ui->tableWidget->item(row, column);
    if (!item)
        return;
    // The cell keeps the typed text until the next rebuild writes the flag again.
    if (row < m_shownRows.size())
        m_shownRows[row] = ShownRow();
    m_model->setRowVisible(row, item->text().trimmed().toFloat() != 0.0f);
}

void QualityControl::on_tableWidget_customContextMenuRequested(const QPoint &position)
{
    Q_UNUSED(position);
    m_contextMenu->clear();
    m_contextMenu->addAction(m_makeStandardAction);
    m_contextMenu->addAction(m_metamerismAction);
    m_contextMenu->addAction(m_trendsAction);
    m_contextMenu->addAction(m_saveAction);
    m_contextMenu->addAction(m_deleteAction);
    m_contextMenu->exec(QCursor::pos());
}
