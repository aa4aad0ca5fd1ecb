// Formulation by combinations on a generated file of 39 colorants: the time from the click
// on Calculation to the filled table, for 20 colorants taken 6 at a time (38,760
// combinations and log lines; goal under 0.1 s on 16 cores) and for all 39 (3,262,623;
// goal under 1 s with the log complete), with the peak memory of the process; then the
// time until the log file holds the last combination's line and the run's last line, and
// the search alone, on every core and on one thread. Run: bench_formulation [repeats of
// the 39-colorant click] (default 1).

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
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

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

QString logFile()
{
    const QDir folder(QDir::current().filePath(QStringLiteral("log")));
    const QStringList files = folder.entryList(QDir::Files);
    return files.isEmpty() ? QString() : folder.filePath(files.last());
}

qint64 logSize()
{
    return QFileInfo(logFile()).size();
}

// The log file's last bytes after offset, read afresh.
QByteArray logTail(qint64 offset)
{
    QFile file(logFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(std::max<qint64>(offset, file.size() - 256));
    return file.readAll();
}

// Seconds from start until the log file, past offset, ends with a line holding text.
double logReaches(const QByteArray &text, qint64 offset, Clock::time_point start)
{
    while (!logTail(offset).contains(text))
        QThread::usleep(200);
    return secondsSince(start);
}

void clickToTable(FormulationByCombinations &window, int selected)
{
    window.findChild<QSpinBox *>(QStringLiteral("spinBox_colorant_number"))->setValue(6);
    auto *list = window.findChild<QListWidget *>(QStringLiteral("listWidget_colorants"));
    list->clearSelection();
    for (int i = 0; i < selected; ++i)
        list->item(i)->setSelected(true);
    auto *button = window.findChild<QToolButton *>(QStringLiteral("toolButton_calculation"));
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    const qint64 logged = logSize();
    const Clock::time_point start = Clock::now();
    button->click();
    while (!button->isEnabled())
        QCoreApplication::processEvents();
    const double seconds = secondsSince(start);
    const long long count = combinationCount(selected, 6);
    char lastLine[128];
    std::snprintf(lastLine, sizeof lastLine, "Comb%02lld: %d,%d,%d,%d,%d,%d,", count, selected - 6, selected - 5,
                  selected - 4, selected - 3, selected - 2, selected - 1);
    const double combinationsLogged = logReaches(QByteArray(lastLine) + '\n', logged, start);
    const double runLogged = logReaches(QByteArrayLiteral("Comb cal end"), logged, start);
    std::printf("window, %2d of 39 taken 6: %9lld combinations, click to filled table %8.3f s, to the last "
                "combination's log line %8.3f s, to the run's last log line %8.3f s (first dE %.4f), "
                "peak memory %ld MB\n",
                selected, count, seconds, combinationsLogged, runLogged,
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
        const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
        for (int i = 0; i < repeats; ++i)
            clickToTable(window, 39);
    }
    searchAlone(20, 0);
    searchAlone(20, 1);
    searchAlone(39, 0);
    searchAlone(39, 1);
    CLogManager::instance().stop();
    return 0;
}
