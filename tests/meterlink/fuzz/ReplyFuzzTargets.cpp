/*
 * Turns raw bytes into replies, feeds them to the parsers and traps when a result breaks its
 * contract. Each target seeds the output vector with a sentinel, calls the parser and passes both
 * to requireValues, which checks the promised count on success and the untouched sentinel on
 * failure.
 */
#include "ReplyFuzzTargets.h"

#include "Cm2600dReply.h"
#include "LinkRecords.h"
#include "Wr2040Reply.h"

#include <cmath>

namespace {

// Traps instead of asserting, so the check also holds in builds that define NDEBUG.
void require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

const QVector<double> sentinel{-7.0};

void requireValues(bool accepted, const QVector<double> &values, int count)
{
    if (!accepted) {
        require(values == sentinel);
        return;
    }
    require(values.size() == count);
    for (double value : values)
        require(std::isfinite(value));
}

QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

} // namespace

void fuzz_cm2600d_reply(const std::uint8_t *data, std::size_t size)
{
    const QByteArray reply = bytesOf(data, size);
    cm2600d::calibrationAccepted(reply);
    QVector<double> values = sentinel;
    requireValues(cm2600d::parseMeasurement(reply, values), values, cm2600d::reflectanceCount);
    // The first parse may have filled the vector, so the sentinel is put back before the second
    // rule set is tried.
    values = sentinel;
    requireValues(cm2600d::parseMeasurement(reply, values, cm2600d::olderWindowRules), values,
                  cm2600d::reflectanceCount);
}

void fuzz_wr2040_reply(const std::uint8_t *data, std::size_t size)
{
    const QByteArray reply = bytesOf(data, size);
    require(!wr2040::calibrationAccepted(reply) || reply.size() == wr2040::calibrationReplySize);
    wr2040::Measurement measurement;
    const bool accepted = wr2040::parseMeasurement(reply, measurement);
    require(measurement.read.size() <= wr2040::mostValuesRead);
    // A reply the gathering calls incomplete is never accepted: no missing byte reads as 0.
    require(!accepted || wr2040::measurementReplyComplete(reply));
    // A rejected reply has no caller's vector to compare here, so the sentinel stands in and only
    // accepted values are really checked.
    QVector<double> values = accepted ? measurement.reflectances : sentinel;
    requireValues(accepted, values, wr2040::reflectanceCount);
    const wr2040::Reply meaning = wr2040::interpret(reply);
    require(meaning.spectrum.size() == (meaning.kind == wr2040::Reply::measurement ? wr2040::reflectanceCount : 0));
}

void fuzz_link_records(const std::uint8_t *data, std::size_t size)
{
    QByteArray record = bytesOf(data, size);
    // Odd or overlong inputs become exactly one record; shorter even ones keep their length, so
    // short records are tried too.
    if (record.size() > linkrecords::recordSize || size % 2)
        record.resize(linkrecords::recordSize);
    QVector<double> values = sentinel;
    requireValues(linkrecords::qs4100Reflectances(record, values), values, linkrecords::bandCount);
    values = sentinel;
    requireValues(linkrecords::wr5040Reflectances(record, values), values, linkrecords::bandCount);
}
