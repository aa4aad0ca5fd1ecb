// Builds Databases/Demo.sqlite, the template of every new colour database and the demo
// content a new user without an instrument works with: two colorant files characterized
// against their white, the letdowns they were characterized from (the chromatic colorants
// from a trace up to full strength, the white with its black and the black with its
// white), standards mixed from known recipes of either file, samples near them and the
// recipes themselves. Every spectrum comes from the Kubelka-Munk model of the program, so
// the demo recipes match their standards and the letdowns their colorants.
//
// Usage: MakeDemoDatabase <schema.sql> <Demo.sqlite>. The output is rebuilt from nothing
// and replaces the old file only when complete; the same input gives the same bytes.

#include "ColourSchema.h"
#include "KubelkaMunk.h"
#include "RecipePrediction.h"
#include "Records.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

namespace {

// A fixed time of saving keeps the file identical from build to build.
const QString savedAt = QStringLiteral("2024-01-15 T 10:00:00:000");

// The program's default internal-surface Saunderson coefficients, one row for the database.
using namespace tx::saundersonDefaults;
constexpr double quantityForFormulation = 100.0;

double gauss(double wavelength, double centre, double width)
{
    const double x = (wavelength - centre) / width;
    return std::exp(-0.5 * x * x);
}

// A step from high absorption below the edge to low absorption above it.
double edge(double wavelength, double position, double width)
{
    return 1.0 / (1.0 + std::exp((wavelength - position) / width));
}

enum Nature { Other = 0, White = 1, Black = 2 };

// K and S of a colorant at full strength, and the fit types that describe how they grow
// with the concentration.
struct DemoColorant
{
    QString name;
    int nature;
    double price;
    double (*absorption)(double wavelength);
    double (*scattering)(double wavelength);
    int typeK;
    int typeS;
};

const DemoColorant firstColorants[] = {
    {"White", White, 3.5, [](double w) { return 0.003 + 0.5 * std::exp(-(w - 400) / 8); },
     [](double w) { return 1.0 + 0.3 * (710 - w) / 310; }, 1, 1},
    {"Black", Black, 6.0, [](double w) { return 12.0 - 2.0 * (w - 400) / 310; }, [](double) { return 0.4; }, 1, 1},
    {"Yellow", Other, 12.0, [](double w) { return 0.05 + 9.0 * edge(w, 490, 10); }, [](double) { return 0.3; }, 1, 1},
    {"Orange", Other, 14.0, [](double w) { return 0.05 + 10.0 * edge(w, 550, 10); }, [](double) { return 0.3; }, 1, 1},
    {"Red", Other, 18.0, [](double w) { return 0.08 + 11.0 * edge(w, 590, 12); }, [](double) { return 0.35; }, 1, 1},
    {"Violet", Other, 22.0, [](double w) { return 0.1 + 8.0 * gauss(w, 560, 45); }, [](double) { return 0.2; }, 1, 1},
    {"Blue", Other, 16.0, [](double w) { return 0.1 + 7.0 * gauss(w, 630, 60) + 1.5 * gauss(w, 400, 30); },
     [](double) { return 0.25; }, 1, 1},
    {"Green", Other, 15.0,
     [](double w) { return 0.1 + 7.0 * gauss(w, 420, 35) + 7.0 * (1 - edge(w, 610, 15)); },
     [](double) { return 0.25; }, 1, 1},
};

// The second set has its own white and black and covers every fit type, for K and for S.
const DemoColorant secondColorants[] = {
    {"Titanium white", White, 4.2, [](double w) { return 0.002 + 0.8 * std::exp(-(w - 400) / 10); },
     [](double w) { return 1.2 + 0.4 * (710 - w) / 310; }, 0, 3},
    {"Carbon black", Black, 7.5, [](double w) { return 15.0 - 1.5 * (w - 400) / 310; }, [](double) { return 0.5; },
     0, 0},
    {"Lemon yellow", Other, 13.0, [](double w) { return 0.04 + 10.0 * edge(w, 470, 9); }, [](double) { return 0.35; },
     1, 1},
    {"Oxide yellow", Other, 5.5, [](double w) { return 0.3 + 6.0 * edge(w, 510, 18); },
     [](double w) { return 0.6 + 0.2 * (710 - w) / 310; }, 2, 2},
    {"Oxide red", Other, 6.5, [](double w) { return 0.4 + 9.0 * edge(w, 600, 14); }, [](double) { return 0.8; }, 4, 4},
    {"Magenta", Other, 24.0, [](double w) { return 0.08 + 9.0 * gauss(w, 540, 35); }, [](double) { return 0.25; }, 3, 3},
    {"Phthalo blue", Other, 19.0, [](double w) { return 0.1 + 12.0 * gauss(w, 620, 50) + 2.0 * gauss(w, 420, 25); },
     [](double) { return 0.2; }, 1, 3},
    {"Phthalo green", Other, 17.0,
     [](double w) { return 0.1 + 9.0 * gauss(w, 430, 30) + 9.0 * (1 - edge(w, 600, 14)); },
     [](double) { return 0.2; }, 4, 2},
};

// A colorant file with its external-surface coefficient K1, held on each of its colorants.
struct ColorantFile
{
    QString name;
    double k1;
    const DemoColorant *colorants;
    int count;

    // Index of a colorant in the file; its number is the index + 1.
    int indexOf(const QString &colorant) const
    {
        for (int i = 0; i < count; ++i) {
            if (colorants[i].name == colorant)
                return i;
        }
        return -1;
    }

    int indexOfNature(int nature) const
    {
        for (int i = 0; i < count; ++i) {
            if (colorants[i].nature == nature)
                return i;
        }
        return -1;
    }
};

const ColorantFile firstFile{QStringLiteral("Demo colorants"), 0.04, firstColorants,
                             int(sizeof firstColorants / sizeof firstColorants[0])};
const ColorantFile secondFile{QStringLiteral("Demo colorants 2"), 0.03, secondColorants,
                              int(sizeof secondColorants / sizeof secondColorants[0])};

// The three coefficients of a fit of the given type whose value at full strength is about
// `value`. `bend` sets how far the curve leaves the straight line. The pinned types 2 and 4
// meet `value` exactly at full strength, as the characterization fits them.
void fitCoefficients(int type, double value, double bend, double *a1, double *a2, double *a3)
{
    *a1 = value;
    *a2 = 0.0;
    *a3 = 0.0;
    switch (type) {
    case 1:
        *a2 = -bend * value;
        break;
    case 2:
        *a1 = (1.0 + bend) * value;
        *a2 = -bend * value;
        break;
    case 3:
        *a2 = -1.5 * bend * value;
        *a3 = 0.5 * bend * value;
        break;
    case 4:
        *a1 = (1.0 + bend) * value;
        *a2 = -1.5 * bend * value;
        *a3 = 0.5 * bend * value;
        break;
    default:
        break;
    }
}

// K and S per unit concentration, with a little saturation: K grows more slowly than the
// concentration, S more slowly still.
tx::colorant coefficientsOf(const DemoColorant &source)
{
    tx::colorant record;
    for (int band = 0; band < tx::bandCount; ++band) {
        const double wavelength = tx::wavelengthOf(band);
        double a[3];
        fitCoefficients(source.typeK, source.absorption(wavelength), 0.1, &a[0], &a[1], &a[2]);
        for (int i = 0; i < 3; ++i)
            record.coefK[i * tx::bandCount + band] = kq::ColourSchema::storedReal(a[i]);
        fitCoefficients(source.typeS, source.scattering(wavelength), 0.05, &a[0], &a[1], &a[2]);
        for (int i = 0; i < 3; ++i)
            record.coefS[i * tx::bandCount + band] = kq::ColourSchema::storedReal(a[i]);
        record.typek[band] = char(source.typeK);
        record.typeS[band] = char(source.typeS);
    }
    record.price = source.price;
    return record;
}

struct Component
{
    QString colorant;
    double concentration;
};
using Recipe = QVector<Component>;

struct Mixture
{
    double reflectance[tx::bandCount] = {}; // percent
    double K[tx::bandCount] = {};           // of the first component alone
    double S[tx::bandCount] = {};
};

Mixture mix(const ColorantFile &file, const Recipe &recipe)
{
    QVector<tx::colorant> colorants;
    QVector<tx::letdown> elements(recipe.size());
    for (int i = 0; i < recipe.size(); ++i) {
        colorants << coefficientsOf(file.colorants[file.indexOf(recipe[i].colorant)]);
        elements[i].cc = recipe[i].concentration;
    }
    tx::letdown first;
    first.cc = recipe[0].concentration;
    tx::evaluateColorant(colorants[0], first);
    const double coefficients[5] = {file.k1, ka2, kb2, kc2, kd2};
    tx::predictReflectance(colorants.constData(), elements.data(), recipe.size(), tx::ksFactor(),
                           false, coefficients);
    const tx::letdown &whole = elements[0];
    Mixture result;
    for (int band = 0; band < tx::bandCount; ++band) {
        result.reflectance[band] = kq::ColourSchema::storedReal(100.0 * whole.reflectance[band]);
        result.K[band] = kq::ColourSchema::storedReal(first.K[band]);
        result.S[band] = kq::ColourSchema::storedReal(first.S[band]);
    }
    return result;
}

// Writing ---------------------------------------------------------------------------------

class Writer
{
public:
    explicit Writer(sqlite3 *connection) : m_connection(connection) {}

    bool insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, columns.join(", "), marks.join(", "))
                                    .toUtf8();
        sqlite3_stmt *statement = nullptr;
        bool done = sqlite3_prepare_v2(m_connection, text.constData(), -1, &statement, nullptr) == SQLITE_OK;
        for (int i = 0; done && i < values.size(); ++i)
            done = bind(statement, i + 1, values[i]);
        done = done && sqlite3_step(statement) == SQLITE_DONE;
        if (!done)
            std::fprintf(stderr, "%s: %s\n", text.constData(), sqlite3_errmsg(m_connection));
        sqlite3_finalize(statement);
        return done;
    }

private:
    static bool bind(sqlite3_stmt *statement, int index, const QVariant &value)
    {
        switch (value.type()) {
        case QVariant::Int:
            return sqlite3_bind_int(statement, index, value.toInt()) == SQLITE_OK;
        case QVariant::Double:
            return sqlite3_bind_double(statement, index, kq::ColourSchema::storedReal(value.toDouble())) == SQLITE_OK;
        default: {
            const QByteArray text = value.toString().toUtf8();
            return sqlite3_bind_text(statement, index, text.constData(), text.size(), SQLITE_TRANSIENT) == SQLITE_OK;
        }
        }
    }

    sqlite3 *m_connection;
};

QVariantList values(const double *array, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << array[i];
    return list;
}

QVariantList values(const char *array, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << int(array[i]);
    return list;
}

QStringList bands(const QString &pattern)
{
    return kq::ColourSchema::bandColumns(pattern);
}

bool writeColorants(Writer &writer, const ColorantFile &file)
{
    for (int i = 0; i < file.count; ++i) {
        const DemoColorant &source = file.colorants[i];
        const tx::colorant record = coefficientsOf(source);
        const int numero = i + 1;
        if (!writer.insert("MATIERES", {"numero", "nom", "fichier", "K1", "prix", "nature"},
                           {numero, source.name, file.name, file.k1, source.price, source.nature})
            || !writer.insert("COEFK", kq::ColourSchema::columns("COEFK"),
                              QVariantList{file.name, numero} + values(record.coefK, 3 * tx::bandCount)
                                  + values(record.typek, tx::bandCount))
            || !writer.insert("COEFS", kq::ColourSchema::columns("COEFS"),
                              QVariantList{file.name, numero} + values(record.coefS, 3 * tx::bandCount)
                                  + values(record.typeS, tx::bandCount))) {
            return false;
        }
    }
    return true;
}

bool writeSurfaceCoefficients(Writer &writer)
{
    return writer.insert("COEFK2", {"MODESOFT", "ka2", "kb2", "kc2", "kd2"}, {0, ka2, kb2, kc2, kd2});
}

bool writeSpectrum(Writer &writer, const QString &table, const QString &file, int numero,
                   const QString &name, const Mixture &mixture)
{
    return writer.insert(table, QStringList{"fichier", "numero", "nom", "modemesure", "uv"} + bands("ref%1"),
                         QVariantList{file, numero, name, 1, 0} + values(mixture.reflectance, tx::bandCount));
}

// Where the letdowns of a characterization go: their spectra into a spectral file, their
// letdown rows into the colorant file, numbered on from the rows already there.
struct LetdownTarget
{
    const ColorantFile &colorantFile;
    QString spectralFile;
    int spectrumNumero = 0;
    int *formulaNumero;
};

// One letdown of a colorant with another colorant of its file: its spectrum, its letdown
// row and its K and S, as the characterization window stores them.
bool writeLetdown(Writer &writer, LetdownTarget &target, int colorant, int partner, double concentration)
{
    const ColorantFile &file = target.colorantFile;
    const int spectrumNumero = ++target.spectrumNumero;
    const int formulaNumero = ++*target.formulaNumero;
    const QString name = QStringLiteral("%1 %2%").arg(file.colorants[colorant].name,
                                                      QString::number(concentration * 100, 'g', 4));
    const Mixture mixture = mix(file, {{file.colorants[colorant].name, concentration},
                                       {file.colorants[partner].name, 1.0 - concentration}});
    const QStringList columns = QStringList{"fichier", "numero", "nom", "estCoupage"} + bands("ref%1")
                                + QStringList{"fichMatiere", "nbMatieresConstituantes", "numMatiere1",
                                              "concentration1", "numMatiere2", "concentration2", "operateur",
                                              "dateHeure", "spectresNumero", "spectresFichier"};
    const QVariantList row = QVariantList{file.name, formulaNumero, name, 1}
                             + values(mixture.reflectance, tx::bandCount)
                             + QVariantList{file.name, 2, colorant + 1, concentration, partner + 1,
                                            1.0 - concentration, "K&S", savedAt, spectrumNumero,
                                            target.spectralFile};
    QVariantList flags;
    for (int band = 0; band < 2 * tx::bandCount; ++band)
        flags << 1;
    return writeSpectrum(writer, "SPECTRES", target.spectralFile, spectrumNumero, name, mixture)
           && writer.insert("FORMULES", columns, row)
           && writer.insert("KS",
                            QStringList{"fichFormule", "numFormule"} + bands("K_%1") + bands("S_%1")
                                + bands("K_%1_Ok") + bands("S_%1_Ok"),
                            QVariantList{file.name, formulaNumero} + values(mixture.K, tx::bandCount)
                                + values(mixture.S, tx::bandCount) + flags);
}

bool writeSeries(Writer &writer, LetdownTarget &target, int colorant, int partner,
                 const QVector<double> &concentrations)
{
    for (double concentration : concentrations) {
        if (!writeLetdown(writer, target, colorant, partner, concentration))
            return false;
    }
    return true;
}

// Every chromatic colorant of the file let down with its white.
bool writeChromaticLetdowns(Writer &writer, LetdownTarget &target, const QVector<double> &concentrations)
{
    const ColorantFile &file = target.colorantFile;
    const int white = file.indexOfNature(White);
    for (int colorant = 0; colorant < file.count; ++colorant) {
        if (file.colorants[colorant].nature == Other
            && !writeSeries(writer, target, colorant, white, concentrations)) {
            return false;
        }
    }
    return true;
}

// From a trace to full strength, the full-strength sample included.
const QVector<double> &fullSeries()
{
    static const QVector<double> concentrations{0.015, 0.03, 0.07, 0.15, 0.35, 0.6, 1.0};
    return concentrations;
}

// The white darkened a little by its black, and the black let down with the white.
bool writeWhiteAndBlackLetdowns(Writer &writer, LetdownTarget &target)
{
    static const QVector<double> whiteConcentrations{1.0, 0.995, 0.99, 0.98, 0.95, 0.9};
    const int white = target.colorantFile.indexOfNature(White);
    const int black = target.colorantFile.indexOfNature(Black);
    return writeSeries(writer, target, white, black, whiteConcentrations)
           && writeSeries(writer, target, black, white, fullSeries());
}

// The second letdown series of the file and its white and black letdowns, each in a
// spectral file of its own; letdown rows are numbered on from `formulaNumero`.
bool writeFullLetdowns(Writer &writer, const ColorantFile &file, const QString &chromaticFile,
                       const QString &whiteAndBlackFile, int *formulaNumero)
{
    LetdownTarget chromatic{file, chromaticFile, 0, formulaNumero};
    LetdownTarget whiteAndBlack{file, whiteAndBlackFile, 0, formulaNumero};
    return writeChromaticLetdowns(writer, chromatic, fullSeries())
           && writeWhiteAndBlackLetdowns(writer, whiteAndBlack);
}

struct Standard
{
    QString name;
    Recipe recipe;
};

// Standards mixed from known recipes of one colorant file, their samples and their recipes.
struct StandardSet
{
    const ColorantFile &colorantFile;
    QString standardFile;
    QString sampleFile;
    QString recipeFile;
    QVector<Standard> standards;
};

const StandardSet &firstStandards()
{
    static const StandardSet set{
        firstFile,
        QStringLiteral("Demo standards"),
        QStringLiteral("Demo samples"),
        QStringLiteral("Demo recipes"),
        {
            {"Sky blue", {{"White", 0.95}, {"Blue", 0.04}, {"Green", 0.01}}},
            {"Sunflower", {{"White", 0.80}, {"Yellow", 0.17}, {"Orange", 0.03}}},
            {"Brick", {{"White", 0.55}, {"Red", 0.30}, {"Orange", 0.10}, {"Black", 0.05}}},
            {"Lavender", {{"White", 0.90}, {"Violet", 0.07}, {"Blue", 0.03}}},
            {"Olive", {{"White", 0.70}, {"Yellow", 0.20}, {"Green", 0.06}, {"Black", 0.04}}},
            {"Stone grey", {{"White", 0.92}, {"Black", 0.02}, {"Orange", 0.03}, {"Blue", 0.03}}},
        }};
    return set;
}

const StandardSet &secondStandards()
{
    static const StandardSet set{
        secondFile,
        QStringLiteral("Demo standards 2"),
        QStringLiteral("Demo samples 2"),
        QStringLiteral("Demo recipes 2"),
        {
            {"Terracotta",
             {{"Titanium white", 0.60}, {"Oxide red", 0.30}, {"Oxide yellow", 0.08}, {"Carbon black", 0.02}}},
            {"Mint", {{"Titanium white", 0.90}, {"Phthalo green", 0.06}, {"Lemon yellow", 0.04}}},
            {"Plum",
             {{"Titanium white", 0.75}, {"Magenta", 0.15}, {"Phthalo blue", 0.07}, {"Carbon black", 0.03}}},
            {"Sand",
             {{"Titanium white", 0.88}, {"Oxide yellow", 0.09}, {"Oxide red", 0.02}, {"Carbon black", 0.01}}},
            {"Navy", {{"Titanium white", 0.40}, {"Phthalo blue", 0.45}, {"Carbon black", 0.10}, {"Magenta", 0.05}}},
        }};
    return set;
}

// A batch off its standard: one colorant a little too strong.
Recipe batchOf(const Recipe &recipe, int component, double factor)
{
    Recipe batch = recipe;
    batch[component].concentration *= factor;
    return batch;
}

// A recipe row as the formulation windows save it.
bool writeRecipe(Writer &writer, const StandardSet &set, int numero, const Standard &standard,
                 const Mixture &mixture)
{
    QStringList columns{"nom", "fichier", "numero", "fichMatiere", "nbMatieresConstituantes",
                        "epaisseur", "epaisseurN", "quantiteTotale"};
    QVariantList row{standard.name, set.recipeFile, numero, set.colorantFile.name, standard.recipe.size(), 1, 1,
                     quantityForFormulation};
    columns << bands("ref%1");
    row << values(mixture.reflectance, tx::bandCount);
    for (int i = 0; i < standard.recipe.size(); ++i) {
        columns << QStringLiteral("numMatiere%1").arg(i + 1);
        row << set.colorantFile.indexOf(standard.recipe[i].colorant) + 1;
    }
    for (int i = 0; i < standard.recipe.size(); ++i) {
        columns << QStringLiteral("concentration%1").arg(i + 1);
        row << standard.recipe[i].concentration;
    }
    return writer.insert("FORMULES", columns, row);
}

bool writeStandardsSamplesAndRecipes(Writer &writer, const StandardSet &set)
{
    int sampleNumero = 0;
    for (int i = 0; i < set.standards.size(); ++i) {
        const Standard &standard = set.standards[i];
        const Mixture mixture = mix(set.colorantFile, standard.recipe);
        if (!writeSpectrum(writer, "STANDARD", set.standardFile, i + 1, standard.name, mixture)
            || !writeRecipe(writer, set, i + 1, standard, mixture)) {
            return false;
        }
        const Mixture batches[] = {mix(set.colorantFile, batchOf(standard.recipe, 1, 1.06)),
                                   mix(set.colorantFile, batchOf(standard.recipe, standard.recipe.size() - 1, 0.93))};
        for (int batch = 0; batch < 2; ++batch) {
            const QString name = QStringLiteral("%1 batch %2").arg(standard.name).arg(batch + 1);
            if (!writeSpectrum(writer, "SPECTRES", set.sampleFile, ++sampleNumero, name, batches[batch]))
                return false;
        }
    }
    return true;
}

// The first colorant file with its letdowns at 1, 5, 10 and 25 % and its standards come
// first and unchanged, so that their rows keep their numbers and their order; the rest
// follows them.
bool writeContent(Writer &writer)
{
    int firstFormulaNumero = 0;
    LetdownTarget firstLetdowns{firstFile, QStringLiteral("Demo letdowns"), 0, &firstFormulaNumero};
    int secondFormulaNumero = 0;
    return writeColorants(writer, firstFile) && writeSurfaceCoefficients(writer)
           && writeChromaticLetdowns(writer, firstLetdowns, {0.01, 0.05, 0.1, 0.25})
           && writeStandardsSamplesAndRecipes(writer, firstStandards())
           && writeFullLetdowns(writer, firstFile, QStringLiteral("Demo letdowns to full strength"),
                                QStringLiteral("Demo white and black letdowns"), &firstFormulaNumero)
           && writeColorants(writer, secondFile)
           && writeFullLetdowns(writer, secondFile, QStringLiteral("Demo letdowns to full strength 2"),
                                QStringLiteral("Demo white and black letdowns 2"), &secondFormulaNumero)
           && writeStandardsSamplesAndRecipes(writer, secondStandards());
}

bool run(sqlite3 *connection, const QByteArray &text)
{
    char *error = nullptr;
    const bool done = sqlite3_exec(connection, text.constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!done)
        std::fprintf(stderr, "%s\n", error);
    sqlite3_free(error);
    return done;
}

bool build(const QString &schemaPath, const QString &path)
{
    QFile schema(schemaPath);
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(schemaPath));
        return false;
    }
    sqlite3 *connection = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &connection,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        sqlite3_close(connection);
        return false;
    }
    Writer writer(connection);
    const bool built = run(connection, schema.readAll()) && run(connection, "BEGIN")
                       && writeContent(writer) && run(connection, "COMMIT");
    return sqlite3_close(connection) == SQLITE_OK && built;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <schema.sql> <Demo.sqlite>\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QString partial = output + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!build(QString::fromLocal8Bit(argv[1]), partial)) {
        QFile::remove(partial);
        return 1;
    }
    // rename() replaces the old file in one step, so no reader ever sees half a template.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(output).constData()) != 0) {
        std::perror("rename");
        QFile::remove(partial);
        return 1;
    }
    return 0;
}
