#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "AppFolder.h"
#include "ApproachSearch.h"
#include "AutomaticColorMatching.h"
#include "Characterization.h"
#include "CorrectionFormula.h"
#include "CIEYxyDiagram.h"
#include "CLogManager.h"
#include "ColorStrengthDialog.h"
#include "ColorSystem.h"
#include "Configure.h"
#include "DataBaseManager.h"
#include "FileDialog.h"
#include "FittingView.h"
#include "FormulationByCombinations.h"
#include "IndexFormulas.h"
#include "Indice.h"
#include "KeyboardDialog.h"
#include "KSCurve2ByWaveLength.h"
#include "KsLessageCurve.h"
#include "LabCrossView.h"
#include "LabCrossView_.h"
#include "MenuLayoutFile.h"
#include "MessageBox.h"
#include "OpacityCalculate.h"
#include "OpenLocalFile.h"
#include "QualityControl.h"
#include "QualityControlEx.h"
#include "Settings.h"
#include "SpectralCurveView.h"
#include "SpectrometerWatcher.h"
#include "Spectrometernew.h"
#include "TestRecipe.h"
#include "TxSql.h"
#include "Warehouse.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QWindow>

#include <algorithm>

namespace {

using kq::model;

void logStep(const char *text)
{
    CLogManager::instance().log(2, "%s", text);
}

struct Language
{
    QString file;
    const char *trace;
};

// Language/type 0 and 1.
const Language languages[] = {
    {QStringLiteral(":/Language/Tintrix_en.qm"), "set language english"},
    {QStringLiteral(":/Language/Tintrix_zh.qm"), "set language chinese"},
};

const QString aboutVersion = QStringLiteral("1.4.8");

// A dock floated from the bottom of a small screen would open below its edge: it moves up
// and shrinks, title bar included, into the screen's free area.
void keepOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QMargins border(window->geometry().left() - frame.left(), window->geometry().top() - frame.top(),
                          frame.right() - window->geometry().right(), frame.bottom() - window->geometry().bottom());
    QRect inside = window->geometry();
    inside.setWidth(std::min(inside.width(), free.width() - border.left() - border.right()));
    inside.setHeight(std::min(inside.height(), free.height() - border.top() - border.bottom()));
    inside.moveLeft(std::clamp(inside.left(), free.left() + border.left(), free.right() - border.right() - inside.width() + 1));
    inside.moveTop(std::clamp(inside.top(), free.top() + border.top(), free.bottom() - border.bottom() - inside.height() + 1));
    if (inside != window->geometry())
        window->setGeometry(inside);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow)
{
    logStep("MainWindow Setup UI ");
    ui->setupUi(this);
    initLanguage();
    showDatabaseHolds();
    initGui();
    // Direct: a measurement that became the standard starts its matching while it is
    // still being handled. The window is the context, so the connection ends with it.
    connect(&model(), &kq::QualityControlEx::autoColorMatching, this, [this] {
        if (AutomaticColorMatching *window = automaticColorMatching())
            window->startMatching();
    }, Qt::DirectConnection);
    setAttribute(Qt::WA_QuitOnClose);
    logStep("MainWindow Read Layout ");
    readLayout();
    logStep("MainWindow End ");
}

// The layout is saved and the components (the quality-control window writes its list) are
// gone before the log stops, so that their last lines still reach it.
MainWindow::~MainWindow()
{
    writeLayout();
    delete ui;
    ui = nullptr;
    deleteComponents();
    CLogManager::instance().stop();
}

// The quality-control window writes its list before the panel waits for a running
// instrument call to end.
void MainWindow::deleteComponents()
{
    watcher.reset();
    delete qualityControl;
    delete spectrometer;
    spectrometer = nullptr;
    delete takeCentralWidget();
    delete characterizationDock;
    characterizationDock = nullptr;
    delete correctionFormulaDock;
    correctionFormulaDock = nullptr;
    delete spectralCurveDock;
    spectralCurveDock = nullptr;
    // Its window stops a run in progress and waits for it.
    delete automaticColorMatchingDock;
    automaticColorMatchingDock = nullptr;
    qualityControl = nullptr;
    formulation = nullptr;
    warehouse = nullptr;
    mainSplitter = nullptr;
    rightSplitter = nullptr;
    mdiArea.reset();
}

void MainWindow::initGui()
{
    logStep("MainWindow Init GUI ");
    createMdiArea();
    mainSplitter = new QSplitter(Qt::Horizontal, centralWidget());
    ui->gridLayout->setContentsMargins(0, 0, 0, 0);
    QScrollArea *centralScroll = createCentralScrollArea();
    auto *leftSplitter = new QSplitter(Qt::Vertical, mainSplitter);
    leftSplitter->setOpaqueResize(false);
    createWarehouse(leftSplitter);
    rightSplitter = new QSplitter(Qt::Vertical, mainSplitter);
    rightSplitter->setOpaqueResize(false);
    auto *panelSplitter = new QSplitter(Qt::Horizontal, leftSplitter);
    panelSplitter->setOpaqueResize(false);
    createSpectrometer(panelSplitter);
    centralScroll->setWidget(mainSplitter);
    ui->gridLayout->addWidget(centralScroll);
    createQualityControl();
    createSpectrometerWatcher();
    createFormulation();
    createCharacterizationDock();
    createCorrectionFormulaDock();
    createAutomaticColorMatchingDock();
    createSpectralCurveDock();
    mainSplitter->show();
    characterizationDock->hide();
    correctionFormulaDock->hide();
    automaticColorMatchingDock->hide();
    tabifyDockWidget(correctionFormulaDock, spectralCurveDock);
    tabifyDockWidget(correctionFormulaDock, characterizationDock);
    // The right docks run the window's full height and the matching dock stays below the
    // central widget: stacked, their least heights would not fit a laptop screen.
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    keepFloatingDocksOnScreen();
    showMaximized();
    logStep("MainWindow Init GUI end ");
}

// Before the windows read the database: a hold found at start is shown as well.
void MainWindow::showDatabaseHolds()
{
    kq::TxSql &database = kq::TxSql::instance();
    connect(&database, &kq::TxSql::databaseHeld, this, &MainWindow::OnShowMsg);
    connect(&database, &kq::TxSql::databaseReleased, this, [this] {
        OnShowMsg(tr("The colour database %1 can be used again.").arg(kq::TxSql::instance().currentPath()));
    });
}

void MainWindow::keepFloatingDocksOnScreen()
{
    for (QDockWidget *dock : {characterizationDock, correctionFormulaDock, automaticColorMatchingDock, spectralCurveDock})
        connect(dock, &QDockWidget::topLevelChanged, dock, [dock](bool floating) {
            if (floating)
                keepOnScreen(dock);
        });
}

// The tree, the quality-control window and the formulation sit in a scroll area: where
// the docks take the room on a small screen they scroll instead of pushing the window's
// least size past the screen's edge.
QScrollArea *MainWindow::createCentralScrollArea()
{
    auto *area = new QScrollArea(centralWidget());
    area->setObjectName(QStringLiteral("centralScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    return area;
}

void MainWindow::createMdiArea()
{
    mdiArea = std::make_shared<QMdiArea>();
    mdiArea->setWindowTitle(windowTitle());
    mdiArea->setBackground(QBrush(QColor(QStringLiteral("#E0E0E0"))));
}

void MainWindow::createWarehouse(QSplitter *leftSplitter)
{
    logStep("MainWindow Init Warehouse ");
    warehouse = new Warehouse(leftSplitter);
    connect(warehouse, &Warehouse::On_MyTree_click, this, &MainWindow::On_Tree_click);
}

void MainWindow::createSpectrometer(QSplitter *panelSplitter)
{
    logStep("MainWindow Init Spectoro ");
    spectrometer = new Spectrometernew(panelSplitter);
    spectrometer->setMaximumHeight(280);
    connect(spectrometer, &Spectrometernew::signalShowMsg, this, &MainWindow::OnShowMsg);
}

// The watcher is never shown; the window deletes it, which also takes the filter away.
void MainWindow::createSpectrometerWatcher()
{
    logStep("MainWindow Init Spectoro Watcher ");
    watcher = std::make_unique<SpectrometerWatcher>();
    QCoreApplication::instance()->installNativeEventFilter(watcher.get());
    connect(watcher.get(), &SpectrometerWatcher::spectrometerStauts, spectrometer,
            &Spectrometernew::updateSpectorometer);
}

void MainWindow::createQualityControl()
{
    logStep("MainWindow Init QualityControl ");
    qualityControl = new QualityControl(rightSplitter);
    qualityControl->setHeaderLabels(sampleTableHeaderLabels());
    qualityControl->setResultUnderLabels(illuminantNames());
}

// The first colorant file of the database is loaded at once.
void MainWindow::createFormulation()
{
    logStep("MainWindow Init Combina ");
    formulation = new FormulationByCombinations(rightSplitter);
    formulation->updateColorantFiles();
}

void MainWindow::createCharacterizationDock()
{
    characterizationDock = new QDockWidget(tr("Characterization"), this);
    // Without a name the saved window state cannot bring the dock back.
    characterizationDock->setObjectName(QStringLiteral("characterizationDock"));
    logStep("MainWindow Init Character ");
    // Its form needs more than the dock's 640 pixels in some fonts: it scrolls rather
    // than cutting its labels.
    auto *scroll = new QScrollArea(characterizationDock);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *window = new Characterization(scroll);
    scroll->setWidget(window);
    characterizationDock->setWidget(scroll);
    // Shown, the dock takes the width of the form, up to its 640 pixels.
    scroll->setMinimumWidth(std::min(window->minimumSizeHint().width(), 640));
    characterizationDock->setTitleBarWidget(new QWidget(characterizationDock));
    addDockWidget(Qt::RightDockWidgetArea, characterizationDock);
    characterizationDock->setMaximumWidth(640);
    window->updateUi();
}

Characterization *MainWindow::characterization() const
{
    return characterizationDock ? characterizationDock->findChild<Characterization *>() : nullptr;
}

void MainWindow::createCorrectionFormulaDock()
{
    logStep("MainWindow Init Correct Formula ");
    correctionFormulaDock = new QDockWidget(tr("Correction formula"), this);
    // Without a name the saved window state cannot bring the dock back.
    correctionFormulaDock->setObjectName(QStringLiteral("correctionFormulaDock"));
    auto *window = new CorrectionFormula(correctionFormulaDock);
    correctionFormulaDock->setWidget(window);
    correctionFormulaDock->setTitleBarWidget(new QWidget(correctionFormulaDock));
    addDockWidget(Qt::RightDockWidgetArea, correctionFormulaDock);
    window->reset();
}

CorrectionFormula *MainWindow::correctionFormula() const
{
    return correctionFormulaDock ? qobject_cast<CorrectionFormula *>(correctionFormulaDock->widget()) : nullptr;
}

void MainWindow::createAutomaticColorMatchingDock()
{
    logStep("MainWindow Init AutoMatch ");
    automaticColorMatchingDock = new QDockWidget(tr("Automatic color matching"), this);
    // Without a name the saved window state cannot bring the dock back.
    automaticColorMatchingDock->setObjectName(QStringLiteral("automaticColorMatchingDock"));
    automaticColorMatchingDock->setWidget(new AutomaticColorMatching(automaticColorMatchingDock));
    addDockWidget(Qt::BottomDockWidgetArea, automaticColorMatchingDock);
}

AutomaticColorMatching *MainWindow::automaticColorMatching() const
{
    return automaticColorMatchingDock ? qobject_cast<AutomaticColorMatching *>(automaticColorMatchingDock->widget())
                                      : nullptr;
}

void MainWindow::createSpectralCurveDock()
{
    logStep("MainWindow Init Curve ");
    spectralCurveDock = new QDockWidget(tr("SpectralCurveView"), this);
    // Without a name the saved window state cannot bring the dock back.
    spectralCurveDock->setObjectName(QStringLiteral("spectralCurveDock"));
    auto *view = new SpectralCurveView(spectralCurveDock);
    QVector<kq::SampleEx> entries = model().samples();
    if (model().hasStandarSample())
        entries << model().standarSamples().first();
    view->drawCurves(entries);
    spectralCurveDock->setWidget(view);
    addDockWidget(Qt::RightDockWidgetArea, spectralCurveDock);
    placeSpectralCurveDock();
}

void MainWindow::placeSpectralCurveDock()
{
    spectralCurveDock->setAutoFillBackground(true);
    spectralCurveDock->setPalette(QPalette(QColor(QStringLiteral("#EAE7E3"))));
    spectralCurveDock->setFeatures(QDockWidget::DockWidgetFloatable);
    // Floated once over nearly the whole desktop, so that floating it later opens it large.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    spectralCurveDock->setFloating(true);
    spectralCurveDock->setGeometry(10, 80, desktop.width() - 20, desktop.height() - 160);
    spectralCurveDock->setFloating(false);
    spectralCurveDock->setMinimumWidth(200);
}

void MainWindow::readLayout()
{
    MenuLayout layout;
    if (!loadMenuLayout(&layout) || !restoreState(layout.windowState, 0))
        applyFirstStartSizes();
    // The splitters get their saved sizes at the width the restored docks leave them;
    // applied to a splitter not yet laid out they would be scaled.
    this->layout()->activate();
    centralWidget()->layout()->activate();
    if (!layout.mainSizes.isEmpty())
        mainSplitter->setSizes(layout.mainSizes);
    if (!layout.rightSizes.isEmpty())
        rightSplitter->setSizes(layout.rightSizes);
}

// Without a saved layout the window opens maximized with the quality-control table showing
// its columns up to the total colour difference beside the curves, which take the rest of
// the screen but never less than a quarter of it; the tree, which shows four modules at
// first, gets an eighth. The dock keeps its width when the window grows to the screen, and
// the splitter gives the growth to the table.
void MainWindow::applyFirstStartSizes()
{
    const QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen->availableGeometry().width();
    const int treeWidth = std::min(warehouse->sizeHint().width(), screenWidth / 8);
    const int qualityControlWidth = qualityControlWidthToDifference();
    const int separators = mainSplitter->handleWidth() + style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
    const int dockWidth = std::max(screenWidth / 4, screenWidth - treeWidth - qualityControlWidth - separators);
    mainSplitter->setSizes({treeWidth, qualityControlWidth});
    resizeDocks({spectralCurveDock}, {dockWidth}, Qt::Horizontal);
}

// The width of the quality-control window whose table shows every column before the last
// two (MI and Visible), with room for the scroll bar a long list brings.
int MainWindow::qualityControlWidthToDifference() const
{
    const auto *table = qualityControl->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    if (!table)
        return qualityControl->sizeHint().width();
    int columns = 0;
    for (int column = 0; column < table->columnCount() - 2; ++column)
        columns += table->columnWidth(column);
    const int verticalHeader = table->verticalHeader()->isHidden() ? 0 : table->verticalHeader()->sizeHint().width();
    const int frame = 2 * table->frameWidth() + verticalHeader + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int besideTable = qualityControl->sizeHint().width() - table->sizeHint().width();
    return columns + frame + besideTable;
}

void MainWindow::writeLayout() const
{
    MenuLayout layout;
    layout.windowState = saveState(0);
    layout.mainSizes = mainSplitter ? mainSplitter->sizes() : QList<int>();
    layout.rightSizes = rightSplitter ? rightSplitter->sizes() : QList<int>();
    saveMenuLayout(layout);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    closeParentlessWindows();
    event->accept();
}

// Windows without a parent (the chart area, the metamerism window, the opacity windows)
// would otherwise keep the program running after the main window closed.
void MainWindow::closeParentlessWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible())
            window->close();
    }
}

void MainWindow::showInMdiArea(QWidget *widget)
{
    if (!widget)
        return;
    auto *subWindow = new QMdiSubWindow(nullptr, Qt::WindowFlags());
    subWindow->setWidget(widget);
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    mdiArea->addSubWindow(subWindow, Qt::SubWindow);
    if (!mdiArea->isVisible())
        mdiArea->show();
    const int left = std::max(0, (mdiArea->width() - subWindow->width()) / 2);
    const int top = std::max(0, (mdiArea->height() - subWindow->height()) / 2);
    subWindow->move(left, top);
    subWindow->show();
}

QString MainWindow::tableName(const QString &module)
{
    if (module == tr("spectrum"))
        return QStringLiteral("SPECTRES");
    if (module == tr("standard"))
        return QStringLiteral("STANDARD");
    if (module == tr("formula"))
        return QStringLiteral("FORMULES");
    if (module == tr("colorant"))
        return QStringLiteral("MATIERES");
    return QString();
}

void MainWindow::OnShowMsg(QString message)
{
    QStatusBar *bar = findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss] "));
    bar->showMessage(stamp + message, 0);
}

// Wiring

void MainWindow::On_Tree_click(int code, QStringList path)
{
    if (code == 0 && path.size() > 1)
        formulation->setColorantFile(path[1]);
    else if (code == 1 && path.size() > 1)
        characterization()->setSpectralFile(path[1]);
    else if (code == 2 && path.size() > 2)
        characterization()->setColorant(path[1], path[2]);
    // A standard record: the tree has already added it as the last sample.
    else if (code == 3)
        qualityControl->makeLastRowStandard();
}

void MainWindow::refreshAfterSettings()
{
    qualityControl->setHeaderLabels(sampleTableHeaderLabels());
    qualityControl->setResultUnderLabels(illuminantNames());
    model().updateIlluminant();
    const QString databaseBefore = kq::TxSql::instance().currentPath();
    kq::TxSql::instance().open();
    formulation->updateColorantFiles();
    // The working set belongs to a colorant of this database: only another file ends it, never
    // a file that another program holds now.
    if (kq::TxSql::instance().currentPath() == databaseBefore)
        characterization()->refreshLists();
    else
        characterization()->updateUi();
}

// Language

void MainWindow::initLanguage()
{
    connect(ui->action_chinese, &QAction::triggered, ui->action_chinese, [this] { switchLanguage(1); },
            Qt::DirectConnection);
    connect(ui->action_english, &QAction::triggered, ui->action_english, [this] { switchLanguage(0); },
            Qt::DirectConnection);
    // Any other value installs nothing: the texts show as written.
    const int type = languageType();
    if (type == 0 || type == 1) {
        translator.load(languages[type].file);
        QApplication::installTranslator(&translator);
    }
}

void MainWindow::switchLanguage(int type)
{
    translator.load(languages[type].file);
    // Installing posts the language change to every window; it arrives once this returns.
    QApplication::installTranslator(&translator);
    qDebug() << languages[type].trace;
    setLanguageType(type);
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && ui) {
        ui->retranslateUi(this);
        retranslateDocks();
        if (qualityControl)
            qualityControl->updateLanguage();
        if (spectrometer)
            spectrometer->updateLanguage();
        if (formulation)
            formulation->updateLanguage();
        if (CorrectionFormula *window = correctionFormula())
            window->updateLanguage();
        if (Characterization *window = characterization())
            window->updateLanguage();
        if (AutomaticColorMatching *window = automaticColorMatching())
            window->updateLanguage();
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::retranslateDocks()
{
    if (spectralCurveDock)
        spectralCurveDock->setWindowTitle(tr("SpectralCurveView"));
    if (correctionFormulaDock)
        correctionFormulaDock->setWindowTitle(tr("Correction formula"));
    if (characterizationDock)
        characterizationDock->setWindowTitle(tr("Characterization"));
    if (automaticColorMatchingDock)
        automaticColorMatchingDock->setWindowTitle(tr("Automatic color matching"));
}

// Actions

void MainWindow::on_action_keyboard_triggered()
{
    tx::gui::KeyboardDialog dialog;
    connect(&dialog, &tx::gui::KeyboardDialog::keyboardDataChanged, &dialog,
            [](kq::KeyboardEx entry) { model().addSample(entry); }, Qt::DirectConnection);
    dialog.exec();
}

void MainWindow::on_action_configure_triggered()
{
    tx::gui::Configure dialog;
    connect(&dialog, &tx::gui::Configure::cfgChange, &dialog, [this] { refreshAfterSettings(); },
            Qt::DirectConnection);
    dialog.exec();
}

void MainWindow::on_action_qualityControl_triggered()
{
}

void MainWindow::on_action_spectrometer_triggered()
{
}

void MainWindow::on_action_formulation_by_combinations_triggered()
{
}

// Raised as well, so that shown it is the visible tab of its group.
void MainWindow::on_action_characterization_triggered()
{
    if (characterizationDock->isVisible()) {
        characterizationDock->hide();
        return;
    }
    characterizationDock->show();
    characterizationDock->raise();
}

void MainWindow::on_action_file_triggered()
{
    auto *dialog = new FileDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// A hidden dock stays hidden.
void MainWindow::on_action_spectralCurve_triggered()
{
    spectralCurveDock->setFloating(true);
}

void MainWindow::on_action_changeLog_triggered()
{
    openLocalFile(tx::applicationFolder() + QStringLiteral("/ReadMe.html"));
}

void MainWindow::on_action_about_triggered()
{
    QMessageBox box;
    box.setWindowTitle(tr("About"));
    box.setIconPixmap(QPixmap(QStringLiteral(":/Resource/032-logo.png"))
                          .scaled(128, 128, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<h1>Tintrix</h1>") + tr("<h4>Built on %1 %2</h4>").arg(__DATE__, __TIME__)
                + tr("<h4>Version %1</h4>").arg(aboutVersion) + tr("<h2>System Requirements</h2>")
                + tr("<h4>Windows 7 or later</h4>") + tr("<h4>4GB(or more)RAM</h4>")
                + tr("<h4>At least 100MB free hard disk space(for installation)</h4>")
                + tr("<h4>Available USB port(for USB logger interface cable)</h4>"));
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(tr("OK"));
    execMessageBox(box);
}

void MainWindow::on_action_color_strength_triggered()
{
    ColorStrengthDialog dialog;
    if (!hasStandardAndSample()) {
        aboutBox(tr("Critical"), tr("Please set a standard and a sample"));
        return;
    }
    dialog.setStandard(model().standarSamples().first());
    dialog.setSamples(model().samples());
    dialog.exec();
}

void MainWindow::on_action_help_document_triggered()
{
    const QString manual = languageType() == 0 ? QStringLiteral("Tintrix User Manual.doc")
                                               : QStringLiteral("Tintrix 用户手册.pdf");
    const QString path = tx::applicationFolder() + QLatin1Char('/') + manual;
    // Without a program registered for the manual's type the system opens nothing and says
    // nothing; the operator can still open the file by hand.
    if (!openLocalFile(path))
        warningBox(tr("The user manual could not be opened. You can open it by hand: %1")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toHtmlEscaped()));
}

void MainWindow::on_action_automatic_manual_formula_triggered()
{
}

// Raised as well, so that shown it is the visible tab of its group.
void MainWindow::on_action_correction_formula_triggered()
{
    if (correctionFormulaDock->isVisible()) {
        correctionFormulaDock->hide();
        return;
    }
    correctionFormulaDock->show();
    correctionFormulaDock->raise();
}

void MainWindow::on_action_labCross_triggered()
{
    if (!hasStandardAndSample()) {
        aboutBox(tr("Critical"), tr("Please set a standard and a sample"));
        return;
    }
    QDialog dialog;
    dialog.setWindowIcon(QIcon(QStringLiteral(":/Resource/038-labcross.png")));
    dialog.setWindowTitle(tr("LabCrossView"));
    auto *layout = new QHBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *crossView = new LabCrossView(&dialog);
    auto *lightnessView = new LabCrossView_(&dialog);
    layout->addWidget(crossView);
    layout->addWidget(lightnessView);
    crossView->setSamples(model().samples(), model().checkedId());
    lightnessView->setSamples(model().samples(), model().checkedId());
    dialog.setFixedSize(514, 404);
    dialog.exec();
}

void MainWindow::on_action_approach_search_triggered()
{
    openApproachSearch();
}

void MainWindow::on_actionBy_Concentration_triggered()
{
    showInMdiArea(new KsLessageCurve(nullptr));
}

void MainWindow::on_actionBy_WaveLength_triggered()
{
    showInMdiArea(new KSCurve2ByWaveLength(nullptr));
}

void MainWindow::on_action_automatic_color_matching_triggered()
{
    automaticColorMatchingDock->setVisible(!automaticColorMatchingDock->isVisible());
}

void MainWindow::on_action_fitting_ks_triggered()
{
    runFittingDialog(characterization());
}

void MainWindow::on_actionModify_DataBases_triggered()
{
    DataBaseManager manager;
    manager.exec();
}

// The colour system is read anew, so a change in the settings counts at once.
void MainWindow::on_actionCIE_Yxy_Diagram_triggered()
{
    if (kq::QualityControlEx::cieSystem() != CieYxy) {
        warningBox(tr("You should be in Yxy system!"));
        return;
    }
    showInMdiArea(new CIEYxyDiagram(nullptr));
}

void MainWindow::on_actionOpacity_Calculate_triggered()
{
    OpacityCalculate::start();
}

void MainWindow::on_action_spectrometers_triggered()
{
}

void MainWindow::on_actionTest_Recipe_triggered()
{
    openTestRecipe();
}

bool MainWindow::hasStandardAndSample() const
{
    return model().hasStandarSample() && !model().samples().isEmpty();
}

void MainWindow::aboutBox(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, this);
    const QIcon icon = box.windowIcon();
    box.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
    execMessageBox(box);
}

void MainWindow::warningBox(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, tr("Warning"), text, QMessageBox::Ok, this);
    execMessageBox(box);
}

// Colour indices

void MainWindow::on_action_calculate_W1_and_Y1_triggered()
{
    double w1Berger = 0.0;
    double w1Stensby = 0.0;
    double y1 = 0.0;
    model().calculateW1AndY1(&w1Berger, &w1Stensby, &y1);
    aboutBox(tr("indexes"), QStringLiteral("W1 Berger = %1 \r\nW1 Stensby = %2 \r\nY1 = %3")
                                .arg(w1Berger, 0, 'g')
                                .arg(w1Stensby, 0, 'g')
                                .arg(y1, 0, 'g'));
}

void MainWindow::on_actionR457_triggered()
{
    showIndex(QStringLiteral("R457"), IndexR457);
}

void MainWindow::on_actionYI_D1925_triggered()
{
    showIndex(QStringLiteral("YID1925"), IndexYID1925);
}

void MainWindow::on_actionWIE_313_triggered()
{
    showIndex(QStringLiteral("WIE313"), IndexWIE313);
}

void MainWindow::on_actionYI313_triggered()
{
    showIndex(QStringLiteral("YI313"), IndexYI313);
}

void MainWindow::on_actionWI_CIE_triggered()
{
    showIndex(QStringLiteral("WICIE"), IndexWICIE);
}

void MainWindow::showIndex(const QString &name, int kind)
{
    double value = 0.0;
    if (!computeIndex(kind, &value))
        return;
    Indice dialog(nullptr);
    dialog.setIndice(name, value);
    dialog.exec();
}

const kq::SampleEx *MainWindow::recordAtRow(int row)
{
    const kq::QualityControlEx &current = model();
    const bool hasStandard = current.hasStandarSample();
    if (hasStandard && row == 0)
        return &current.standarSamples().first();
    const int sample = hasStandard ? row - 1 : row;
    if (sample < current.samples().size())
        return &current.samples()[sample];
    warningBox(tr("Please choose the sample!!"));
    return nullptr;
}

bool MainWindow::computeIndex(int kind, double *value)
{
    const kq::QualityControlEx &current = model();
    const int row = std::max(0, current.currentRow());
    // With a standard the indices are the standard's, except R457, which follows the row.
    const kq::SampleEx *chosen = current.hasStandarSample() ? &current.standarSamples().first() : recordAtRow(row);
    const kq::SampleEx *atRow = chosen && kind == IndexR457 ? recordAtRow(row) : chosen;
    if (!atRow)
        return false;
    tx::IndexInput input;
    input.record = &chosen->sample();
    input.rowRecord = &atRow->sample();
    input.system = kq::QualityControlEx::cieSystem();
    input.observer = observerIndexSetting();
    input.shownIlluminant = current.checkedId();
    input.w1 = current.illuminants().illuminant1();
    input.w2 = current.illuminants().illuminant2();
    input.w3 = current.illuminants().illuminant3();
    switch (tx::computeIndexValue(value, kind, input)) {
    case tx::IndexRefusal::NeedsXyzTwoDegree:
        warningBox(tr("You should be in XYZ system - 2 observer"));
        return false;
    case tx::IndexRefusal::NeedsYxy:
        warningBox(tr("Please choose Yxy system!"));
        return false;
    case tx::IndexRefusal::None:
        break;
    }
    return true;
}
