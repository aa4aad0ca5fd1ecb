/*
 * Renders a computed recipe as plain text or HTML and carries it out of the program, either to a
 * file or into the database. The two render functions only build strings, taking the colorants and
 * the predicted spectrum from the recipe. exportRecipeText expects the finished text, whereas
 * saveRecipeWithDialog takes the recipe itself and runs its own modal dialog. Both report failures
 * to the user in message boxes, with texts looked up in the caller's translation context.
 */
#include "RecipeOutputs.h"

#include "CheckedFileWrite.h"
#include "FileChooser.h"
#include "FormulaEx.h"
#include "MessageBox.h"
#include "OpenLocalFile.h"
#include "Records.h"
#include "TxSql.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

namespace {

// The headings of the text file and the HTML view belong to the formulation window.
const char *const headingContext = "FormulationByCombinations";

QString number(double value)
{
    // Large values switch to an exponent: 1234567 becomes 1.23457e+06.
    return QString::number(value, 'g', 6);
}

QString htmlRow(const QString &first, const QString &second)
{
    // Each cell is formatted on its own before joining, so a "%1" inside a colorant name is not
    // replaced by the second value. The cells go in as HTML, so the caller must escape free text
    // first. The runs of spaces lie between cells and do not show in the rendered table.
    return QStringLiteral("<tr>") + QString(23, QLatin1Char(' ')) + QStringLiteral("<td align='left'>%1</td>").arg(first)
           + QString(16, QLatin1Char(' ')) + QStringLiteral("<td align='left'>%1</td>").arg(second)
           + QString(16, QLatin1Char(' ')) + QStringLiteral("</tr>");
}

QString htmlHeader(const QString &first, const QString &second)
{
    return QStringLiteral("<table cellspacing='5' cellpadding='5'><tr><th>") + first
           + QStringLiteral("</th><th>") + second + QStringLiteral("</th></tr>");
}

} // namespace

QString recipeText(const kq::FormulaEx &recipe, RecipeHeadings headings)
{
    const bool translated = headings == RecipeHeadings::Translated;
    const QString colorantHeading = translated ? QCoreApplication::translate(headingContext, "[Colorant]")
                                               : QStringLiteral("[Colorant]");
    const QString spectrumHeading = translated ? QCoreApplication::translate(headingContext, "[Wavelength](Reflectance)")
                                               : QStringLiteral("[Wavelength](Reflectance)");
    // "(Qty)" is appended outside the translation, so it reads the same in both heading modes.
    QStringList lines{colorantHeading + QStringLiteral("(Qty)")};
    // The two-argument arg() replaces both places in one pass, so a colorant name that contains
    // "%2" comes out unchanged. Chained calls would put the quantity into the name.
    for (const kq::FormulaColorant &colorant : recipe.colorants())
        lines << QStringLiteral("%1\t=\t%2").arg(colorant.colorant(), number(colorant.quantity()));
    lines << QString() << spectrumHeading;
    const tx::sample predicted = recipe.sample();
    for (int band = 0; band < tx::bandCount; ++band)
        lines << QStringLiteral("%1nm = %2").arg(tx::wavelengthOf(band)).arg(number(predicted.reflectance[band]));
    // join() puts CR LF only between lines; the last line gets its own here.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString recipeHtml(const kq::FormulaEx &recipe)
{
    QString html = htmlHeader(QCoreApplication::translate(headingContext, "Colorant"), QStringLiteral("Qty"));
    // Names are free text and could hold "<" or "&", so they are escaped here; htmlRow does not do
    // it.
    for (const kq::FormulaColorant &colorant : recipe.colorants())
        html += htmlRow(colorant.colorant().toHtmlEscaped(), number(colorant.quantity()));
    html += QStringLiteral("</table>");
    html += htmlHeader(QCoreApplication::translate(headingContext, "Wavelength"),
                       QCoreApplication::translate(headingContext, "Reflectance"));
    const tx::sample predicted = recipe.sample();
    for (int band = 0; band < tx::bandCount; ++band)
        html += htmlRow(QStringLiteral("%1nm").arg(tx::wavelengthOf(band)), number(predicted.reflectance[band]));
    return html + QStringLiteral("</table>");
}

void exportRecipeText(QWidget *parent, const char *context, const QString &text)
{
    const QString path = FileChooser::saveFileName(parent, QCoreApplication::translate(context, "save color formula data"),
                                                   QDir::homePath() + QStringLiteral("/Desktop"), QStringLiteral("*.txt"));
    // An empty path means that no file was chosen; nothing is written or opened.
    if (path.isEmpty()) {
        informationBox(QCoreApplication::translate(context, "Please select a save path!"));
        return;
    }
    QString error;
    // The text is encoded as UTF-8 here, and the file is opened only after the write has
    // succeeded.
    if (!tx::writeFileWhole(path, text.toUtf8(), &error)) {
        criticalBox(QCoreApplication::translate(context, "Saving color recipe failed!") + QStringLiteral("\r\n")
                    + path + QStringLiteral("\r\n") + error);
        return;
    }
    openLocalFile(path);
}

bool saveRecipeWithDialog(QWidget *parent, const char *context, const QString &colorantFile,
                          const kq::FormulaEx &recipe)
{
    // A free function has no tr() of its own; this one looks texts up in the context of the
    // calling window.
    auto tr = [context](const char *text) { return QCoreApplication::translate(context, text); };
    kq::TxSql &database = kq::TxSql::instance();
    // Without the list of files there is nothing to choose from; the recipe stays on screen.
    const QStringList files = database.colorantFiles();
    if (!database.passingFailure().isEmpty()) {
        warningBox(database.passingFailure());
        return false;
    }
    QDialog dialog(parent);
    dialog.setFixedSize(200, 160);
    auto *layout = new QGridLayout(&dialog);
    auto *file = new QComboBox(&dialog);
    file->setObjectName(QStringLiteral("comboBox_formula_file"));
    // The operator may type a file name that is not in the list, so the save reads currentText()
    // and not the selected index.
    file->setEditable(true);
    file->addItems(files);
    auto *name = new QLineEdit(&dialog);
    name->setObjectName(QStringLiteral("lineEdit_name"));
    auto *save = new QPushButton(tr("Save"), &dialog);
    save->setObjectName(QStringLiteral("pushButton_save"));
    auto *cancel = new QPushButton(tr("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    layout->addWidget(new QLabel(tr("File"), &dialog), 0, 0);
    layout->addWidget(file, 1, 0);
    layout->addWidget(new QLabel(tr("Name"), &dialog), 2, 0);
    layout->addWidget(name, 3, 0);
    layout->addWidget(save, 4, 0);
    layout->addWidget(cancel, 5, 0);

    // Stays false when the dialog is cancelled, also after failed attempts; only a successful save
    // sets it to true and closes the dialog.
    bool saved = false;
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Capturing by reference works because exec() below blocks until the dialog closes, so the
    // locals outlive every click.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        // Only truly empty texts are refused; neither text is trimmed, so a name of spaces passes
        // this test.
        if (name->text().isEmpty() || file->currentText().isEmpty()) {
            warningBox(tr("File name or color material name cannot be empty!"));
            return;
        }
        QString error;
        saved = database.saveFormula(colorantFile, file->currentText(), name->text(), recipe, &error);
        // A refused or failed save keeps the dialog with what was typed: Save again, or Cancel.
        if (!saved) {
            warningBox(error);
            return;
        }
        dialog.accept();
    });
    dialog.exec();
    return saved;
}
