// Formulation by combinations on a generated file of 39 colorants: the time from the click
// on Calculation to the filled table, for 20 colorants taken 6 at a time (38,760
// combinations and log lines; goal under 0.1 s on 16 cores) and for all 39 (3,262,623;
// goal under 5 s), with the peak memory of the process; then the search alone, on every
// core and on one thread.

#include "CLogManager.h"
#include "ColorantFixtures.h"
#include "Combinations.h"
#include "DatabaseFixture.h"
#include "FormulationByCombinations.h"
#include "QualityControlEx.h"
#include "RecipePrediction.h"
#include "RecipeSearch.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

const QString file = QStringLiteral("Generated");

void clickToTable(FormulationByCombinations &window, int selected)
{
    window.findChild<QSpinBox *>(QStringLiteral("spinBox_colorant_number"))->setValue(6);
    auto *list = window.findChild<QListWidget *>(QStringLiteral("listWidget_colorants"));
    list->clearSelection();
    for (int i = 0; i < selected; ++i)
        list->item(i)->setSelected(true);
    auto *button = window.findChild<QToolButton *>(QStringLiteral("toolButton_calculation"));
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    const Clock::time_point start = Clock::now();
    button->click();
    while (!button->isEnabled())
        QCoreApplication::processEvents();
    const double seconds = secondsSince(start);
    std::printf("window, %2d of 39 taken 6: %9lld combinations, click to filled table %8.3f s (first dE %.4f), "
                "peak memory %ld MB\n",
                selected, static_cast<long long>(combinationCount(selected, 6)), seconds,
                table->item(0, 12) ? table->item(0, 12)->text().toDouble() : -1.0, peakMegabytes());
}

void searchAlone(int selected, int threads)
{
    tx::RecipeSearchJob job;
    job.model = kq::QualityControlEx::instance()->snapshot();
    tx::ColorantSet set;
    set.file = file;
    set.k1 = 0.04;
    for (int i = 0; i < selected; ++i)
        set.colorants.append({QStringLiteral("Colorant %1").arg(i), i + 1, colorantFixtures::synthetic(i)});
    job.sets = {set};
    job.recipeSizes = {6};
    job.threads = threads;
    tx::RecipeSearchControl control;
    const Clock::time_point start = Clock::now();
    const tx::RecipeSearchResult result = tx::searchRecipes(job, control);
    const double seconds = secondsSince(start);
    std::printf("search alone, %2d taken 6 on %2d thread(s): %8.3f s, %10.0f combinations/s\n", selected,
                threads > 0 ? threads : QThread::idealThreadCount(), seconds, result.evaluated / seconds);
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QApplication application(argc, argv);
    QTemporaryDir workingFolder;
    QDir::setCurrent(workingFolder.path());
    CLogManager::instance();
    DatabaseFixture database;
    for (int i = 0; i < 39; ++i)
        database.insertColorant(file, i + 1, QStringLiteral("Colorant %1").arg(i), colorantFixtures::synthetic(i));
    const tx::sample standard = colorantFixtures::mixedStandard({0, 5, 9, 14}, {0.6, 0.2, 0.1, 0.1});
    kq::QualityControlEx::instance()->setStandarSample(kq::SampleEx(QStringLiteral("standard"), standard, kq::OriginNone));

    {
        FormulationByCombinations window;
        window.updateColorantFiles();
        window.show();
        clickToTable(window, 20);
        clickToTable(window, 20);
        clickToTable(window, 39);
    }
    searchAlone(20, 0);
    searchAlone(20, 1);
    searchAlone(39, 0);
    searchAlone(39, 1);
    CLogManager::instance().stop();
    return 0;
}
