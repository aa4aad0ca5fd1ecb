#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>

class AutomaticColorMatching;
class Characterization;
class CorrectionFormula;
class FormulationByCombinations;
class QDockWidget;
class QMdiArea;
class QMessageBox;
class QScrollArea;
class QSplitter;
class QualityControl;
class Spectrometernew;
class SpectrometerWatcher;
class Warehouse;

namespace kq {
class SampleEx;
}

namespace Ui {
class MainWindow;
}

// The program's one top-level window: the database tree on the left, the quality-control
// window on the right, the spectral curves in a dock, the chart dialogs in an area of their
// own, and the actions that open every other window. It keeps its layout in MenuLayout.ini
// and chooses, switches and re-applies the language of the whole program.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Shows the widget centred in a sub-window of the chart area, which deletes itself
    // when closed.
    void showInMdiArea(QWidget *widget);

    // The table of a module name in the current language; empty for any other name.
    QString tableName(const QString &module);

    // The index dialog of one index of the standard or the clicked sample.
    void showIndex(const QString &name, int kind);
    // False after a warning, when no dialog is to be shown.
    bool computeIndex(int kind, double *value);

    enum IndexKind { IndexR457 = 0, IndexWIE313 = 1, IndexWICIE = 2, IndexYI313 = 3, IndexYID1925 = 4 };

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_action_keyboard_triggered();
    void on_action_configure_triggered();
    void on_action_qualityControl_triggered();
    void on_action_spectrometer_triggered();
    void on_action_formulation_by_combinations_triggered();
    void on_action_characterization_triggered();
    void on_action_file_triggered();
    void on_action_spectralCurve_triggered();
    void on_action_calculate_W1_and_Y1_triggered();
    void on_action_changeLog_triggered();
    void on_action_about_triggered();
    void on_action_color_strength_triggered();
    void on_action_help_document_triggered();
    void on_action_automatic_manual_formula_triggered();
    void on_action_correction_formula_triggered();
    void on_action_labCross_triggered();
    void on_action_approach_search_triggered();
    void on_actionBy_Concentration_triggered();
    void on_actionBy_WaveLength_triggered();
    void on_action_automatic_color_matching_triggered();
    void on_action_fitting_ks_triggered();
    void on_actionModify_DataBases_triggered();
    void on_actionCIE_Yxy_Diagram_triggered();
    void on_actionOpacity_Calculate_triggered();
    void on_actionR457_triggered();
    void on_actionYI_D1925_triggered();
    void on_actionWIE_313_triggered();
    void on_actionYI313_triggered();
    void on_actionWI_CIE_triggered();
    void on_action_spectrometers_triggered();
    void on_actionTest_Recipe_triggered();

public slots:
    void On_Tree_click(int code, QStringList path);
    void OnShowMsg(QString message);

private:
    void initLanguage();
    void switchLanguage(int type);
    void initGui();
    void showDatabaseHolds();
    QScrollArea *createCentralScrollArea();
    void keepFloatingDocksOnScreen();
    void createMdiArea();
    void createWarehouse(QSplitter *leftSplitter);
    void createSpectrometer(QSplitter *panelSplitter);
    void createSpectrometerWatcher();
    void createQualityControl();
    void createFormulation();
    void createCharacterizationDock();
    Characterization *characterization() const;
    void createCorrectionFormulaDock();
    CorrectionFormula *correctionFormula() const;
    void createAutomaticColorMatchingDock();
    AutomaticColorMatching *automaticColorMatching() const;
    void createSpectralCurveDock();
    void placeSpectralCurveDock();
    void readLayout();
    void applyFirstStartSizes();
    int qualityControlWidthToDifference() const;
    void writeLayout() const;
    void deleteComponents();
    void closeParentlessWindows();
    void refreshAfterSettings();
    void retranslateDocks();

    bool hasStandardAndSample() const;
    // A box of the about kind: the window's icon and one OK button.
    void aboutBox(const QString &title, const QString &text);
    void warningBox(const QString &text);
    // The record of that table row; null, after the warning, past the end of the list.
    const kq::SampleEx *recordAtRow(int row);

    Ui::MainWindow *ui;
    std::shared_ptr<QMdiArea> mdiArea;
    QTranslator translator;
    QDockWidget *characterizationDock = nullptr;
    QDockWidget *correctionFormulaDock = nullptr;
    QDockWidget *spectralCurveDock = nullptr;
    QDockWidget *automaticColorMatchingDock = nullptr;
    QualityControl *qualityControl = nullptr;
    Spectrometernew *spectrometer = nullptr;
    std::unique_ptr<SpectrometerWatcher> watcher;
    FormulationByCombinations *formulation = nullptr;
    Warehouse *warehouse = nullptr;
    QSplitter *mainSplitter = nullptr;
    QSplitter *rightSplitter = nullptr;
};
