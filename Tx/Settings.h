#pragma once

#include <QString>
#include <QStringList>

// config.ini beside the program: every reader and writer opens it anew, so a value
// saved by one window is seen by the next reader without any notification.

// The colour systems, stored as Cie/system; they select what res1..res3[0..2] hold.
enum ColorSystem {
    CieLab = 0,
    CieLabCh = 1,
    HunterLab = 2,
    CieLuv = 3,
    CieLuvCh = 4,
    Ucs64 = 5,
    CieXyz = 6,
    CieYxy = 7,
};

// Stored as Cie/diff and counted within the colour system.
enum DifferenceFormula {
    DiffDefault = 0,
    DiffLabCh94 = 1, // in CieLabCh
    DiffCmc = 2,     // in CieLabCh
    DiffFmc2 = 1,    // in CieXyz
    DiffNbs = 1,     // in CieYxy
};

// Positions of IlluminantTables::names(), stored as Illuminant/illuminant1..3.
enum IlluminantIndex {
    IlluminantA, IlluminantB, IlluminantC, IlluminantCWF, IlluminantD50, IlluminantD65,
    IlluminantD75, IlluminantF, IlluminantF6, IlluminantF7, IlluminantF8, IlluminantF10,
    IlluminantF12, IlluminantTL84,
};

QString configFilePath();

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
