#pragma once

#include "ColorantIdentity.h"
#include "Records.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

class QTableWidget;
class QTableWidgetSelectionRange;

// The letdown table of the characterization window: for the letdown shown, its K or S over
// its concentration against each other letdown (the pair rows), then its own (the mean row),
// and the use flags the operator marks in it. The texts are the window's, shown by it.
class LetdownTable
{
    Q_DECLARE_TR_FUNCTIONS(Characterization)

public:
    // Column 0 for the names, then one column per band.
    static void setHeader(QTableWidget *table);
    // One row per letdown and an empty last one; two rows without letdowns.
    static void setRowCount(QTableWidget *table, int letdownCount);
    // The pair rows and the mean row of that letdown; nothing while the lists disagree.
    static void fill(QTableWidget *table, const QVector<tx::letdown> &letdowns,
                     const QVector<tx::letdownTable> &pairs, const QVector<kq::ColorantIdentity> &identities,
                     int letdown, bool showsK);
    // Pair rows of the range set the flags of that pair of the letdown; the mean row (and the
    // empty row below it) the letdown's own flags.
    static void markCells(const QTableWidgetSelectionRange &range, tx::letdown &own, tx::letdownTable &pairs,
                          int letdownCount, bool marksK, char flag);
    // A value as the table and the concentration fields show it: shortest general format.
    static QString number(double value);

private:
    static QString pairCell(const tx::ks &entry, double cc, int band, bool showsK);
    static QString ownCell(const tx::letdown &record, int band, bool showsK);
};
