/*
 * Fills a fixed grid of labels and swatches that compares the standard with one sample under three
 * illuminants. showSample reads both entries from the model and calls showIlluminant for each
 * illuminant, which gets its widgets from illuminantBlock and its numbers from the matching result
 * block. Nothing is kept between calls or updated by itself, so a change in the model shows only
 * after another showSample. The illuminant names are set separately by setIlluminantNames.
 */
#include "Metamerism.h"
#include "ui_Metamerism.h"

#include "IlluminantSlots.h"
#include "QualityControlEx.h"
#include "Settings.h"

#include <QColor>
#include <QLabel>

namespace {

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// The colour shows as the background only because initStyle gave the swatches the Base role. The
// tool tip gives the colour in the form #rrggbb.
void paintSwatch(QWidget *widget, const QColor &color)
{
    QPalette palette;
    palette.setBrush(QPalette::Base, QBrush(color));
    widget->setPalette(palette);
    widget->setToolTip(color.name());
}

} // namespace

Metamerism::Metamerism(QWidget *parent) : QWidget(parent), ui(new Ui::Metamerism)
{
    ui->setupUi(this);
    initStyle();
}

Metamerism::~Metamerism()
{
    delete ui;
}

void Metamerism::initStyle()
{
    // Starting from the widget's own font keeps its family; only weight and size change.
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(18);
    for (QLabel *label :
         {ui->label_standar, ui->label_sample, ui->label_ill_1, ui->label_ill_2, ui->label_ill_3})
        label->setFont(bold);
    for (QWidget *widget : {ui->widget_ill_1_standar, ui->widget_ill_2_standar, ui->widget_ill_3_standar,
                            ui->widget_ill_1_sample, ui->widget_ill_2_sample, ui->widget_ill_3_sample})
        widget->setBackgroundRole(QPalette::Base);
}

void Metamerism::setIlluminantNames()
{
    const QStringList names = illuminantNames();
    // value() returns an empty string for a missing entry, so a short list leaves a label blank.
    ui->label_ill_1->setText(names.value(0));
    ui->label_ill_2->setText(names.value(1));
    ui->label_ill_3->setText(names.value(2));
}

void Metamerism::showSample(int row)
{
    const kq::QualityControlEx *model = kq::QualityControlEx::instance();
    const kq::SampleEx standard = model->standarSamples().value(0);
    // Row 1 is the sample at index 0. A row outside the list gives a default-constructed entry,
    // because value() does not fail as at() would.
    const kq::SampleEx sample = model->samples().value(row - 1);
    // Both names are taken under illuminant 0, whichever illuminants the grid shows below.
    ui->label_standar->setText(standard.name(0));
    ui->label_sample->setText(sample.name(0));
    for (int illuminant = 0; illuminant < 3; ++illuminant)
        showIlluminant(illuminant, standard, sample);
}

void Metamerism::showIlluminant(int illuminant, const kq::SampleEx &standard, const kq::SampleEx &sample)
{
    const IlluminantBlock block = illuminantBlock(illuminant);
    const double *coordinates = resultsUnder(standard.sample(), illuminant);
    const double *differences = resultsUnder(sample.sample(), illuminant);
    // The coordinates are slots 0 to 2 of the standard's block.
    for (int i = 0; i < 3; ++i)
        block.coordinates[i]->setText(twoDecimals(coordinates[i]));
    // The differences come from the sample's block, slots 3 to 6: i = 0 reads slot 3 and i = 3
    // reads the total in slot 6.
    for (int i = 0; i < 4; ++i)
        block.differences[i]->setText(twoDecimals(differences[3 + i]));
    paintSwatch(block.standard, standard.color(illuminant));
    paintSwatch(block.sample, sample.color(illuminant));
}

// The illuminant counts from 0 but the widget names count from 1, so 1 selects the ill_2 widgets.
// The default case serves 0 and any other value.
Metamerism::IlluminantBlock Metamerism::illuminantBlock(int illuminant) const
{
    switch (illuminant) {
    case 1:
        // The order of the labels must follow the result slots, L, a, b and then dL, da, db, dE,
        // because showIlluminant matches them by position alone.
        return {{ui->label_ill_2_L_value, ui->label_ill_2_a_value, ui->label_ill_2_b_value},
                {ui->label_ill_2_dL_value, ui->label_ill_2_da_value, ui->label_ill_2_db_value,
                 ui->label_ill_2_dE_value},
                ui->widget_ill_2_standar,
                ui->widget_ill_2_sample};
    case 2:
        return {{ui->label_ill_3_L_value, ui->label_ill_3_a_value, ui->label_ill_3_b_value},
                {ui->label_ill_3_dL_value, ui->label_ill_3_da_value, ui->label_ill_3_db_value,
                 ui->label_ill_3_dE_value},
                ui->widget_ill_3_standar,
                ui->widget_ill_3_sample};
    default:
        return {{ui->label_ill_1_L_value, ui->label_ill_1_a_value, ui->label_ill_1_b_value},
                {ui->label_ill_1_dL_value, ui->label_ill_1_da_value, ui->label_ill_1_db_value,
                 ui->label_ill_1_dE_value},
                ui->widget_ill_1_standar,
                ui->widget_ill_1_sample};
    }
}
