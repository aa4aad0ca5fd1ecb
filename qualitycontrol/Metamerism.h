#pragma once

#include <QWidget>

class QLabel;

namespace kq {
class SampleEx;
}

namespace Ui {
class Metamerism;
}

// The standard and one sample side by side under the three quality-control illuminants:
// the standard's coordinates, the sample's differences and both display colours. A
// snapshot of the working model, filled again at each opening.
class Metamerism : public QWidget
{
    Q_OBJECT

public:
    explicit Metamerism(QWidget *parent = nullptr);
    ~Metamerism() override;

    void setIlluminantNames();
    // Table row 1 and up: row n is sample n - 1; the caller makes sure there is a standard.
    void showSample(int row);

private:
    void initStyle();
    void showIlluminant(int illuminant, const kq::SampleEx &standard, const kq::SampleEx &sample);

    // The value labels and swatches of one illuminant's grid.
    struct IlluminantBlock
    {
        QLabel *coordinates[3];
        QLabel *differences[4];
        QWidget *standard;
        QWidget *sample;
    };
    IlluminantBlock illuminantBlock(int illuminant) const;

    Ui::Metamerism *ui;
};
