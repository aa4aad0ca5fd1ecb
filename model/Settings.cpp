/*
 * Reads and writes config.ini through one table of keys and defaults, and turns stored numbers
 * into names and column labels. Reads pass through readSetting, which takes key and default from
 * the table row at the enumerator's position. Illuminant and observer positions also pass through
 * checkedIndex before they are used to index other tables, while the colour system, formula and
 * language numbers are used as stored.
 */
#include "Settings.h"

#include "AppFolder.h"
#include "ColorSystem.h"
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

namespace tx {

const std::vector<SettingEntry> &settingTable()
{
    // The rows must stand in the order of the enumerators, because settingKey and settingDefault
    // index by position and do not compare the setting field. Were the Configured row removed here
    // alone, Setting::TolerancesLow1, whose value is 1, would pick the key of TolerancesLow2, and
    // every later setting would shift likewise.
    static const std::vector<SettingEntry> table = {
        {Setting::Configured, QStringLiteral("Setting/cfg"), false},
        {Setting::TolerancesLow1, QStringLiteral("Common/tolerancesLow1"), 5},
        {Setting::TolerancesLow2, QStringLiteral("Common/tolerancesLow2"), 5},
        {Setting::TolerancesLow3, QStringLiteral("Common/tolerancesLow3"), 5},
        {Setting::TolerancesHigh1, QStringLiteral("Common/tolerancesHigh1"), 5},
        {Setting::TolerancesHigh2, QStringLiteral("Common/tolerancesHigh2"), 5},
        {Setting::TolerancesHigh3, QStringLiteral("Common/tolerancesHigh3"), 5},
        {Setting::WarningTolerancesLow1, QStringLiteral("Common/warningTolerancesLow1"), 5},
        {Setting::WarningTolerancesLow2, QStringLiteral("Common/warningTolerancesLow2"), 5},
        {Setting::WarningTolerancesLow3, QStringLiteral("Common/warningTolerancesLow3"), 5},
        {Setting::WarningTolerancesHigh1, QStringLiteral("Common/warningTolerancesHigh1"), 5},
        {Setting::WarningTolerancesHigh2, QStringLiteral("Common/warningTolerancesHigh2"), 5},
        {Setting::WarningTolerancesHigh3, QStringLiteral("Common/warningTolerancesHigh3"), 5},
        {Setting::DatabaseName, QStringLiteral("Database/dbName"), QString()},
        {Setting::Illuminant1, QStringLiteral("Illuminant/illuminant1"), 0},
        {Setting::Illuminant2, QStringLiteral("Illuminant/illuminant2"), 0},
        {Setting::Illuminant3, QStringLiteral("Illuminant/illuminant3"), 0},
        {Setting::Observer, QStringLiteral("Observer/observer"), 0},
        {Setting::MatchColorDE, QStringLiteral("MatchColor/dE"), 0.2},
        {Setting::MatchColorIteration, QStringLiteral("MatchColor/iteration"), 1},
        {Setting::QuantityForFormulation, QStringLiteral("MatchColor/quantityForFormulation"), 100},
        {Setting::MaximumQuantityToAdd, QStringLiteral("MatchColor/maximumQuantityToAdd"), 100},
        {Setting::CieSystem, QStringLiteral("Cie/system"), 0},
        {Setting::CieDiff, QStringLiteral("Cie/diff"), 0},
        {Setting::LanguageType, QStringLiteral("Language/type"), 0},
    };
    return table;
}

QString settingKey(Setting setting)
{
    return settingTable()[std::size_t(setting)].key;
}

QVariant settingDefault(Setting setting)
{
    return settingTable()[std::size_t(setting)].defaultValue;
}

// Numbers outside 1..3 are clamped, not rejected: 0 gives Illuminant1 and 5 gives Illuminant3. The
// arithmetic needs the three enumerators to stay adjacent, as 2 becomes Illuminant1 + 2 - 1, which
// is Illuminant2.
Setting illuminantSetting(int which)
{
    return Setting(int(Setting::Illuminant1) + qBound(1, which, 3) - 1);
}

QVariant readSetting(Setting setting)
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    return settings.value(settingKey(setting), settingDefault(setting));
}

void writeSetting(Setting setting, const QVariant &value)
{
    // The object is local so that its destructor stores the change before the function returns,
    // ready for the next readSetting.
    QSettings settings(configFilePath(), QSettings::IniFormat);
    settings.setValue(settingKey(setting), value);
}

} // namespace tx

QStringList databaseFiles()
{
    QDir folder(tx::applicationFolder() + QStringLiteral("/Databases"));
    // Name filters match case here, so DATA.DB is left out although the sort ignores case. The
    // result holds bare file names without the folder, and is empty when the folder does not
    // exist.
    folder.setFilter(QDir::Files | QDir::NoSymLinks | QDir::CaseSensitive);
    folder.setNameFilters({QStringLiteral("*.db"), QStringLiteral("*.sqlite")});
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    return folder.entryList();
}

QStringList colorSystemNames()
{
    static const QStringList names = {
        "CIE Lab", "CIE LabCh", "Lab Hunter", "CIE Luv", "CIE LuvCh", "UCS - CIE64", "CIE XYZ", "CIE Yxy",
    };
    return names;
}

QStringList differenceFormulaNames(unsigned int system)
{
    // Rows follow the order of colorSystemNames, and a position within a row is the formula number
    // that coordinateLabels pairs with the system.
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
    // The parameter is unsigned, so a negative number arrives as a huge one and also falls back to
    // row 0.
    if (system >= sizeof formulas / sizeof formulas[0])
        system = 0;
    return formulas[system];
}

namespace {

// Coordinates, component differences and total difference, by (system, formula).
const std::map<std::pair<int, int>, QStringList> &coordinateLabels()
{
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

int checkedIndex(tx::Setting setting, int count)
{
    // Text that is not a number converts to 0, so it passes as position 0 without the warning
    // below.
    const int index = tx::readSetting(setting).toInt();
    if (index >= 0 && index < count)
        return index;
    // With count = 14, a stored 14 or -1 gives way to the default. The file itself is not
    // corrected, so the warning returns at each read.
    const int fallback = tx::settingDefault(setting).toInt();
    qWarning("config.ini: %s = %d lies outside 0..%d, using %d", qPrintable(tx::settingKey(setting)), index,
             count - 1, fallback);
    return fallback;
}

} // namespace

QStringList sampleTableHeaderLabels()
{
    const int system = tx::readSetting(tx::Setting::CieSystem).toInt();
    const int diff = tx::readSetting(tx::Setting::CieDiff).toInt();
    QStringList labels = {QObject::tr("Number"), QObject::tr("Colors"), QObject::tr("Name")};
    const auto &table = coordinateLabels();
    // A known pair adds seven labels to the three already present, and the two appended below make
    // twelve. A pair without an entry adds none.
    const auto row = table.find({system, diff});
    if (row != table.end())
        labels += row->second;
    labels << QStringLiteral("MI") << QObject::tr("Visible");
    return labels;
}

int illuminantIndexSetting(int which)
{
    return checkedIndex(tx::illuminantSetting(which), int(IlluminantTables::count));
}

int observerIndexSetting()
{
    return checkedIndex(tx::Setting::Observer, int(ObserverTables::count));
}

QStringList illuminantNames()
{
    const QList<QByteArray> &names = IlluminantTables::instance().names();
    QStringList result;
    // Each position is checked before it reaches at, which requires one inside the list. Equal
    // settings give the same name more than once.
    for (int which = 1; which <= 3; ++which)
        result << QString::fromUtf8(names.at(illuminantIndexSetting(which)));
    return result;
}

int languageType()
{
    return tx::readSetting(tx::Setting::LanguageType).toInt();
}

void setLanguageType(int type)
{
    tx::writeSetting(tx::Setting::LanguageType, type);
}
