// The quality-control list as the operator grows it: adding one sample to lists of 50, 300
// and 1000 entries (the model recomputes every entry and the window rebuilds its table),
// and reading a saved list of 1000 entries at start-up. Goals: under 50 ms per added sample
// at 1000 entries, under 1 s for the load, under 300 MB peak.

#include "AppFolder.h"
#include "QcListFile.h"
#include "QualityControl.h"
#include "QualityControlEx.h"
#include "Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

namespace {

kq::SampleEx measuredSample(int index)
{
    tx::sample record;
    const double peak = 450.0 + (index % 25) * 10.0;
    for (int i = 0; i < tx::bandCount; ++i) {
        const double offset = (400.0 + 10.0 * i - peak) / 60.0;
        record.reflectance[i] = 20.0 + 60.0 * std::exp(-offset * offset);
    }
    record.flag_spec = 1;
    record.visible = 1;
    return kq::SampleEx(QStringLiteral("Batch %1").arg(index), record, kq::OriginNone);
}

void fillList(kq::QualityControlEx &model, int samples)
{
    model.standarSamples().clear();
    model.samples().clear();
    model.setStandarSample(measuredSample(1000000));
    QVector<kq::SampleEx> entries;
    for (int i = 0; i < samples; ++i)
        entries << measuredSample(i);
    model.addSamples(entries);
}

double millisecondsPerAddition(kq::QualityControlEx &model, int listSize)
{
    const int additions = 5;
    fillList(model, listSize);
    QElapsedTimer timer;
    timer.start();
    // Whatever the rebuild left for deletion goes when the event loop turns; that is part
    // of the cost of every addition.
    for (int i = 0; i < additions; ++i) {
        model.addSample(measuredSample(listSize + i));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return timer.nsecsElapsed() / 1e6 / additions;
}

double millisecondsToLoad(kq::QualityControlEx &model, int listSize)
{
    fillList(model, listSize);
    saveQcFile();
    model.standarSamples().clear();
    model.samples().clear();
    QElapsedTimer timer;
    timer.start();
    readQcFile();
    return timer.nsecsElapsed() / 1e6;
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    tx::setApplicationFolder(folder.path());
    kq::QualityControlEx &model = *kq::QualityControlEx::instance();
    {
        QualityControl window(nullptr);
        window.setHeaderLabels(sampleTableHeaderLabels());
        window.resize(1000, 600);
        window.show();
        QApplication::processEvents();

        for (int listSize : {50, 300, 1000})
            std::printf("add one sample to %4d entries: %8.2f ms (goal < 50 ms at 1000)\n", listSize,
                        millisecondsPerAddition(model, listSize));
        std::printf("load qc.dat of 1000 entries:    %8.2f ms (goal < 1000 ms)\n",
                    millisecondsToLoad(model, 1000));
        std::printf("peak resident memory:           %8ld MB (goal < 300 MB)\n", peakMegabytes());
        model.standarSamples().clear();
        model.samples().clear();
    }
    tx::setApplicationFolder(QString());
    return 0;
}
