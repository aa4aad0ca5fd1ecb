#pragma once

// What the source files of TxSql share; nothing else includes it.

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace kq::txsql {

inline const QString matieres = QStringLiteral("MATIERES");
inline const QString spectres = QStringLiteral("SPECTRES");
inline const QString formules = QStringLiteral("FORMULES");
// A FORMULES row has ten colorant and ten concentration columns.
constexpr int maximumFormulaColorants = 10;
// The letdown rows of a colorant, bound to the file twice and the colorant's number, in the
// order they are its letdowns.
inline const QString letdownCondition = QStringLiteral("fichier = ? AND fichMatiere = ? AND estCoupage = 1 "
                                                       "AND numMatiere1 = ? ORDER BY numero, rowid");

void assertGuiThread();
QString joined(const QStringList &columns);
QString placeholders(int count);
// Positions of columns in a result, found without regard to letter case.
QVector<int> positions(const QSqlRecord &record, const QStringList &columns);
QVector<double> doubles(const QSqlQuery &query, const QVector<int> &columns);
bool tableHas(const QString &table, const QStringList &columns);
QStringList spectrumColumns();
QVariantList reals(const double *values, int count);
QVariantList integers(const char *values, int count);
bool isRecordTable(const QString &table);
bool isSpectrumTable(const QString &table);

} // namespace kq::txsql
