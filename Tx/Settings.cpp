/*
 * Reads and writes choices kept in config.ini and supplies the fixed name lists that they index.
 * Every function that touches a setting opens the file for itself, and the positions of
 * illuminants and observers are checked against their tables before use. The colour system picks a
 * row of difference formulas, while system and formula together pick the column labels of the
 * sample table.
 */
#include "Settings.h"

#include "AppFolder.h"
#include "illuminant.h"
#include "observer.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QSettings>

#include <map>
#include <utility>

QString configFilePath()
{
    return tx::applicationFolder() + QStringLiteral("/config.ini");
}

QStringList databaseFiles()
{
    QDir folder(tx::applicationFolder() + QStringLiteral("/Databases"));
    // CaseSensitive applies to the name filters, so a file ending in .DB is not listed.
    folder.setFilter(QDir::Files | QDir::NoSymLinks | QDir::CaseSensitive);
    folder.setNameFilters({QStringLiteral("*.db"), QStringLiteral("*.sqlite")});
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    // These are bare file names without the folder, which a caller has to put in front to open or
    // remove one.
    return folder.entryList();
}

QStringList colorSystemNames()
{
    // The order is that of ColorSystem, because the row chosen from this list is what gets stored
    // as Cie/system.
    static const QStringList names = {
        "CIE Lab", "CIE LabCh", "Lab Hunter", "CIE Luv", "CIE LuvCh", "UCS - CIE64", "CIE XYZ", "CIE Yxy",
    };
    return names;
}

QStringList differenceFormulaNames(unsigned int system)
{
    // One row for each ColorSystem value, in that order; the place within a row is the Cie/diff
    // value. System 1 with formula 2 is CMC, for example.
    static const QStringList formulas[] = {
        {"CIE Lab"},
        {"CIE LabCh 76", "CIE LabCh 94", "CMC"},
        {"Lab Hunter"},
        {"CIE Luv"},
        {"CIE LuvCh"},
        {"UCS - CIE64"},
        {"CIE XYZ", "FMC-2"},
        {"CIE Yxy", "NBS"},
    };
    // The limit comes from the array itself: with 8 rows, system 8 is the first to fall back to
    // row 0.
    if (system >= sizeof formulas / sizeof formulas[0])
        system = 0;
    return formulas[system];
}

namespace {

// Coordinates, component differences and total difference, by (system, formula).
const std::map<std::pair<int, int>, QStringList> &coordinateLabels()
{
    // Seven labels to a row: three coordinates, three differences and the total. Every pair that
    // differenceFormulaNames() offers has its row, and a formula added there needs one here.
    static const std::map<std::pair<int, int>, QStringList> labels = {
        {{CieLab, 0}, {"L*", "a*", "b*", "dL*", "da*", "db*", "dE*"}},
        {{CieLabCh, 0}, {"L*", "C*", "h*", "dL*", "dC*", "dh*", "dE*"}},
        {{CieLabCh, 1}, {"L*", "C*", "h*", "dL*", "dC*", "dh*", "dE*"}},
        {{CieLabCh, 2}, {"L*", "C*", "h*", "dL*", "dC*", "dh*", "dE"}},
        {{HunterLab, 0}, {"L", "a", "b", "dL", "da", "db", "dE"}},
        {{CieLuv, 0}, {"L*", "u*", "v*", "dL*", "dU*", "dV*", "dE*"}},
        {{CieLuvCh, 0}, {"L*", "C*", "h*", "dL*", "dC*", "dH*", "dE*"}},
        {{Ucs64, 0}, {"U*", "V*", "W*", "dU*", "dV*", "dW*", "dE*"}},
        {{CieXyz, 0}, {"X", "Y", "Z", "dX", "dY", "dZ", "dE*"}},
        {{CieXyz, 1}, {"X", "Y", "Z", "dL", "dCrg", "dCyb", "dE"}},
        {{CieYxy, 0}, {"Y", "x", "y", "dY", "dx", "dy", "dE*"}},
        {{CieYxy, 1}, {"Y", "x", "y", "dY", "dL", "dC", "dE"}},
    };
    return labels;
}

int checkedIndex(const QSettings &settings, const QString &key, int count)
{
    // A missing key or text that is no number becomes 0 without a warning. Only a number out of
    // range is reported: with a count of 14, a stored 14 warns about 0..13 and reads as 0.
    const int index = settings.value(key, 0).toInt();
    if (index >= 0 && index < count)
        return index;
    qWarning("config.ini: %s = %d lies outside 0..%d, using 0", qPrintable(key), index, count - 1);
    return 0;
}

} // namespace

QStringList sampleTableHeaderLabels()
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    const int system = settings.value(QStringLiteral("Cie/system"), 0).toInt();
    const int diff = settings.value(QStringLiteral("Cie/diff"), 0).toInt();
    QStringList labels = {QObject::tr("Number"), QObject::tr("Colors"), QObject::tr("Name")};
    const auto &table = coordinateLabels();
    const auto row = table.find({system, diff});
    // A pair without a row adds nothing, which leaves the three leading and two closing columns.
    if (row != table.end())
        labels += row->second;
    labels << QStringLiteral("MI") << QObject::tr("Visible");
    return labels;
}

int illuminantIndexSetting(int which)
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    return checkedIndex(settings, QStringLiteral("Illuminant/illuminant%1").arg(which),
                        int(IlluminantTables::count));
}

int observerIndexSetting()
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    return checkedIndex(settings, QStringLiteral("Observer/observer"), int(ObserverTables::count));
}

QStringList illuminantNames()
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    const QList<QByteArray> &names = IlluminantTables::instance().names();
    QStringList result;
    for (int which = 1; which <= 3; ++which) {
        const int index = checkedIndex(settings, QStringLiteral("Illuminant/illuminant%1").arg(which),
                                       int(IlluminantTables::count));
        // checkedIndex() has brought the index into the list, as at() requires.
        result << QString::fromUtf8(names.at(index));
    }
    return result;
}

int languageType()
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    // No range is checked here, so the caller has to cope with any integer the file holds.
    return settings.value(QStringLiteral("Language/type"), 0).toInt();
}

void setLanguageType(int type)
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    // The value is written out at the latest when settings is destroyed on return, so the next
    // reader finds it.
    settings.setValue(QStringLiteral("Language/type"), type);
}
