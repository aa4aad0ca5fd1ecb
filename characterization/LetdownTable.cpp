/*
 * Fills the letdown table and writes the operator's marks back into the use flags, through static
 * functions that hold no state. Columns and rows have to be set up before the cells are filled,
 * since cells beyond the row count are dropped. Filling and marking share one row layout: with
 * three letdowns, rows 0 and 1 are pairs, row 2 is the mean and row 3 stays empty.
 */
#include "LetdownTable.h"

#include <QTableWidget>

#include <algorithm>

void LetdownTable::setHeader(QTableWidget *table)
{
    QStringList labels{tr("name")};
    for (int band = 0; band < tx::bandCount; ++band)
        labels << tr("%1nm").arg(tx::wavelengthOf(band));
    table->setColumnCount(1 + tx::bandCount);
    table->setHorizontalHeaderLabels(labels);
}

void LetdownTable::setRowCount(QTableWidget *table, int letdownCount)
{
    table->setRowCount(letdownCount > 0 ? letdownCount + 1 : 2);
}

QString LetdownTable::number(double value)
{
    return QStringLiteral("%1").arg(value, 0, 'g', -1);
}

QString LetdownTable::pairCell(const tx::ks &entry, double cc, int band, bool showsK)
{
    if (!(showsK ? entry.flag_use_K : entry.flag_use_S)[band])
        return tr("N/A");
    // Answers before the division below, so a letdown without concentration shows 0.0 and not an
    // infinite value.
    if (cc <= 0)
        return tr("0.0");
    return number((showsK ? entry.K : entry.S)[band] / cc);
}

QString LetdownTable::ownCell(const tx::letdown &record, int band, bool showsK)
{
    if (!(showsK ? record.flag_use_K : record.flag_use_S)[band])
        return tr("N/A");
    if (record.cc == 0)
        return tr("0.0");
    return number((showsK ? record.K : record.S)[band] / record.cc);
}

void LetdownTable::fill(QTableWidget *table, const QVector<tx::letdown> &letdowns,
                        const QVector<tx::letdownTable> &pairs, const QVector<kq::ColorantIdentity> &identities,
                        int letdown, bool showsK)
{
    const int count = letdowns.size();
    // The three lists run in parallel, one entry per letdown, so equal sizes cover the indexes
    // into them below.
    if (letdown < 0 || letdown >= count || pairs.size() != count || identities.size() != count)
        return;
    // A cell past the row count would be kept by nobody.
    auto setCell = [table](int row, int column, const QString &text) {
        if (row < table->rowCount())
            table->setItem(row, column, new QTableWidgetItem(text));
    };
    const tx::letdown &own = letdowns[letdown];
    int row = 0;
    if (count >= 2) {
        for (int other = 0; other < count && row < tx::letdownTable::capacity; ++other) {
            if (other == letdown)
                continue;
            setCell(row, 0, identities[other].name());
            // Pair entries skip the letdown itself, so tab_ld follows the row and not other: for
            // letdown 1 of 3, row 0 is letdown 0 and row 1 is letdown 2.
            for (int band = 0; band < tx::bandCount; ++band)
                setCell(row, band + 1, pairCell(pairs[letdown].tab_ld[row], own.cc, band, showsK));
            ++row;
        }
        setCell(row, 0, tr("mean"));
    } else {
        setCell(row, 0, identities[0].name());
    }
    for (int band = 0; band < tx::bandCount; ++band)
        setCell(row, band + 1, ownCell(own, band, showsK));
}

void LetdownTable::markCells(const QTableWidgetSelectionRange &range, tx::letdown &own, tx::letdownTable &pairs,
                             int letdownCount, bool marksK, char flag)
{
    const int meanRow = letdownCount - 1;
    for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
        // Column 0 holds the names, so a selection that includes it starts at band 0 in column 1.
        for (int column = std::max(1, range.leftColumn()); column <= range.rightColumn(); ++column) {
            const int band = column - 1;
            if (band >= tx::bandCount)
                break;
            if (row >= meanRow)
                (marksK ? own.flag_use_K : own.flag_use_S)[band] = flag;
            else if (row < tx::letdownTable::capacity)
                (marksK ? pairs.tab_ld[row].flag_use_K : pairs.tab_ld[row].flag_use_S)[band] = flag;
        }
    }
}
