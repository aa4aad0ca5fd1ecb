#pragma once

#include "AppFolderFixture.h"
#include "QualityControlEx.h"
#include "SampleEx.h"

#include <QSettings>

#include <algorithm>

using kq::model;

// A fresh application folder and an empty process-wide working model for one test: the
// model outlives every window, so each test starts and ends with no standard, no samples
// and no pending opacity measurement.
class QualityListFixture
{
public:
    QualityListFixture() { clearModel(); }
    ~QualityListFixture() { clearModel(); }


    // Also rebuilds the illuminant tables from the fixture folder's settings.
    static void clearModel()
    {
        model().clear();
    }

    void setSetting(const QString &key, const QVariant &value) const
    {
        QSettings settings(m_folder.filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
        settings.setValue(key, value);
    }

    const AppFolderFixture &folder() const { return m_folder; }

    // A visible entry with the same reflectance in every band.
    static kq::SampleEx flatEntry(const QString &name, double percent)
    {
        tx::sample record;
        std::fill(std::begin(record.reflectance), std::end(record.reflectance), percent);
        record.flag_spec = 1;
        record.visible = 1;
        return kq::SampleEx(name, record, kq::OriginNone);
    }

private:
    AppFolderFixture m_folder;
};
