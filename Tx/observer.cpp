/*
 * Supplies the colour-matching functions of the 2 and the 10 degree observer. The constants stand
 * in rows, one wavelength each, and are turned into one array per function the first time an
 * observer is asked for; later calls return the same object. Names and functions share their
 * positions, 0 for 2 degrees and 1 for 10.
 */
#include "observer.h"

#include <QtGlobal>

namespace {

// One table row: the x-bar, y-bar and z-bar values at a single wavelength.
struct Triple
{
    double x, y, z;
};

using TripleTable = std::array<Triple, 32>;

// CIE 1931 2-degree standard observer at 400..710 nm.
const TripleTable &triples2()
{
    // Row i stands for 400 + 10 * i nm. The largest y, 0.995, is in rows 15 and 16, which are 550
    // and 560 nm.
    static const TripleTable table = {{
        {0.0143, 0.0004, 0.0679},
        {0.0435, 0.0012, 0.2074},
        {0.1344, 0.004, 0.6456},
        {0.2839, 0.0116, 1.3856},
        {0.3483, 0.023, 1.7471},
        {0.3362, 0.038, 1.7721},
        {0.2908, 0.06, 1.6692},
        {0.1954, 0.091, 1.2876},
        {0.0956, 0.139, 0.813},
        {0.032, 0.208, 0.4652},
        {0.0049, 0.323, 0.272},
        {0.0093, 0.503, 0.1582},
        {0.0633, 0.71, 0.0782},
        {0.1655, 0.862, 0.0422},
        {0.2904, 0.954, 0.0203},
        {0.4334, 0.995, 0.0087},
        {0.5945, 0.995, 0.0039},
        {0.7621, 0.952, 0.0021},
        {0.9163, 0.87, 0.0017},
        {1.0263, 0.757, 0.0011},
        {1.0622, 0.631, 0.0008},
        {1.0026, 0.503, 0.0003},
        {0.8544, 0.381, 0.0002},
        {0.6424, 0.265, 0},
        {0.4479, 0.175, 0},
        {0.2835, 0.107, 0},
        {0.1649, 0.061, 0},
        {0.0874, 0.032, 0},
        {0.0468, 0.017, 0},
        {0.0227, 0.0082, 0},
        {0.0114, 0.0041, 0},
        {0.0058, 0.0021, 0},
    }};
    return table;
}

// CIE 1964 10-degree supplementary standard observer at 400..710 nm.
const TripleTable &triples10()
{
    // The rows stand for the same wavelengths as in triples2(), so both observers fit the same 32
    // bands. Here y peaks at 0.9973 in row 16, 560 nm.
    static const TripleTable table = {{
        {0.0191, 0.002, 0.086},
        {0.0847, 0.0088, 0.3894},
        {0.2045, 0.0214, 0.9725},
        {0.3147, 0.0387, 1.5535},
        {0.3837, 0.0621, 1.9673},
        {0.3707, 0.0895, 1.9948},
        {0.3023, 0.1282, 1.7454},
        {0.1956, 0.1852, 1.3176},
        {0.0805, 0.2536, 0.7721},
        {0.0162, 0.3391, 0.4153},
        {0.0038, 0.4608, 0.2185},
        {0.0375, 0.6067, 0.112},
        {0.1177, 0.7618, 0.0607},
        {0.2365, 0.8752, 0.0305},
        {0.3768, 0.962, 0.0137},
        {0.5298, 0.9918, 0.004},
        {0.7052, 0.9973, 0},
        {0.8787, 0.9556, 0},
        {1.0142, 0.8689, 0},
        {1.1185, 0.7774, 0},
        {1.124, 0.6583, 0},
        {1.0305, 0.528, 0},
        {0.8563, 0.3981, 0},
        {0.6475, 0.2835, 0},
        {0.4316, 0.1798, 0},
        {0.2683, 0.1076, 0},
        {0.1526, 0.0603, 0},
        {0.0813, 0.0318, 0},
        {0.0409, 0.0159, 0},
        {0.0199, 0.0077, 0},
        {0.0096, 0.0037, 0},
        {0.0046, 0.0018, 0},
    }};
    return table;
}

// Turns rows into columns: row 3 of the 2 degree table puts 0.2839 into x[3], 0.0116 into y[3] and
// 1.3856 into z[3].
ObserverFunctions split(const TripleTable &table)
{
    ObserverFunctions functions;
    for (int i = 0; i < 32; ++i) {
        functions.x[i] = table[i].x;
        functions.y[i] = table[i].y;
        functions.z[i] = table[i].z;
    }
    return functions;
}

} // namespace

ObserverTables &ObserverTables::instance()
{
    // Built on the first call; C++ makes other threads wait until that is done.
    static ObserverTables tables;
    return tables;
}

const QList<QByteArray> &ObserverTables::names()
{
    // The two escaped bytes are the degree sign in UTF-8, so the names have to be decoded with
    // fromUtf8().
    static const QList<QByteArray> list = {"2\xc2\xb0", "10\xc2\xb0"};
    return list;
}

const ObserverFunctions &ObserverTables::get(unsigned int n)
{
    // The position is unsigned, so a negative number converted by the caller is very large and is
    // caught here too.
    if (n >= count) {
        qWarning("ObserverTables: no observer at position %u, using the 2 degree observer", n);
        n = 0;
    }
    if (n == 1) {
        // Being static, the object outlives the call, and the reference handed out stays usable
        // while the program runs.
        static const ObserverFunctions tenDegree = split(triples10());
        return tenDegree;
    }
    static const ObserverFunctions twoDegree = split(triples2());
    return twoDegree;
}
