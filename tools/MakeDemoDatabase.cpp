// Builds Databases/Demo.sqlite, the template of every new colour database and the demo
// content a new user without an instrument works with: a colorant file characterized
// against white, the letdowns it was characterized from, standards mixed from known
// recipes, samples near them and the recipes themselves. Every spectrum comes from the
// Kubelka-Munk model of the program, so the demo recipes match their standards.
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

const QString colorantFile = QStringLiteral("Demo colorants");
const QString letdownFile = QStringLiteral("Demo letdowns");
const QString standardFile = QStringLiteral("Demo standards");
const QString sampleFile = QStringLiteral("Demo samples");
const QString recipeFile = QStringLiteral("Demo recipes");
// A fixed time of saving keeps the file identical from build to build.
const QString savedAt = QStringLiteral("2024-01-15 T 10:00:00:000");

// The program's default Saunderson coefficients.
constexpr double k1 = 0.04;
constexpr double ka2 = 0.65, kb2 = 0.06, kc2 = 1.0, kd2 = 0.4;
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

struct DemoColorant
{
    QString name;
    int nature;  // 1 white, 2 black, 0 other
    double price;
    double (*absorption)(double wavelength);
    double (*scattering)(double wavelength);
};

const DemoColorant demoColorants[] = {
    {"White", 1, 3.5, [](double w) { return 0.003 + 0.5 * std::exp(-(w - 400) / 8); },
     [](double w) { return 1.0 + 0.3 * (710 - w) / 310; }},
    {"Black", 2, 6.0, [](double w) { return 12.0 - 2.0 * (w - 400) / 310; }, [](double) { return 0.4; }},
    {"Yellow", 0, 12.0, [](double w) { return 0.05 + 9.0 * edge(w, 490, 10); }, [](double) { return 0.3; }},
    {"Orange", 0, 14.0, [](double w) { return 0.05 + 10.0 * edge(w, 550, 10); }, [](double) { return 0.3; }},
    {"Red", 0, 18.0, [](double w) { return 0.08 + 11.0 * edge(w, 590, 12); }, [](double) { return 0.35; }},
    {"Violet", 0, 22.0, [](double w) { return 0.1 + 8.0 * gauss(w, 560, 45); }, [](double) { return 0.2; }},
    {"Blue", 0, 16.0, [](double w) { return 0.1 + 7.0 * gauss(w, 630, 60) + 1.5 * gauss(w, 400, 30); },
     [](double) { return 0.25; }},
    {"Green", 0, 15.0,
     [](double w) { return 0.1 + 7.0 * gauss(w, 420, 35) + 7.0 * (1 - edge(w, 610, 15)); },
     [](double) { return 0.25; }},
};
constexpr int colorantCount = int(sizeof demoColorants / sizeof demoColorants[0]);
constexpr int white = 0;

// Number of a colorant in its file, by name.
int numeroOf(const QString &name)
{
    for (int i = 0; i < colorantCount; ++i) {
        if (demoColorants[i].name == name)
            return i + 1;
    }
    return 0;
}

// K and S per unit concentration, with a little saturation: K(c) = a1 c + a2 c^2 (fit type 1).
tx::colorant coefficientsOf(const DemoColorant &source)
{
    tx::colorant record;
    for (int band = 0; band < tx::bandCount; ++band) {
        const double wavelength = kq::ColourSchema::wavelength(band);
        const double k = source.absorption(wavelength);
        const double s = source.scattering(wavelength);
        record.coefK[band] = kq::ColourSchema::storedReal(k);
        record.coefK[tx::bandCount + band] = kq::ColourSchema::storedReal(-0.1 * k);
        record.coefS[band] = kq::ColourSchema::storedReal(s);
        record.coefS[tx::bandCount + band] = kq::ColourSchema::storedReal(-0.05 * s);
        record.typek[band] = 1;
        record.typeS[band] = 1;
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

Mixture mix(const Recipe &recipe)
{
    QVector<tx::colorant> colorants;
    QVector<tx::letdown> elements(recipe.size());
    for (int i = 0; i < recipe.size(); ++i) {
        colorants << coefficientsOf(demoColorants[numeroOf(recipe[i].colorant) - 1]);
        elements[i].cc = recipe[i].concentration;
    }
    tx::letdown first;
    first.cc = recipe[0].concentration;
    tx::evaluateColorant(colorants[0], first);
    const double coefficients[5] = {k1, ka2, kb2, kc2, kd2};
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

bool writeColorants(Writer &writer)
{
    for (int i = 0; i < colorantCount; ++i) {
        const DemoColorant &source = demoColorants[i];
        const tx::colorant record = coefficientsOf(source);
        const int numero = i + 1;
        if (!writer.insert("MATIERES", {"numero", "nom", "fichier", "K1", "prix", "nature"},
                           {numero, source.name, colorantFile, k1, source.price, source.nature})
            || !writer.insert("COEFK", kq::ColourSchema::columns("COEFK"),
                              QVariantList{colorantFile, numero} + values(record.coefK, 3 * tx::bandCount)
                                  + values(record.typek, tx::bandCount))
            || !writer.insert("COEFS", kq::ColourSchema::columns("COEFS"),
                              QVariantList{colorantFile, numero} + values(record.coefS, 3 * tx::bandCount)
                                  + values(record.typeS, tx::bandCount))) {
            return false;
        }
    }
    return writer.insert("COEFK2", {"MODESOFT", "ka2", "kb2", "kc2", "kd2"}, {0, ka2, kb2, kc2, kd2});
}

bool writeSpectrum(Writer &writer, const QString &table, const QString &file, int numero,
                   const QString &name, const Mixture &mixture)
{
    return writer.insert(table, QStringList{"fichier", "numero", "nom", "modemesure", "uv"} + bands("ref%1"),
                         QVariantList{file, numero, name, 1, 0} + values(mixture.reflectance, tx::bandCount));
}

// One letdown of a colorant with white: its spectrum, its letdown row and its K and S, as the
// characterization window stores them.
bool writeLetdown(Writer &writer, int colorant, double concentration, int spectrumNumero, int formulaNumero)
{
    const QString name = QStringLiteral("%1 %2%").arg(demoColorants[colorant].name).arg(qRound(concentration * 100));
    const Mixture mixture = mix({{demoColorants[colorant].name, concentration},
                                 {demoColorants[white].name, 1.0 - concentration}});
    const QStringList columns = QStringList{"fichier", "numero", "nom", "estCoupage"} + bands("ref%1")
                                + QStringList{"fichMatiere", "nbMatieresConstituantes", "numMatiere1",
                                              "concentration1", "numMatiere2", "concentration2", "operateur",
                                              "dateHeure", "spectresNumero", "spectresFichier"};
    const QVariantList row = QVariantList{colorantFile, formulaNumero, name, 1}
                             + values(mixture.reflectance, tx::bandCount)
                             + QVariantList{colorantFile, 2, colorant + 1, concentration, white + 1,
                                            1.0 - concentration, "K&S", savedAt, spectrumNumero, letdownFile};
    QVariantList flags;
    for (int band = 0; band < 2 * tx::bandCount; ++band)
        flags << 1;
    return writeSpectrum(writer, "SPECTRES", letdownFile, spectrumNumero, name, mixture)
           && writer.insert("FORMULES", columns, row)
           && writer.insert("KS",
                            QStringList{"fichFormule", "numFormule"} + bands("K_%1") + bands("S_%1")
                                + bands("K_%1_Ok") + bands("S_%1_Ok"),
                            QVariantList{colorantFile, formulaNumero} + values(mixture.K, tx::bandCount)
                                + values(mixture.S, tx::bandCount) + flags);
}

bool writeLetdowns(Writer &writer)
{
    const double concentrations[] = {0.01, 0.05, 0.1, 0.25};
    int numero = 0;
    for (int colorant = 0; colorant < colorantCount; ++colorant) {
        if (demoColorants[colorant].nature != 0)
            continue;
        for (double concentration : concentrations) {
            ++numero;
            if (!writeLetdown(writer, colorant, concentration, numero, numero))
                return false;
        }
    }
    return true;
}

struct Standard
{
    QString name;
    Recipe recipe;
};

const QVector<Standard> &standards()
{
    static const QVector<Standard> list = {
        {"Sky blue", {{"White", 0.95}, {"Blue", 0.04}, {"Green", 0.01}}},
        {"Sunflower", {{"White", 0.80}, {"Yellow", 0.17}, {"Orange", 0.03}}},
        {"Brick", {{"White", 0.55}, {"Red", 0.30}, {"Orange", 0.10}, {"Black", 0.05}}},
        {"Lavender", {{"White", 0.90}, {"Violet", 0.07}, {"Blue", 0.03}}},
        {"Olive", {{"White", 0.70}, {"Yellow", 0.20}, {"Green", 0.06}, {"Black", 0.04}}},
        {"Stone grey", {{"White", 0.92}, {"Black", 0.02}, {"Orange", 0.03}, {"Blue", 0.03}}},
    };
    return list;
}

// A batch off its standard: one colorant a little too strong.
Recipe batchOf(const Recipe &recipe, int component, double factor)
{
    Recipe batch = recipe;
    batch[component].concentration *= factor;
    return batch;
}

// A recipe row as the formulation windows save it.
bool writeRecipe(Writer &writer, int numero, const Standard &standard, const Mixture &mixture)
{
    QStringList columns{"nom", "fichier", "numero", "fichMatiere", "nbMatieresConstituantes",
                        "epaisseur", "epaisseurN", "quantiteTotale"};
    QVariantList row{standard.name, recipeFile, numero, colorantFile, standard.recipe.size(), 1, 1,
                     quantityForFormulation};
    columns << bands("ref%1");
    row << values(mixture.reflectance, tx::bandCount);
    for (int i = 0; i < standard.recipe.size(); ++i) {
        columns << QStringLiteral("numMatiere%1").arg(i + 1);
        row << numeroOf(standard.recipe[i].colorant);
    }
    for (int i = 0; i < standard.recipe.size(); ++i) {
        columns << QStringLiteral("concentration%1").arg(i + 1);
        row << standard.recipe[i].concentration;
    }
    return writer.insert("FORMULES", columns, row);
}

bool writeStandardsSamplesAndRecipes(Writer &writer)
{
    int sampleNumero = 0;
    for (int i = 0; i < standards().size(); ++i) {
        const Standard &standard = standards()[i];
        const Mixture mixture = mix(standard.recipe);
        if (!writeSpectrum(writer, "STANDARD", standardFile, i + 1, standard.name, mixture)
            || !writeRecipe(writer, i + 1, standard, mixture)) {
            return false;
        }
        const Mixture batches[] = {mix(batchOf(standard.recipe, 1, 1.06)),
                                   mix(batchOf(standard.recipe, standard.recipe.size() - 1, 0.93))};
        for (int batch = 0; batch < 2; ++batch) {
            const QString name = QStringLiteral("%1 batch %2").arg(standard.name).arg(batch + 1);
            if (!writeSpectrum(writer, "SPECTRES", sampleFile, ++sampleNumero, name, batches[batch]))
                return false;
        }
    }
    return true;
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
                       && writeColorants(writer) && writeLetdowns(writer)
                       && writeStandardsSamplesAndRecipes(writer) && run(connection, "COMMIT");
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
