#pragma once

#include "ColorantIdentity.h"
#include "ColorantStore.h"
#include "LetdownKS.h"
#include "QualityControlEx.h"
#include "Records.h"

#include <QButtonGroup>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;

namespace Ui {
class Characterization;
}

// The window in which the operator builds the Kubelka-Munk description of one colorant
// from measured letdowns: choose the colorant file and the colorant, drop letdown curves of
// a spectral file onto the letdown box, give each its concentration and the colorant it is
// mixed with, inspect the per-band results and set K1.
//
// The window owns none of the data it works on: the letdowns, their identities, pair tables
// and sources and the colorant's coefficients live in the working model, which the K/S
// dialogs, charts and fitting view share. Item i of the letdown box is always letdown i.
class Characterization : public QWidget
{
    Q_OBJECT

public:
    explicit Characterization(QWidget *parent = nullptr);
    ~Characterization() override;

    // Makes the spectral file of that name current; a name not listed changes nothing.
    void setSpectralFile(const QString &file);
    // Makes the colorant file and then the colorant current, both names compared exactly.
    void setColorant(const QString &file, const QString &name);
    void updateLanguage();

    // Column 0 for the names, then one column per band.
    void setTableHeader();
    // The pair rows and the mean row of that letdown, K or S as the radio buttons say.
    void fillTable(int letdown);
    // One row per letdown and an empty last one; two rows without letdowns.
    void updateTableRowCount();
    void setConcentrationValidator();

    // K_2 and S_2 of every letdown from the stored coefficients of its colorant to mix.
    void computeMixComponents();
    // The letdowns whose K and S outliers are judged against at a band.
    void referenceLetdowns(int band, int &kReference, int &sReference) const;

    // The colorant under characterization: file, name and MATIERES number (0 for a new one).
    const kq::ColorantIdentity &colorantIdentity() const { return identity; }
    // The spectral file and number each letdown was read from, in letdown order.
    const QVector<kq::LetdownSource> &origins() const { return letdownOrigins; }
    // The working set's letdowns, which the fitting view edits in place.
    QVector<tx::letdown> &workingLetdowns() const { return *letdowns; }

public slots:
    void updateUi();
    // The file lists of the same database again, with the chosen colorant file, colorant
    // and spectral file kept: the working set stays theirs. A database that another program
    // holds leaves them as they are, to be read again once the file is free.
    void refreshLists();
    void ksModify();
    void on_comboBox_spectral_file_currentIndexChanged(const QString &text);
    void on_comboBox_colorant_file_currentIndexChanged(const QString &text);
    void on_comboBox_colorant_currentIndexChanged(const QString &text);
    void letdownChange(const QString &text);
    void on_pushButton_ks_clicked();
    void on_lineEdit_k1_returnPressed();
    void on_pushButton_k1_clicked();
    void on_pushButton_verify_clicked();
    void on_pushButton_save_clicked();
    void on_pushButton_delete_all_clicked();
    void on_pushButton_use_all_clicked();
    void on_pushButton_used_clicked();
    void on_pushButton_not_used_clicked();
    void on_comboBox_letdown_currentIndexChanged(int index);
    void on_comboBox_colorant_to_mix_currentIndexChanged(int index);
    void on_lineEdit_concentration_letdown_returnPressed();
    void on_lineEdit_price_returnPressed();
    void colorEditFinish(const QString &text);
    void colorFileEditFinish(const QString &text);
    void on_lineEdit_concentration_letdown_editingFinished();

private:
    void fillFitModels();
    void redrawTable();
    void reloadAfterDatabaseEdit();
    void reloadFileList(QComboBox *box, const QStringList &files);
    void reloadKeepingChoice(QComboBox *box, const QStringList &files);
    // The files of the database, or false when another program held it.
    bool readFiles(QStringList &colorantFiles, QStringList &spectralFiles);
    void fillLetdownBox();
    void clearLetdownBox();
    bool hasKSInputs();
    void characterizeSingleLetdown();
    bool refusesConcentrations();
    tx::KSFitSettings fitSettings() const;
    kq::SampleEx verificationSample(int letdown, const QVector<double> &saunderson) const;
    bool hasCurrentLetdown() const;
    bool refusesEmptyData();
    void markSelectedCells(char flag);
    void showLetdownConcentration(int index);
    void chooseColorantToMix(int index);
    bool readLowestReflectance(double *lowest);
    void storeK1(double k1);
    void setAllOwnFlags();
    void clearWorkingSet();

    // Saving through the colorant store, in one transaction.
    bool refusesToSave();
    ColorantWorkingSet workingSet() const;
    int checkedNature() const;
    double typedPrice() const;
    void takeSavedNumero(int numero);
    void reloadColorantFiles(bool reportsFailure);

    // The intake (CharacterizationIntake.cpp): dropped curves and the chosen colorant's
    // stored letdowns into the working set.
    bool hasColorantNames();
    bool hasNamesForIntake();
    bool refusesTooManyLetdowns(int count);
    void letdownIntake();
    bool takeLetdown(int row);
    QVector<double> saundersonCoefficients() const;
    void loadStoredColorant();
    void showNature(int nature);
    void showStoredLetdowns(const QVector<StoredLetdown> &stored);

    Ui::Characterization *ui;
    QVector<tx::letdown> *letdowns;
    QVector<kq::ColorantIdentity> *letdownIdentities;
    QVector<tx::letdownTable> *letdownTables;
    QVector<kq::LetdownSource> *letdownSources;
    QVector<kq::LetdownSource> letdownOrigins;
    tx::colorant *colorant;
    QButtonGroup ksGroup;
    QVector<int> curveNumeros;
    QString colorantFile;
    QString colorantName;
    int colorantNumero = 0;
    kq::ColorantIdentity identity;
    bool temporaryVerification = false;
    // The file lists could not be read: another program held the database.
    bool m_listsUnread = false;

    // The drop target reports each dropped curve; the first report of a drop takes all the
    // selected curves, and the reports of the others, still to come, are passed over.
    QStringList m_dropReportsToSkip;
};
