#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>

#include <QRgb>

#include <array>
#include <memory>

class QAction;
class QBrush;
class QButtonGroup;
class QColor;
class QMenu;
class Metamerism;

namespace kq {
class QualityControlEx;
class SampleEx;
} // namespace kq

namespace Ui {
class QualityControl;
}

// The quality-control list of the working model as a table: the standard in row 0 when
// there is one, then the samples, with their values under the chosen illuminant, and the
// pass or fail mark of the clicked sample. The window holds no colour data: it sends every
// change to the model and rebuilds the table when the model announces one. It also keeps
// the list in qc.dat between runs and takes the clicks of an opacity measurement.
class QualityControl : public QWidget
{
    Q_OBJECT

public:
    explicit QualityControl(QWidget *parent = nullptr);
    ~QualityControl() override;

    void updateTable();
    // Called after the database tree added a standard record as the last sample.
    void makeLastRowStandard();
    void updateLanguage();
    // The distinct rows of the selected items, ascending.
    QVector<int> selectedRows() const;
    // Saves the list, once the saved one has been read back.
    void writeQcFile();
    // Whether the saved list has been read back (or there was none).
    bool hasReadList() const { return *m_listRead; }

public slots:
    void setHeaderLabels(const QStringList &labels);
    void setResultUnderLabels(const QStringList &names);
    void on_toolButton_make_a_standard_clicked();
    void on_toolButton_delete_clicked();
    void on_toolButton_save_clicked();
    void on_tableWidget_cellClicked(int row, int column);
    void on_toolButton_metamerism_clicked();
    void on_toolButton_trends_clicked();
    void cellEntered(int row, int column);
    void cellChanged(int row, int column);
    void on_tableWidget_customContextMenuRequested(const QPoint &position);

private:
    void connectIlluminantButtons();
    void createActions();
    void retranslateActions();
    void startListFile();

    const kq::SampleEx *entryAt(int row) const;
    struct ShownRow
    {
        bool filled = false;
        bool isStandard = false;
        QString name;
        qreal nameWidth = 0;
        std::array<double, 7> values{};
        double meta = 0;
        int visible = 0;
        QRgb color = 0;

        bool operator==(const ShownRow &other) const
        {
            return filled && other.filled && isStandard == other.isStandard && name == other.name
                && values == other.values && meta == other.meta && visible == other.visible
                && color == other.color;
        }
    };
    ShownRow shownRow(const kq::SampleEx &entry, bool isStandard, int illuminant) const;
    void showEmptyStandard();
    void fillRow(int row, const kq::SampleEx &entry, bool isStandard, int illuminant);
    void fillSwatch(int row, const QColor &color);
    void showStandardColor(const QColor &color);

    void takeOpacityStep(int row);
    void showClickedSample(int row);
    void showMark(int row);
    void setMark(const QBrush &brush);
    void clearMark();

    void openSaveDialog();
    void showTrends();

    Ui::QualityControl *ui;
    std::shared_ptr<QButtonGroup> m_buttonGroup;
    kq::QualityControlEx *m_model = nullptr;
    std::shared_ptr<Metamerism> m_metamerismWindow;
    QMenu *m_contextMenu = nullptr;
    QAction *m_makeStandardAction = nullptr;
    QAction *m_metamerismAction = nullptr;
    QAction *m_trendsAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_deleteAction = nullptr;
    // Set once the saved list was read (or found missing): before that the model holds
    // none of it, and writing would replace it with an empty list.
    std::shared_ptr<bool> m_listRead;
    // What each table row shows now.
    QVector<ShownRow> m_shownRows;
    // The widest name when the name column was last fitted to the names.
    qreal m_fittedNameWidth = -1;
    int m_fatalStopSaver = 0;
};
