// The automatic K/S fit: (a) the 21 band searches of one run on a thread pool of one thread
// and of every thread, for 6 and 21 letdowns; (b) a whole run through the K/S dialog,
// offscreen, from the start to the last band applied, with 300 entries in the
// quality-control list. Every band is disturbed, so every band is searched. Goal: (b) under
// 3 s for 21 letdowns.

#include "AutoFitHander.h"
#include "KsLessageCurve.h"
#include "QualityControlEx.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThreadPool>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int firstBand = 10; // 500 nm
constexpr int bands = 21;

// Tints of a colorant with smooth K and S per unit concentration in a white; the second
// tint's K is tripled at every band so that no band is within the tolerance.
QVector<tx::letdown> disturbedLetdowns(int count)
{
    const double k1 = 0.04, ka2 = 0.65, kb2 = 0.06, kc2 = 1.0, kd2 = 0.4;
    QVector<tx::letdown> letdowns;
    for (int i = 0; i < count; ++i) {
        tx::letdown record;
        record.cc = i + 1 == count ? 1.0 : 0.05 + 0.9 * i / count;
        for (int b = 0; b < tx::bandCount; ++b) {
            const double offset = (400.0 + 10.0 * b - 560.0) / 60.0;
            const double k = 0.3 + 3.0 * std::exp(-offset * offset);
            const double s = 0.2 + 0.1 * b / 31.0;
            record.K[b] = k * record.cc;
            record.S[b] = s * record.cc;
            record.K_2[b] = (1 - record.cc) * 0.01;
            record.S_2[b] = (1 - record.cc) * 1.0;
            const double K = record.K[b] + (record.cc < 1 ? record.K_2[b] : 0.0);
            const double S = record.S[b] + (record.cc < 1 ? record.S_2[b] : 0.0);
            const double a = K / S;
            const double rho = 1 + a - std::sqrt(a * a + 2 * a);
            const double k2 = (ka2 + kb2 * rho) / (kc2 + kd2 * rho);
            record.reflectance[b] = (k1 + rho * (1 - k1 - k2)) / (1 - rho * k2);
            record.flag_use_K[b] = 1;
            record.flag_use_S[b] = 1;
            if (i == 1)
                record.K[b] *= 3;
        }
        letdowns << record;
    }
    return letdowns;
}

double searchSeconds(int letdowns, int threads)
{
    AutoFitCopy copy;
    copy.letdowns = disturbedLetdowns(letdowns);
    const double saunderson[] = {0.04, 0.65, 0.06, 1.0, 0.4};
    std::copy(std::begin(saunderson), std::end(saunderson), copy.saunderson);
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    std::vector<std::unique_ptr<AutoFitHander>> workers;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < bands; ++i) {
        workers.push_back(std::make_unique<AutoFitHander>());
        workers.back()->startFit(copy, 1 + firstBand + i, 5.0, 100000, 3, 3, 500 + 10 * i, &pool);
    }
    pool.waitForDone();
    return timer.nsecsElapsed() / 1e9;
}

double dialogRunSeconds(int letdowns, int listSize)
{
    kq::QualityControlEx &model = *kq::QualityControlEx::instance();
    model.clear();
    model.setLetdowns(disturbedLetdowns(letdowns));
    model.setLetdownIdentities(QVector<kq::ColorantIdentity>(
        letdowns, kq::ColorantIdentity(QStringLiteral("Bench"), QStringLiteral("Blue"), QString(), QString())));
    QVector<kq::SampleEx> entries;
    for (int i = 0; i < listSize; ++i) {
        tx::sample record;
        for (int b = 0; b < tx::bandCount; ++b)
            record.reflectance[b] = 20.0 + (i % 50) + b;
        record.flag_spec = 1;
        record.visible = 1;
        entries << kq::SampleEx(QStringLiteral("Batch %1").arg(i), record, kq::OriginNone);
    }
    model.addSamples(entries);
    KsLessageCurve dialog;
    QSignalSpy ended(&dialog, &KsLessageCurve::autoFitFinished);
    QElapsedTimer timer;
    timer.start();
    dialog.on_pushButton_auto_fit_clicked();
    if (!ended.wait(600000))
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int all = QThread::idealThreadCount();
    for (int letdowns : {6, 21}) {
        std::printf("(a) %2d letdowns, 21 band searches: %.3f s on 1 thread, %.3f s on %d threads\n",
                    letdowns, searchSeconds(letdowns, 1), searchSeconds(letdowns, all), all);
    }
    for (int letdowns : {6, 21})
        std::printf("(b) %2d letdowns, whole run through the dialog, 300 list entries: %.3f s (goal < 3 s for 21)\n",
                    letdowns, dialogRunSeconds(letdowns, 300));
    return 0;
}
