#pragma once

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
