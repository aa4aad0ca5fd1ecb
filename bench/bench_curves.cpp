// One change of the quality-control list as the spectral curve view follows it: the model
// announces the change, the view redraws on the next turn of the event loop and the
// viewport is painted. Goal: under 50 ms with 300 curves.
//
// Cases: a sample added to the list (the standard, drawn last, moves on by one curve), and
// a list whose every entry changed name and spectrum.

#include "AppFolder.h"
#include "QualityControlEx.h"
#include "SpectralCurveView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int rounds = 15;

kq::SampleEx curveEntry(int number, int variant)
{
    tx::sample record;
    for (int i = 0; i < tx::bandCount; ++i) {
        const double offset = (400.0 + 10.0 * i - 450.0 - number % 250 - variant) / 60.0;
        record.reflectance[i] = 10.0 + 70.0 * std::exp(-offset * offset);
    }
    record.flag_spec = 1;
    record.visible = 1;
    return kq::SampleEx(QStringLiteral("Lot %1-%2").arg(number).arg(variant), record, kq::OriginMeasurement);
}

void fillModel(int samples, int variant)
{
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    model->samples().clear();
    for (int i = 0; i < samples; ++i)
        model->samples() << curveEntry(i, variant);
    model->standarSamples() = {curveEntry(samples, variant)};
}

// Counts the paintings of the viewport.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(object, event);
    }
};

PaintCounter paintCounter;

// From the model's signal to the first painting of the viewport that follows it; a change
// that never reaches the screen shows as 2000 ms.
double timedChange()
{
    QElapsedTimer timer;
    timer.start();
    const int paintsBefore = paintCounter.paints;
    emit kq::QualityControlEx::instance()->sampleChanged();
    while (paintCounter.paints == paintsBefore && timer.elapsed() < 2000)
        QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

struct Timing
{
    double median;
    double worst;
};

Timing summary(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

Timing addOneSample(int curves)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        fillModel(curves - 2, 0);
        timedChange();
        kq::QualityControlEx::instance()->samples() << curveEntry(curves, 0);
        times.push_back(timedChange());
    }
    return summary(times);
}

Timing replaceEveryEntry(int curves)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        fillModel(curves - 1, round % 2);
        times.push_back(timedChange());
    }
    return summary(times);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    tx::setApplicationFolder(folder.path());
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    SpectralCurveView view;
    view.resize(1000, 700);
    view.show();
    view.viewport()->installEventFilter(&paintCounter);
    while (!view.windowHandle()->isExposed())
        QCoreApplication::processEvents();

    std::printf("%-34s %8s %10s %10s\n", "case", "curves", "median ms", "worst ms");
    for (int curves : {50, 300}) {
        const Timing added = addOneSample(curves);
        std::printf("%-34s %8d %10.1f %10.1f\n", "one sample added", curves, added.median, added.worst);
        const Timing replaced = replaceEveryEntry(curves);
        std::printf("%-34s %8d %10.1f %10.1f\n", "every entry renamed and changed", curves, replaced.median,
                    replaced.worst);
    }
    kq::QualityControlEx::instance()->samples().clear();
    kq::QualityControlEx::instance()->standarSamples().clear();
    tx::setApplicationFolder(QString());
    return 0;
}
