/*
 * Writes and reads one record type in binary form and prints this and the other records as
 * labelled text for debugging. The binary pair moves a sample field by field through a
 * QDataStream, so the writer and the reader must keep the same order. The text dumps are built
 * from a few small helpers that emit a label or a run of values and hand the same stream back,
 * which lets calls be nested. A dump takes its QDebug by value, yet copies share one underlying
 * stream, so formatting changes would reach the caller if a state saver did not undo them.
 */
#include "Records.h"

#include <QDataStream>
#include <QDebug>

namespace tx {

// The order of the fields is the format; padding and member layout of the struct play no part.
// With the stream at its default double precision, the spectra fill bytes 0 to 511, X1 starts at
// 512, res1 at 584, meta at 776 and the six integers at 784, which ends the record at 808. Single
// precision set on the stream would shrink each double to 4 bytes.
QDataStream &operator<<(QDataStream &out, const sample &record)
{
    // Band i puts its reflectance at byte 16 * i and its gloss 8 bytes later, so band 2 starts at
    // byte 32.
    for (int i = 0; i < bandCount; ++i)
        out << record.reflectance[i] << record.gloss[i];
    out << record.X1 << record.Y1 << record.Z1 << record.X2 << record.Y2 << record.Z2
        << record.X3 << record.Y3 << record.Z3;
    for (int i = 0; i < 8; ++i)
        out << record.res1[i] << record.res2[i] << record.res3[i];
    out << record.meta << record.rgb1 << record.rgb2 << record.rgb3 << record.mode
        << record.flag_spec << record.visible;
    return out;
}

// Must mirror the writer exactly, since no tags or lengths in the data would reveal a shift. On
// input that ends early, QDataStream sets its status and yields zero for what it cannot read;
// nothing is checked here, so the caller has to look at the status.
QDataStream &operator>>(QDataStream &in, sample &record)
{
    for (int i = 0; i < bandCount; ++i)
        in >> record.reflectance[i] >> record.gloss[i];
    in >> record.X1 >> record.Y1 >> record.Z1 >> record.X2 >> record.Y2 >> record.Z2
        >> record.X3 >> record.Y3 >> record.Z3;
    for (int i = 0; i < 8; ++i)
        in >> record.res1[i] >> record.res2[i] >> record.res3[i];
    in >> record.meta >> record.rgb1 >> record.rgb2 >> record.rgb3 >> record.mode
        >> record.flag_spec >> record.visible;
    return in;
}

namespace {

// Each value preceded by one extra blank, as the sample dump shows its spectra.
QDebug &spaced(QDebug &debug, const double *values, int count)
{
    // The empty string prints nothing itself, but automatic spacing adds a blank after it; the
    // extra blank therefore depends on spacing being on.
    for (int i = 0; i < count; ++i)
        debug << "" << values[i];
    return debug;
}

QDebug &values(QDebug &debug, const double *values, int count)
{
    for (int i = 0; i < count; ++i)
        debug << values[i];
    return debug;
}

// Flags and fit types are small numbers sent as character codes.
QDebug &bytes(QDebug &debug, const char *values, int count)
{
    // A char goes out as a character, so a flag of 1 appears as the control character with code 1,
    // not as the digit.
    for (int i = 0; i < count; ++i)
        debug << values[i];
    return debug;
}

// Labels go out unquoted; every dump saves the caller's state first and gives it back.
QDebug &label(QDebug &debug, const char *text, bool first = false)
{
    // The first label of a dump continues the caller's line; later ones start a new line.
    if (!first)
        debug << "\n";
    debug.noquote() << text;
    return debug;
}

} // namespace

QDebug operator<<(QDebug debug, const sample &record)
{
    QDebugStateSaver saver(debug);
    // The label call is complete before the values follow, as both work on the same stream in
    // turn.
    label(debug, "reflectance[32] = ", true);
    spaced(debug, record.reflectance, bandCount);
    label(debug, "gloss[32] = ");
    spaced(debug, record.gloss, bandCount);
    const struct { const char *name; double value; } tristimulus[] = {
        {"X1 = ", record.X1}, {"Y1 = ", record.Y1}, {"Z1 = ", record.Z1},
        {"X2 = ", record.X2}, {"Y2 = ", record.Y2}, {"Z2 = ", record.Z2},
        {"X3 = ", record.X3}, {"Y3 = ", record.Y3}, {"Z3 = ", record.Z3},
    };
    for (const auto &entry : tristimulus)
        label(debug, entry.name) << entry.value;
    values(label(debug, "res1[8] = "), record.res1, 8);
    values(label(debug, "res2[8] = "), record.res2, 8);
    values(label(debug, "res3[8] = "), record.res3, 8);
    label(debug, "meta = ") << record.meta;
    label(debug, "rgb1 = ") << record.rgb1;
    label(debug, "rgb2 = ") << record.rgb2;
    label(debug, "rgb3 = ") << record.rgb3;
    label(debug, "mode = ") << record.mode;
    label(debug, "flag_spec = ") << record.flag_spec;
    label(debug, "visible = ") << record.visible;
    return debug;
}

QDebug operator<<(QDebug debug, const illuminant &record)
{
    QDebugStateSaver saver(debug);
    values(label(debug, "xs[32] = ", true), record.xs, bandCount);
    values(label(debug, "ys[32] = "), record.ys, bandCount);
    values(label(debug, "zs[32] = "), record.zs, bandCount);
    label(debug, "Xn = ") << record.Xn;
    label(debug, "Yn = ") << record.Yn;
    label(debug, "Zn = ") << record.Zn;
    label(debug, "flag_use = ") << record.flag_use;
    return debug;
}

QDebug operator<<(QDebug debug, const colorant &record)
{
    QDebugStateSaver saver(debug);
    values(label(debug, "coefK[96] = ", true), record.coefK, 3 * bandCount);
    values(label(debug, "coefS[96] = "), record.coefS, 3 * bandCount);
    bytes(label(debug, "typek[32] = "), record.typek, bandCount);
    bytes(label(debug, "typeS[32] = "), record.typeS, bandCount);
    label(debug, "price = ") << record.price;
    return debug;
}

QDebug operator<<(QDebug debug, const letdown &record)
{
    QDebugStateSaver saver(debug);
    // The table holds pointers into the record, not copies, and the loop below reads bandCount
    // values through each, so only arrays of that length belong here.
    const struct { const char *name; const double *data; } spectra[] = {
        {"reflectance[32] = ", record.reflectance}, {"refl_2[32] = ", record.refl_2},
        {"rint[32] = ", record.rint}, {"rint_2[32] = ", record.rint_2},
        {"K_by_S[32] = ", record.K_by_S}, {"K[32] = ", record.K}, {"S[32] = ", record.S},
        {"K_2[32] = ", record.K_2}, {"S_2[32] = ", record.S_2},
    };
    bool first = true;
    for (const auto &entry : spectra) {
        values(label(debug, entry.name, first), entry.data, bandCount);
        first = false;
    }
    bytes(label(debug, "flag_use_K[32] = "), record.flag_use_K, bandCount);
    bytes(label(debug, "flag_use_S[32] = "), record.flag_use_S, bandCount);
    label(debug, "cc = ") << record.cc;
    label(debug, "thick = ") << record.thick;
    return debug;
}

namespace {

// Sets no state saver of its own, though label changes the quoting, so callers must hold one.
// Passing first as false lets several records follow each other in one dump.
QDebug &dumpKs(QDebug &debug, const ks &record, bool first)
{
    values(label(debug, "K[32] = ", first), record.K, bandCount);
    values(label(debug, "S[32] = "), record.S, bandCount);
    bytes(label(debug, "flag_use_K[32] = "), record.flag_use_K, bandCount);
    bytes(label(debug, "flag_use_S[32] = "), record.flag_use_S, bandCount);
    return debug;
}

} // namespace

QDebug operator<<(QDebug debug, const ks &record)
{
    QDebugStateSaver saver(debug);
    dumpKs(debug, record, true);
    return debug;
}

QDebug operator<<(QDebug debug, const letdownTable &record)
{
    QDebugStateSaver saver(debug);
    values(label(debug, "Kmoy[32] = ", true), record.Kmoy, bandCount);
    values(label(debug, "Smoy[32] = "), record.Smoy, bandCount);
    values(label(debug, "Sdiff[32] = "), record.Sdiff, bandCount);
    label(debug, "tab_ld[20] = ");
    // All 20 entries are printed, used or not: 4 labels each, 80 in total after the four above.
    for (const ks &entry : record.tab_ld)
        dumpKs(debug, entry, false);
    return debug;
}

QDebug operator<<(QDebug debug, const ksFactor &record)
{
    QDebugStateSaver saver(debug);
    values(label(debug, "reflectance = ", true), record.reflectance, bandCount);
    values(label(debug, "K_by_S = "), record.K_by_S, bandCount);
    values(label(debug, "factor = "), record.factor, bandCount);
    return debug;
}

} // namespace tx

QDebug operator<<(QDebug debug, const back &record)
{
    QDebugStateSaver saver(debug);
    // Without nospace, the pieces of an index would be split by blanks, as in "reflectance[ 0 ] =
    // ".
    debug.nospace() << "back(";
    for (int i = 0; i < tx::bandCount; ++i)
        debug << "reflectance[" << i << "] = " << record.reflectance[i];
    for (int i = 0; i < tx::bandCount; ++i)
        debug << "rint[" << i << "] = " << record.rint[i];
    debug << ")";
    return debug;
}
