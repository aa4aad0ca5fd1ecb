// Writes QsApi's 36 weighting tables (18 illuminants, 2 observers) as a C++ source file.
//
// Usage: MakeWeightingTables <colord data folder> <output .cpp>
//
// Source data, all at 5 nm: the CIE 1931 2° and 1964 10° colour-matching functions and the
// power distributions of A, C, D65 and F1-F12 from colord's data files, and the CIE daylight
// components S0, S1, S2, from which D50, D55 and D75 are built by the CIE daylight method.
// C and the F series start at 380 nm and count as 0 below.
//
// Illuminants 0-6 are weighted at 10 nm: each 10 nm point takes its own 5 nm product plus
// the cubic Lagrange shares of the 5 nm points between (quadratic ones in the end
// intervals), so that a spectrum known only at 10 nm is integrated as if interpolated to
// 5 nm. Illuminants 7-17 keep the 5 nm products. Each column is then scaled to the
// published white point and rounded to three decimals; the scale factors are printed.

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int firstNm = 360;
constexpr int lastNm = 780;
constexpr int fineRows = (lastNm - firstNm) / 5 + 1;    // 85
constexpr int coarseRows = (lastNm - firstNm) / 10 + 1; // 43

using Curve = std::array<double, fineRows>;   // values at 360, 365, ..., 780 nm
using Triple = std::array<Curve, 3>;

// A data file of colord: a header of KEY value lines, then the sets of values between
// BEGIN_DATA and END_DATA, one set a line.
struct SpectralFile {
    double startNm = 0;
    double endNm = 0;
    int bands = 0;
    std::vector<std::vector<double>> sets;
};

SpectralFile readSpectralFile(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    SpectralFile file;
    std::string line;
    bool inData = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "BEGIN_DATA") {
            inData = true;
        } else if (key == "END_DATA") {
            inData = false;
        } else if (inData) {
            std::istringstream values(line);
            std::vector<double> set;
            for (double value; values >> value;)
                set.push_back(value);
            file.sets.push_back(set);
        } else if (key == "SPECTRAL_START_NM") {
            words >> file.startNm;
        } else if (key == "SPECTRAL_END_NM") {
            words >> file.endNm;
        } else if (key == "SPECTRAL_BANDS") {
            words >> file.bands;
        }
    }
    if (file.bands < 2 || file.sets.empty())
        throw std::runtime_error("no spectral data in " + path);
    for (const auto &set : file.sets) {
        if (static_cast<int>(set.size()) != file.bands)
            throw std::runtime_error(path + ": a set has " + std::to_string(set.size()) + " values, expected "
                                     + std::to_string(file.bands));
    }
    return file;
}

// One set of a file on the 5 nm grid from 360 nm; wavelengths outside the file count as 0.
Curve onFineGrid(const SpectralFile &file, std::size_t set)
{
    const double step = (file.endNm - file.startNm) / (file.bands - 1);
    Curve curve{};
    for (int row = 0; row < fineRows; ++row) {
        const double position = (firstNm + 5 * row - file.startNm) / step;
        const long index = std::lround(position);
        if (std::fabs(position - index) > 1e-9)
            throw std::runtime_error("the file's grid does not hold every 5 nm point");
        if (index >= 0 && index < file.bands)
            curve[row] = file.sets[set][index];
    }
    return curve;
}

// The CIE daylight method for a correlated colour temperature; M1 and M2 rounded to three
// decimals as the CIE prescribes for the tabulated D illuminants.
Curve daylight(const SpectralFile &components, double temperature)
{
    const double t = temperature;
    const double x = t <= 7000 ? -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063
                               : -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 0.24748e3 / t + 0.237040;
    const double y = -3.000 * x * x + 2.870 * x - 0.275;
    const double m = 0.0241 + 0.2562 * x - 0.7341 * y;
    const double m1 = std::round((-1.3515 - 1.7703 * x + 5.9114 * y) / m * 1000) / 1000;
    const double m2 = std::round((0.0300 - 31.4424 * x + 30.0717 * y) / m * 1000) / 1000;
    const Curve s0 = onFineGrid(components, 0);
    const Curve s1 = onFineGrid(components, 1);
    const Curve s2 = onFineGrid(components, 2);
    Curve power{};
    for (int row = 0; row < fineRows; ++row)
        power[row] = s0[row] + m1 * s1[row] + m2 * s2[row];
    return power;
}

// Nominal temperatures moved to the present value of the radiation constant c2.
double daylightTemperature(double nominal)
{
    return nominal * 1.4388 / 1.4380;
}

// The published white points (Yn = 100): Xn, Zn for 2° and for 10°, by illuminant index.
struct Illuminant {
    const char *name;
    const char *file; // nullptr: a daylight illuminant built from the components
    double nominalTemperature;
    double whitePoint[2][2];
};

const Illuminant illuminants[18] = {
    {"D65", "CIE-D65.sp", 0, {{95.047, 108.883}, {94.811, 107.304}}},
    {"D50", nullptr, 5000, {{96.422, 82.521}, {96.720, 81.427}}},
    {"A", "CIE-A.sp", 0, {{109.850, 35.585}, {111.144, 35.200}}},
    {"C", "CIE-C.sp", 0, {{98.074, 118.232}, {97.285, 116.145}}},
    {"D55", nullptr, 5500, {{95.682, 92.149}, {95.799, 90.926}}},
    {"D75", nullptr, 7500, {{94.972, 122.638}, {94.416, 120.641}}},
    {"F2", "CIE-F2.sp", 0, {{99.186, 67.393}, {103.279, 69.027}}},
    {"F7", "CIE-F7.sp", 0, {{95.041, 108.747}, {95.792, 107.686}}},
    {"F11", "CIE-F11.sp", 0, {{100.962, 64.350}, {103.863, 65.607}}},
    {"F1", "CIE-F1.sp", 0, {{92.868, 103.775}, {94.815, 103.255}}},
    {"F3", "CIE-F3.sp", 0, {{103.799, 49.932}, {109.009, 52.001}}},
    {"F4", "CIE-F4.sp", 0, {{109.202, 38.881}, {115.013, 40.999}}},
    {"F5", "CIE-F5.sp", 0, {{90.902, 98.819}, {93.390, 98.692}}},
    {"F6", "CIE-F6.sp", 0, {{97.343, 60.260}, {102.180, 62.109}}},
    {"F8", "CIE-F8.sp", 0, {{96.428, 82.421}, {97.118, 81.186}}},
    {"F9", "CIE-F9.sp", 0, {{100.380, 67.944}, {102.125, 67.866}}},
    {"F10", "CIE-F10.sp", 0, {{96.385, 82.354}, {98.956, 83.286}}},
    {"F12", "CIE-F12.sp", 0, {{108.117, 39.275}, {111.481, 40.368}}},
};
constexpr int firstFineIlluminant = 7;

// Folds the 5 nm products onto the 10 nm points: the 5 nm point halfway between two 10 nm
// points is the cubic Lagrange interpolant of the four nearest 10 nm points, so its product
// is shared among them; in the end intervals only three points exist and the quadratic
// shares apply.
std::vector<double> tenNanometreWeights(const Curve &products)
{
    std::vector<double> weights(coarseRows);
    for (int point = 0; point < coarseRows; ++point)
        weights[point] = products[2 * point];
    const int lastInterval = coarseRows - 2;
    for (int interval = 0; interval <= lastInterval; ++interval) {
        const double midpoint = products[2 * interval + 1];
        if (interval == 0) {
            weights[0] += 3.0 / 8 * midpoint;
            weights[1] += 3.0 / 4 * midpoint;
            weights[2] -= 1.0 / 8 * midpoint;
        } else if (interval == lastInterval) {
            weights[coarseRows - 1] += 3.0 / 8 * midpoint;
            weights[coarseRows - 2] += 3.0 / 4 * midpoint;
            weights[coarseRows - 3] -= 1.0 / 8 * midpoint;
        } else {
            weights[interval - 1] -= 1.0 / 16 * midpoint;
            weights[interval] += 9.0 / 16 * midpoint;
            weights[interval + 1] += 9.0 / 16 * midpoint;
            weights[interval + 2] -= 1.0 / 16 * midpoint;
        }
    }
    return weights;
}

double sum(const std::vector<double> &values)
{
    double total = 0;
    for (double value : values)
        total += value;
    return total;
}

struct Table {
    double whitePoint[3];
    int stepNm;
    std::array<std::vector<double>, 3> columns; // rounded weights
};

Table makeTable(const Curve &power, const Triple &matching, int illuminant, int observer)
{
    const Illuminant &source = illuminants[illuminant];
    const bool fine = illuminant >= firstFineIlluminant;
    std::array<std::vector<double>, 3> raw;
    for (int component = 0; component < 3; ++component) {
        Curve products{};
        for (int row = 0; row < fineRows; ++row)
            products[row] = power[row] * matching[component][row];
        raw[component] = fine ? std::vector<double>(products.begin(), products.end()) : tenNanometreWeights(products);
    }
    Table table{};
    table.whitePoint[0] = source.whitePoint[observer][0];
    table.whitePoint[1] = 100.0;
    table.whitePoint[2] = source.whitePoint[observer][1];
    table.stepNm = fine ? 5 : 10;
    const double normalisation = 100.0 / sum(raw[1]);
    std::printf("%-4s %3s°: scale X %.6f, Z %.6f\n", source.name, observer == 0 ? "2" : "10",
                table.whitePoint[0] / (normalisation * sum(raw[0])), table.whitePoint[2] / (normalisation * sum(raw[2])));
    for (int component = 0; component < 3; ++component) {
        const double scale = table.whitePoint[component] / sum(raw[component]);
        for (double weight : raw[component])
            table.columns[component].push_back(std::round(weight * scale * 1000) / 1000);
    }
    return table;
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3ff", value == 0 ? 0.0 : value); // no "-0.000f"
    return text;
}

void writeTables(const std::vector<Table> &tables, const std::string &path)
{
    std::ostringstream out;
    out << "// Generated by tools/MakeWeightingTables from the CIE data of colord-data. Do not edit.\n"
           "#include \"WeightingTables.h\"\n\nnamespace qsapi {\n\n"
           "const WeightingTable weightingTables[illuminantCount * observerCount] = {\n";
    for (std::size_t index = 0; index < tables.size(); ++index) {
        const Table &table = tables[index];
        const std::size_t rows = table.columns[0].size();
        out << "    // " << illuminants[index % 18].name << (index < 18 ? ", 2 degrees" : ", 10 degrees") << "\n"
            << "    {{" << number(table.whitePoint[0]) << ", " << number(table.whitePoint[1]) << ", "
            << number(table.whitePoint[2]) << "}, " << table.stepNm << ", " << rows << ", {\n";
        for (std::size_t row = 0; row < rows; ++row) {
            out << "        {" << number(table.columns[0][row]) << ", " << number(table.columns[1][row]) << ", "
                << number(table.columns[2][row]) << "}, // " << firstNm + table.stepNm * row << " nm\n";
        }
        out << "    }},\n";
    }
    out << "};\n\n} // namespace qsapi\n";
    std::ofstream file(path, std::ios::trunc);
    file << out.str();
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

void run(const std::string &folder, const std::string &output)
{
    const SpectralFile components = readSpectralFile(folder + "/ref/CIE-1986-daylight-SPD.cmf");
    const char *observerFiles[2] = {"/cmf/CIE1931-2deg-XYZ.cmf", "/cmf/CIE1964-10deg-XYZ.cmf"};
    std::vector<Curve> powers;
    for (const Illuminant &illuminant : illuminants) {
        powers.push_back(illuminant.file ? onFineGrid(readSpectralFile(folder + "/illuminant/" + illuminant.file), 0)
                                         : daylight(components, daylightTemperature(illuminant.nominalTemperature)));
    }
    std::printf("D75 at 400 nm: %.2f\n", powers[5][(400 - firstNm) / 5]);
    std::vector<Table> tables;
    for (int observer = 0; observer < 2; ++observer) {
        const SpectralFile matchingFile = readSpectralFile(folder + observerFiles[observer]);
        const Triple matching = {onFineGrid(matchingFile, 0), onFineGrid(matchingFile, 1), onFineGrid(matchingFile, 2)};
        for (int illuminant = 0; illuminant < 18; ++illuminant)
            tables.push_back(makeTable(powers[illuminant], matching, illuminant, observer));
    }
    writeTables(tables, output);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: MakeWeightingTables <colord data folder> <output .cpp>\n";
        return 2;
    }
    try {
        run(argv[1], argv[2]);
    } catch (const std::exception &error) {
        std::cerr << "MakeWeightingTables: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
