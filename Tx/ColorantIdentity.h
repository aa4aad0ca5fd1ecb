#pragma once

#include <QString>

namespace kq {

// Names a colorant, or one letdown curve of the colorant under characterization, by the
// keys under which the colour database stores it.
class ColorantIdentity
{
public:
    ColorantIdentity() = default;
    ColorantIdentity(const QString &file, const QString &name, const QString &spectralFile,
                     const QString &label)
        : m_file(file), m_name(name), m_spectralFile(spectralFile), m_label(label)
    {
    }

    // MATIERES.fichier; for a letdown curve the colorant file under characterization.
    QString file() const { return m_file; }
    void setFile(const QString &file) { m_file = file; }

    // MATIERES.nom; for a letdown curve the name it is listed under.
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // SPECTRES.fichier of a letdown curve; empty for a colorant.
    QString spectralFile() const { return m_spectralFile; }
    void setSpectralFile(const QString &file) { m_spectralFile = file; }

    // The text shown for a letdown curve in the letdown list.
    QString label() const { return m_label; }
    void setLabel(const QString &label) { m_label = label; }

    // A colorant's MATIERES number (0 before it is saved), or a curve's SPECTRES number.
    int numero() const { return m_numero; }
    void setNumero(int numero) { m_numero = numero; }

    // MATIERES number of the colorant a letdown is mixed with; 0 when none.
    int mixNumero() const { return m_mixNumero; }
    void setMixNumero(int numero) { m_mixNumero = numero; }

    // Every key back to the empty identity.
    void clear() { *this = ColorantIdentity(); }

private:
    QString m_file = QLatin1String("");
    QString m_name = QLatin1String("");
    QString m_spectralFile = QLatin1String("");
    QString m_label = QLatin1String("");
    qint32 m_numero = 0;
    qint32 m_mixNumero = 0;
};

} // namespace kq
