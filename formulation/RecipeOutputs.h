#pragma once

#include <QString>

class QWidget;

namespace kq {
class FormulaEx;
}

// The ways a computed recipe leaves the formulation windows: the recipe text file, the
// HTML table of the view dialog and the save dialog that stores it in the database.

// Whether the two headings of the text file follow the language of the formulation
// window or stay as written.
enum class RecipeHeadings { Translated, Fixed };

// The recipe text file: UTF-8 without a byte-order mark, every line ended by CR LF. The
// colorant lines "name<TAB>=<TAB>quantity", an empty line, then "400nm = reflectance" to
// 710 nm; numbers in the general format with six significant digits.
QString recipeText(const kq::FormulaEx &recipe, RecipeHeadings headings);

// Two HTML tables, colorants with their quantities and the predicted reflectance, with the
// names escaped.
QString recipeHtml(const kq::FormulaEx &recipe);

// Asks for a file through the file chooser and writes text there through a temporary
// file, so that an existing file stays as it was when writing fails, then opens it with
// the system's application for it. The messages are translated in context.
void exportRecipeText(QWidget *parent, const char *context, const QString &text);

// The modal save dialog (200 x 160): a formula file, editable and listing the colorant
// files, and a name. Save stores the recipe under colorantFile through kq::TxSql and
// closes; an empty name or file keeps it open after a warning. Texts in context. True
// when the recipe was stored.
bool saveRecipeWithDialog(QWidget *parent, const char *context, const QString &colorantFile,
                          const kq::FormulaEx &recipe);
