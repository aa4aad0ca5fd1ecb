// Writes a user manual from its source text, as the build does for every language:
//   MakeManual <source.txt> <output.doc>                 a Rich Text document
//   MakeManual <source.txt> <output.pdf> <font file>     a PDF with that font embedded
// The source is UTF-8 text: "# " starts the title line, "## " a chapter heading, "- " an
// item of a list; other lines are running text, and a blank line ends a paragraph.
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringList>
#include <QTextDocument>
#include <QTextStream>

#include <cstdio>

namespace {

// One unit of the manual. The text is kept without its marker and unescaped, because rtfDocument()
// and html() each escape it for their own format. Both switch over the kind, so a new kind needs a
// case in each.
struct Block
{
    enum Kind { Title, Chapter, Paragraph, Item } kind;
    QString text;
};

// Turns the source into a flat list in reading order. The lines "- one", "two", a blank line and
// "three" give an Item "one two" and a Paragraph "three".
QVector<Block> parse(const QString &source)
{
    QVector<Block> blocks;
    // True only while the last block is an Item or Paragraph that can take more lines, so
    // blocks.last() below is never called on an empty list.
    bool inParagraph = false;
    for (const QString &raw : source.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of a CRLF line end, and lets an indented
        // marker count.
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            inParagraph = false;
        } else if (line.startsWith(QLatin1String("## "))) {
            blocks.append({Block::Chapter, line.mid(3)});
            inParagraph = false;
        } else if (line.startsWith(QLatin1String("# "))) {
            blocks.append({Block::Title, line.mid(2)});
            inParagraph = false;
        } else if (line.startsWith(QLatin1String("- "))) {
            blocks.append({Block::Item, line.mid(2)});
            inParagraph = true;
        } else if (inParagraph) {
            blocks.last().text += QLatin1Char(' ') + line;
        } else {
            blocks.append({Block::Paragraph, line});
            inParagraph = true;
        }
    }
    return blocks;
}

// RTF keeps to 7-bit text: other characters go as \uN with a ? for readers without Unicode.
QString rtfText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + QString(c);
        else if (code < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(static_cast<short>(code));
    }
    return out;
}

QByteArray rtfDocument(const QVector<Block> &blocks)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                                 "{\\fonttbl{\\f0\\fswiss Arial;}}\n");
    for (const Block &block : blocks) {
        switch (block.kind) {
        case Block::Title:
            // \pard at the start of each block drops the paragraph settings of the one before,
            // such as this centring. It leaves character settings alone, so bold and size are set
            // back by hand. \fs counts half points: 40 is 20 points.
            rtf += QStringLiteral("\\pard\\qc\\sb240\\sa360\\b\\fs40 %1\\b0\\fs22\\par\n").arg(rtfText(block.text));
            break;
        case Block::Chapter:
            rtf += QStringLiteral("\\pard\\sb360\\sa120\\b\\fs30 %1\\b0\\fs22\\par\n").arg(rtfText(block.text));
            break;
        case Block::Item:
            // The negative first-line indent hangs the bullet to the left of the wrapped text.
            rtf += QStringLiteral("\\pard\\fi-240\\li480\\sa60\\fs22 \\bullet\\tab %1\\par\n").arg(rtfText(block.text));
            break;
        case Block::Paragraph:
            rtf += QStringLiteral("\\pard\\sa120\\fs22 %1\\par\n").arg(rtfText(block.text));
            break;
        }
    }
    rtf += QStringLiteral("}\n");
    // Nothing is lost here, since rtfText() has left only 7-bit characters.
    return rtf.toLatin1();
}

QString html(const QVector<Block> &blocks)
{
    QString out;
    bool inList = false;
    for (const Block &block : blocks) {
        // Items carry no list of their own, so the first block of another kind closes the open
        // one.
        if (inList && block.kind != Block::Item) {
            out += QStringLiteral("</ul>");
            inList = false;
        }
        const QString text = block.text.toHtmlEscaped();
        switch (block.kind) {
        case Block::Title:
            out += QStringLiteral("<h1 align=\"center\">%1</h1>").arg(text);
            break;
        case Block::Chapter:
            out += QStringLiteral("<h2>%1</h2>").arg(text);
            break;
        case Block::Item:
            if (!inList)
                out += QStringLiteral("<ul>");
            inList = true;
            out += QStringLiteral("<li>%1</li>").arg(text);
            break;
        case Block::Paragraph:
            out += QStringLiteral("<p>%1</p>").arg(text);
            break;
        }
    }
    // Closes a list that runs to the end of the manual.
    return inList ? out + QStringLiteral("</ul>") : out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The bytes go to a temporary file that replaces the target only on commit(), so a short write
    // leaves the old file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The font goes into the PDF, so that the text reads where the font is not installed.
bool writePdf(const QString &path, const QVector<Block> &blocks, const QString &fontFile)
{
    const int font = QFontDatabase::addApplicationFont(fontFile);
    // A font that fails to load has the id -1, which gives an empty list, so one test covers both.
    const QStringList families = QFontDatabase::applicationFontFamilies(font);
    if (families.isEmpty()) {
        std::fprintf(stderr, "MakeManual: no font in %s\n", qUtf8Printable(fontFile));
        return false;
    }
    QTextDocument document;
    document.setDefaultFont(QFont(families.first(), 11));
    document.setHtml(html(blocks));
    const QString temporary = path + QStringLiteral(".part");
    {
        // The inner scope destroys the writer, and so finishes and closes the PDF, before it is
        // renamed.
        QPdfWriter writer(temporary);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        writer.setTitle(blocks.isEmpty() ? QString() : blocks.first().text);
        writer.setCreator(QStringLiteral("Tintrix"));
        document.print(&writer);
    }
    // QFile::rename() does not overwrite, so the old file has to go first.
    QFile::remove(path);
    return QFile::rename(temporary, path);
}

} // namespace

int main(int argc, char *argv[])
{
    // The font database and text layout used by writePdf() need a QGuiApplication.
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: MakeManual <source> <output.doc|output.pdf> [font file]\n");
        return 2;
    }
    QFile source(arguments[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "MakeManual: cannot read %s\n", qUtf8Printable(arguments[1]));
        return 1;
    }
    const QVector<Block> blocks = parse(QString::fromUtf8(source.readAll()));
    const QString output = arguments[2];
    bool written = false;
    if (output.endsWith(QLatin1String(".pdf")))
        written = arguments.size() > 3 && writePdf(output, blocks, arguments[3]);
    else
        written = writeFile(output, rtfDocument(blocks));
    // A PDF requested without a font file also ends here, with nothing written.
    if (!written)
        std::fprintf(stderr, "MakeManual: cannot write %s\n", qUtf8Printable(output));
    return written ? 0 : 1;
}
