#pragma once

#include "ColorantFixtures.h"
#include "DatabaseFixture.h"
#include "FormulationByCombinations.h"
#include "QualityControlEx.h"
#include "RecipePrediction.h"
#include "RecipeSearch.h"
#include "Settings.h"
#include "WidgetParts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <memory>

// Colorant files on a real database, the standard, and the steps of a calculation, for the
// tests of the formulation window.
namespace formulationFixture {

// Quotes, commas and Chinese letters reach the statements as bound values.
inline QString colorantName(int index)
{
    static const QStringList names = {"Titan White", "Carbon Black", "Lemon", "Scarlet, \"deep\"", "Ultramarine",
                                      "Phthalo 绿", "Oxide's Red", "Violet"};
    return index < names.size() ? names[index] : QStringLiteral("Colorant %1").arg(index);
}

// Numbers that differ from the list positions, so that a mix-up shows.
inline int colorantNumero(int index)
{
    return 11 + 2 * index;
}

// count synthetic colorants from firstColorant on, in list order, K1 the file's own.
inline bool addColorantFile(const DatabaseFixture &database, const QString &file, int count, int firstColorant = 0,
                            double k1 = 0.04)
{
    for (int i = 0; i < count; ++i) {
        if (!database.insertColorant(file, colorantNumero(i), colorantName(firstColorant + i),
                                     colorantFixtures::synthetic(firstColorant + i), k1)) {
            return false;
        }
    }
    return true;
}

// The reflectance in percent of the synthetic colorants at those indices mixed at the
// fractions, predicted with K1 and the constants 0.65, 0.06, 1.0 and 0.4.
inline QVector<double> mixedSpectrum(const QVector<int> &colorants, const QVector<double> &fractions, double k1)
{
    const tx::sample standard = colorantFixtures::mixedStandard(colorants, fractions, k1);
    return QVector<double>(std::begin(standard.reflectance), std::end(standard.reflectance));
}

// The standard: the synthetic colorants at those indices mixed at the fractions, as the
// window's optimiser predicts a mixture with its own Saunderson coefficients.
inline void setMixedStandard(const QVector<int> &colorants, const QVector<double> &fractions, double k1 = 0.04)
{
    const tx::sample standard = colorantFixtures::mixedStandard(colorants, fractions, k1);
    kq::QualityControlEx::instance()->setStandarSample(kq::SampleEx(QStringLiteral("standard"), standard, kq::OriginNone));
}

inline void writeSetting(const QString &key, const QVariant &value)
{
    QSettings(configFilePath(), QSettings::IniFormat).setValue(key, value);
}

inline QStringList headerLabels(const QTableWidget *table)
{
    QStringList labels;
    for (int column = 0; column < table->columnCount(); ++column)
        labels << table->horizontalHeaderItem(column)->text();
    return labels;
}

inline void selectColorants(const FormulationByCombinations &window, const QVector<int> &rows)
{
    auto *list = part<QListWidget>(window, "listWidget_colorants");
    for (int row : rows)
        list->item(row)->setSelected(true);
}

inline void selectFirstColorants(const FormulationByCombinations &window, int count)
{
    QVector<int> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    selectColorants(window, rows);
}

inline QToolButton *calculationButton(const FormulationByCombinations &window)
{
    return part<QToolButton>(window, "toolButton_calculation");
}

// Clicks Calculation and waits for the run to end.
inline void calculate(FormulationByCombinations &window)
{
    QToolButton *button = calculationButton(window);
    button->click();
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 60000);
}

// The context menu's action of that text.
inline QAction *contextAction(const FormulationByCombinations &window, const QString &text)
{
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    qWarning("no action %s", qPrintable(text));
    return nullptr;
}

inline void selectTableRows(const FormulationByCombinations &window, const QVector<int> &rows)
{
    auto *table = part<QTableWidget>(window, "tableWidget");
    table->clearSelection();
    for (int row : rows)
        table->setRangeSelected(QTableWidgetSelectionRange(row, 0, row, 1), true);
}

// The log lines of the last calculation, from "begin Comb cal..." on, without their time
// stamp and level; the log lives under the working directory the test chose.
inline QStringList lastRunLog()
{
    const QString folder = QDir::current().filePath(QStringLiteral("log"));
    QStringList lines;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            lines << QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    const int begin = lines.lastIndexOf(QRegularExpression(QStringLiteral(".*tip,begin Comb cal\\.\\.\\.")));
    if (begin < 0)
        return {};
    QStringList run;
    for (int i = begin; i < lines.size(); ++i)
        run << lines[i].mid(QStringLiteral("[yyyy-MM-dd hh:mm:ss]tip,").size());
    return run;
}

// Holds every search thread before its bands until opened, so that "during a run" is a
// state of the test.
class SearchGate
{
public:
    SearchGate()
        : m_state(std::make_shared<State>())
    {
        std::shared_ptr<State> state = m_state;
        tx::setRecipeSearchGate([state](const std::atomic<bool> &stop) {
            ++state->held;
            while (!state->open.load() && !stop.load())
                QThread::msleep(1);
            ++state->left;
        });
    }

    ~SearchGate()
    {
        open();
        tx::setRecipeSearchGate({});
    }

    bool isHolding() const { return m_state->held.load() > 0; }
    int released() const { return m_state->left.load(); }
    void open() { m_state->open = true; }

private:
    struct State
    {
        std::atomic<bool> open{false};
        std::atomic<int> held{0};
        std::atomic<int> left{0};
    };
    std::shared_ptr<State> m_state;
};

} // namespace formulationFixture
