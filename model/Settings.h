#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// config.ini beside the program: every reader and writer opens it anew, so a value
// saved by one window is seen by the next reader without any notification.

// Positions of IlluminantTables::names(), stored as Illuminant/illuminant1..3.
enum IlluminantIndex {
    IlluminantA, IlluminantB, IlluminantC, IlluminantCWF, IlluminantD50, IlluminantD65,
    IlluminantD75, IlluminantF, IlluminantF6, IlluminantF7, IlluminantF8, IlluminantF10,
    IlluminantF12, IlluminantTL84,
};

QString configFilePath();

namespace tx {

// Every key of config.ini, in the order in which the settings dialog's first run writes them.
enum class Setting {
    Configured,
    TolerancesLow1, TolerancesLow2, TolerancesLow3,
    TolerancesHigh1, TolerancesHigh2, TolerancesHigh3,
    WarningTolerancesLow1, WarningTolerancesLow2, WarningTolerancesLow3,
    WarningTolerancesHigh1, WarningTolerancesHigh2, WarningTolerancesHigh3,
    DatabaseName,
    Illuminant1, Illuminant2, Illuminant3,
    Observer,
    MatchColorDE, MatchColorIteration, QuantityForFormulation, MaximumQuantityToAdd,
    CieSystem, CieDiff,
    LanguageType,
};

// A key with the value every reader assumes while it is absent. The first run writes that
// value too, as it stands here (the tolerances and quantities as integers), except for
// Configured, which reads as false and is written as true.
struct SettingEntry
{
    Setting setting;
    QString key;
    QVariant defaultValue;
};

// The one table of keys and defaults, in the order of Setting.
const std::vector<SettingEntry> &settingTable();
QString settingKey(Setting setting);
QVariant settingDefault(Setting setting);
// Illuminant/illuminant<which>, which = 1..3.
Setting illuminantSetting(int which);

// The stored value, or the key's default when it is absent.
QVariant readSetting(Setting setting);
void writeSetting(Setting setting, const QVariant &value);

} // namespace tx

// *.db and *.sqlite regular files in Databases/, sorted by name ignoring case.
QStringList databaseFiles();

QStringList colorSystemNames();

// The formulas of one colour system; an unknown system gives those of CIE Lab.
QStringList differenceFormulaNames(unsigned int system);

// The twelve column labels of the quality-control table for Cie/system and Cie/diff.
QStringList sampleTableHeaderLabels();

// The names of Illuminant/illuminant1..3.
QStringList illuminantNames();

// Illuminant/illuminant<which> (which = 1..3) and Observer/observer, checked against
// their tables: a position outside reads as the default 0, with a warning.
int illuminantIndexSetting(int which);
int observerIndexSetting();

int languageType();
void setLanguageType(int type);
