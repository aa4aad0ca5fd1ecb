#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

// The folders of the tree are layers, listed from the bottom up in layers.txt at the top of
// the tree. A source file may include headers of its own layer and of the layers below it.
// Include lines name headers bare and the targets' include paths find them, so a header is
// known by its file name alone: two headers of one name would make the include path decide,
// and count as a fault of their own. A form's promoted widgets count as includes: the
// compiled form includes their headers.
namespace {

const QStringList sourcePatterns{QStringLiteral("*.h"), QStringLiteral("*.hpp"), QStringLiteral("*.cpp"),
                                 QStringLiteral("*.cc"), QStringLiteral("*.c"), QStringLiteral("*.ui")};

bool isHeader(const QString &path)
{
    return path.endsWith(QLatin1String(".h")) || path.endsWith(QLatin1String(".hpp"));
}

// The layer names, bottom first, without the comment and blank lines.
QStringList readLayers(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList layers;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            layers << line;
    }
    return layers;
}

// Source files relative to root. Hidden folders and build trees (a folder with a
// CMakeCache.txt, as build/ inside the tree) are no sources.
void collectSources(const QDir &root, const QString &folder, QStringList &files)
{
    const QDir dir(root.filePath(folder));
    if (!folder.isEmpty() && dir.exists(QStringLiteral("CMakeCache.txt")))
        return;
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    for (const QString &name : dir.entryList(sourcePatterns, QDir::Files, QDir::Name))
        files << prefix + name;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        collectSources(root, prefix + name, files);
}

class LayerCheck
{
public:
    LayerCheck(const QString &root, const QStringList &layers) : m_root(root), m_layers(layers)
    {
        collectSources(m_root, QString(), m_files);
        for (const QString &file : m_files) {
            if (isHeader(file))
                m_headers[QFileInfo(file).fileName()] << file;
        }
    }

    // Every fault as a line: a layer without its folder, a file in no layer, two headers of
    // one name, an include from a layer above.
    QStringList faults() const
    {
        QStringList found;
        for (const QString &layer : m_layers) {
            if (!QFileInfo(m_root.filePath(layer)).isDir())
                found << QStringLiteral("layer %1 names no folder").arg(layer);
        }
        for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it) {
            if (it.value().size() > 1)
                found << QStringLiteral("%1 is the name of %2").arg(it.key(), it.value().join(QLatin1String(" and ")));
        }
        for (const QString &file : m_files) {
            if (layerOf(file) < 0)
                found << QStringLiteral("%1 lies in no layer").arg(file);
            else
                found << includesFromAbove(file);
        }
        return found;
    }

private:
    // The index of the deepest listed folder holding the path, -1 when none does.
    int layerOf(const QString &path) const
    {
        int best = -1;
        for (int i = 0; i < m_layers.size(); ++i) {
            const QString &layer = m_layers[i];
            const bool inside = path.startsWith(layer + QLatin1Char('/'));
            if (inside && (best < 0 || layer.size() > m_layers[best].size()))
                best = i;
        }
        return best;
    }

    // The header an include line reaches: a path beside the including file, else the one
    // header of that name in the tree. Empty for system, Qt and generated headers.
    QString resolve(const QString &file, const QString &name) const
    {
        const QString beside = QDir::cleanPath(QFileInfo(file).path() + QLatin1Char('/') + name);
        if (m_files.contains(beside))
            return beside;
        if (name.contains(QLatin1Char('/')))
            return {};
        const QStringList candidates = m_headers.value(name);
        return candidates.size() == 1 ? candidates.first() : QString();
    }

    QStringList includesFromAbove(const QString &file) const
    {
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<]([^\">]+)[\">]"));
        static const QRegularExpression promoted(QStringLiteral("^\\s*<header[^>]*>([^<]+)</header>"));
        QFile source(m_root.filePath(file));
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
            return {QStringLiteral("%1 cannot be read").arg(file)};
        const int layer = layerOf(file);
        QStringList found;
        QTextStream in(&source);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            QRegularExpressionMatch match = include.match(line);
            if (!match.hasMatch())
                match = promoted.match(line);
            if (!match.hasMatch())
                continue;
            const QString header = resolve(file, match.captured(1));
            const int headerLayer = header.isEmpty() ? -1 : layerOf(header);
            if (headerLayer > layer) {
                found << QStringLiteral("%1 includes %2: %3 lies above %4")
                             .arg(file, header, m_layers[headerLayer], m_layers[layer]);
            }
        }
        return found;
    }

    QDir m_root;
    QStringList m_layers;
    QStringList m_files;
    QHash<QString, QStringList> m_headers;
};

void writeFile(const QDir &root, const QString &path, const QByteArray &text)
{
    QVERIFY(root.mkpath(QFileInfo(path).path()));
    QFile file(root.filePath(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), qint64(text.size()));
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void checkNamesEachFault();
    void coreIncludingTheModelFails();
    void treeKeepsItsLayers();
};

// A small tree with one of each fault beside includes that are allowed.
void TestLayers::checkNamesEachFault()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir root(folder.path());
    writeFile(root, "low/Low.h", "#include <QString>\n#include <vector>\n");
    writeFile(root, "low/Low.cpp", "#include \"Low.h\"\n  #  include \"High.h\"\n// #include \"Top.h\"\n");
    writeFile(root, "low/part/Deep.cpp", "#include \"../../high/High.h\"\n#include \"ui_Deep.h\"\n");
    writeFile(root, "low/Same.h", "");
    writeFile(root, "low/Form.ui", "<ui>\n <customwidgets>\n  <customwidget>\n   <header>High.h</header>\n");
    writeFile(root, "high/High.h", "#include \"Low.h\"\n");
    writeFile(root, "high/High.cpp", "#include \"High.h\"\n#include <Top.h>\n");
    writeFile(root, "high/Same.h", "");
    writeFile(root, "high/top/Top.h", "#include \"High.h\"\n");
    writeFile(root, "stray/Stray.cpp", "#include \"Low.h\"\n");
    writeFile(root, "build/CMakeCache.txt", "");
    writeFile(root, "build/Generated.cpp", "#include \"Top.h\"\n");
    writeFile(root, "build/Low.h", "");

    const QStringList faults =
        LayerCheck(root.path(), {"low", "high", "missing", "high/top"}).faults();
    const QStringList expected{
        "layer missing names no folder",
        "Same.h is the name of high/Same.h and low/Same.h",
        "high/High.cpp includes high/top/Top.h: high/top lies above high",
        "low/Form.ui includes high/High.h: high lies above low",
        "low/Low.cpp includes high/High.h: high lies above low",
        "low/part/Deep.cpp includes high/High.h: high lies above low",
        "stray/Stray.cpp lies in no layer",
    };
    QCOMPARE(faults, expected);
}

// The formulas sit below the program's state: a core file that reaches for the working model
// or the log is a fault, with the tree's own list of layers.
void TestLayers::coreIncludingTheModelFails()
{
    const QStringList layers =
        readLayers(QDir(QStringLiteral(TINTRIX_SOURCE_DIR)).filePath(QStringLiteral("layers.txt")));
    QVERIFY(layers.indexOf("Tx") >= 0 && layers.indexOf("model") > layers.indexOf("Tx"));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir root(folder.path());
    for (const QString &layer : layers)
        QVERIFY(root.mkpath(layer));
    writeFile(root, "model/QualityControlEx.h", "#include \"Colorimetry.h\"\n");
    writeFile(root, "model/CLogManager.h", "");
    writeFile(root, "Tx/Colorimetry.h", "");
    writeFile(root, "Tx/Colorimetry.cpp",
              "#include \"Colorimetry.h\"\n#include \"QualityControlEx.h\"\n#include \"CLogManager.h\"\n");

    const QStringList expected{
        "Tx/Colorimetry.cpp includes model/QualityControlEx.h: model lies above Tx",
        "Tx/Colorimetry.cpp includes model/CLogManager.h: model lies above Tx",
    };
    QCOMPARE(LayerCheck(root.path(), layers).faults(), expected);
}

void TestLayers::treeKeepsItsLayers()
{
    const QDir root(QStringLiteral(TINTRIX_SOURCE_DIR));
    const QStringList layers = readLayers(root.filePath(QStringLiteral("layers.txt")));
    QVERIFY2(!layers.isEmpty(), "layers.txt is missing or lists no folder");
    const QStringList faults = LayerCheck(root.path(), layers).faults();
    // One line each: the failure message alone would be cut short.
    for (const QString &fault : faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
}

QTEST_GUILESS_MAIN(TestLayers)
#include "TestLayers.moc"
