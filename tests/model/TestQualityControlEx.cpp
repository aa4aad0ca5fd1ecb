/*
 * Tests the quality control model: its lists of standard and samples, the signals of its slots,
 * the colour values it computes, its snapshots and its spline. Most cases use flat spectra, whose
 * Y equals the reflectance level, so a glance at Y1 tells whether an entry was recomputed. Entries
 * go in either through the slots, which recompute and signal, or straight into the lists, which
 * does neither. Settings are written to the configuration file and take effect when the model
 * rebuilds its tables or takes a snapshot.
 */
#include "AppFolderFixture.h"
#include "ColorSystem.h"
#include "QualityControlEx.h"
#include "Settings.h"
#include "ValueTypes.h"

#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Flat spectra: under every illuminant Y equals the level and a*, b* are 0. The computed
// fields stay zero until the model recomputes the entry.
kq::SampleEx flatEntry(const QString &name, double level)
{
    tx::sample record;
    std::fill(std::begin(record.reflectance), std::end(record.reflectance), level);
    // Marks the record as having a spectrum, so the model derives X, Y and Z from the
    // reflectances.
    record.flag_spec = 1;
    record.visible = 1;
    return kq::SampleEx(name, record, kq::OriginMeasurement);
}

// Gives a level from 10 to 80 by the first letter: 'A' is 65, 65 % 8 is 1, so 20; 'B' gives 30,
// 'S' 40 and 'N' 70. The level is never 0, which keeps an uncomputed Y1 of 0 apart from a computed
// one. The name must not be empty.
double levelOf(const QString &name)
{
    return 10.0 + 10.0 * (name.at(0).unicode() % 8);
}

kq::SampleEx named(const QString &name)
{
    return flatEntry(name, levelOf(name));
}

QStringList names(const QVector<kq::SampleEx> &entries)
{
    QStringList result;
    for (const kq::SampleEx &entry : entries)
        result << entry.name(0);
    return result;
}

// Holds for flat entries only, where Y1 must equal the reflectance. A fresh entry named "A" has Y1
// 0 against a level of 20 and so counts as not computed.
bool isComputed(const kq::SampleEx &entry)
{
    return std::fabs(entry.sample().Y1 - entry.sample().reflectance[0]) < 1e-9;
}

// Also true for a model without entries, so a list signal from an empty model is not marked stale.
bool allComputed(kq::QualityControlEx &model)
{
    const auto all = model.standarSamples() + model.samples();
    return std::all_of(all.begin(), all.end(), isComputed);
}

// Stricter than the negation of allComputed: a single recomputed entry makes it false.
bool noneComputed(kq::QualityControlEx &model)
{
    const auto all = model.standarSamples() + model.samples();
    return std::none_of(all.begin(), all.end(), isComputed);
}

// Every signal of the model in emission order; a list signal that arrives before the
// entries were recomputed is marked stale.
class SignalLog
{
public:
    // The connections have no receiver object and hold this log and the model by reference, so the
    // model must not emit any of these signals once the log is gone.
    explicit SignalLog(kq::QualityControlEx &model)
    {
        using M = kq::QualityControlEx;
        // Builds a slot that looks at the model at the moment of the signal. A list signal sent
        // before recomputing gets "(stale)" added to its name and then fails the comparison with
        // the expected names.
        auto listSignal = [this, &model](const char *name) {
            return [this, &model, name] {
                m_entries << QString::fromLatin1(name) + (allComputed(model) ? "" : "(stale)");
            };
        };
        auto plain = [this](const char *name) { return [this, name] { m_entries << name; }; };
        QObject::connect(&model, &M::standarSampleChanged, listSignal("standarSampleChanged"));
        QObject::connect(&model, &M::sampleChanged, listSignal("sampleChanged"));
        QObject::connect(&model, &M::languageChanged, plain("languageChanged"));
        QObject::connect(&model, &M::ksChanged, plain("ksChanged"));
        QObject::connect(&model, &M::updateKSCurve, plain("updateKSCurve"));
        QObject::connect(&model, &M::enableKSLessage, plain("enableKSLessage"));
        QObject::connect(&model, &M::prenextFlagChanged, [this](bool previous, bool next) {
            m_entries << QStringLiteral("prenextFlagChanged(%1,%2)").arg(previous ? "true" : "false", next ? "true" : "false");
        });
        QObject::connect(&model, &M::autoColorMatching, plain("autoColorMatching"));
        QObject::connect(&model, &M::deleteOrRollBack, plain("deleteOrRollBack"));
        QObject::connect(&model, &M::opacityProcess, plain("opacityProcess"));
        QObject::connect(&model, &M::opacitySend, plain("opacitySend"));
        QObject::connect(&model, &M::visibleChanged, plain("visibleChanged"));
    }

    QStringList entries() const { return m_entries; }

private:
    QStringList m_entries;
};

void writeSetting(const QString &key, const QVariant &value)
{
    // Going out of scope writes the value to the file, so a model that reads its settings
    // afterwards finds it.
    QSettings settings(configFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

} // namespace

class TestQualityControlEx : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults_data();
    void defaults();
    void colorantIdentityClears();
    void instanceIsOneModel();
    void slotsEmitTheirSignal_data();
    void slotsEmitTheirSignal();
    void standardFromRowCopiesEveryMember();
    void settersOfOneEntry();
    void samplesAreComparedWithTheStandard();
    void samplesKeepTheComparisonWhenTheStandardGoes();
    void typedCoordinatesUnderEachIlluminant();
    void typedReflectances();
    void standardWithoutSpectrumKeepsItsXYZ();
    void whitenessWithoutStandard();
    void correctionTargetFollowsOnlyInExpertMode();
    void setCheckedIdRebuildsTheTables();
    void snapshotIsDetachedFromTheModel();
    void snapshotReadsTheSettings();
    void splineWorkedValues();
    void splineOverWavelengths();

private:
    // Declared before the model, so the model is also destroyed first if cleanup() has not run.
    std::unique_ptr<AppFolderFixture> m_folder;
    std::unique_ptr<kq::QualityControlEx> m_model;
};

void TestQualityControlEx::init()
{
    // The folder comes first because the model takes its illuminant tables from the settings.
    m_folder = std::make_unique<AppFolderFixture>();
    m_model = std::make_unique<kq::QualityControlEx>();
}

void TestQualityControlEx::cleanup()
{
    // Reverse order of init(): the model goes while its folder still exists.
    m_model.reset();
    m_folder.reset();
}

void TestQualityControlEx::defaults_data()
{
    QTest::addColumn<bool>("cleared");
    QTest::newRow("new model") << false;
    QTest::newRow("every field changed, then cleared") << true;
}

// Both rows end in the same checks: a cleared model must not differ from a new one. The second row
// first moves the fields away from their defaults, since a field left at its default would pass
// even if clear() forgot it.
void TestQualityControlEx::defaults()
{
    QFETCH(bool, cleared);
    kq::QualityControlEx &changed = *m_model;
    QSignalSpy signalsEmitted(&changed, &kq::QualityControlEx::sampleChanged);
    QSignalSpy standardSignals(&changed, &kq::QualityControlEx::standarSampleChanged);
    QSignalSpy historySignals(&changed, &kq::QualityControlEx::prenextFlagChanged);
    if (cleared) {
        changed.addSample(named("S1"));
        changed.setStandarSample(named("Std"));
        changed.setCorrectionTarget(named("T"));
        changed.letdowns().resize(2);
        // Puts an entry in the history, so that clear() has a history and an index to reset.
        changed.pushRecord();
        changed.letdownIdentities().resize(2);
        changed.letdownTables().resize(1);
        changed.letdownSources() << kq::LetdownSource("F", 3);
        changed.colorant().price = 7.0;
        changed.letdownSamples() << named("L");
        changed.setCheckedId(2);
        changed.setK1(0.5);
        changed.setKa2(0.5);
        changed.setKb2(0.5);
        changed.setKc2(0.5);
        changed.setKd2(0.5);
        changed.setExpertCorrection(true);
        // The default is true, so false is the value that shows whether clear() resets it.
        changed.setCorrectionMode(false);
        changed.setCorrectionOpen(true);
        changed.setCurrentRow(4);
        changed.setOpacityState(2);
        changed.setOpacityReference(3.0);
        changed.setMaximumAddition(5.0);
        changed.setBatchQuantity(6.0);
        // The setters above have emitted signals of their own; the spies are emptied so that the
        // count covers clear() alone.
        signalsEmitted.clear();
        standardSignals.clear();
        historySignals.clear();
        changed.clear();
        QCOMPARE(signalsEmitted.count() + standardSignals.count() + historySignals.count(), 0);
    }
    const kq::QualityControlEx &model = changed;
    QVERIFY(!model.hasStandarSample());
    QVERIFY(model.samples().isEmpty());
    // An empty target is recognised by having the name of a default-constructed entry.
    QCOMPARE(model.correctionTarget().name(0), kq::SampleEx().name(0));
    QVERIFY(model.letdowns().isEmpty() && model.recordHistory().isEmpty());
    QVERIFY(model.letdownIdentities().isEmpty() && model.letdownTables().isEmpty());
    QVERIFY(model.letdownSources().isEmpty() && model.letdownSamples().isEmpty());
    QCOMPARE(model.colorant().price, 0.0);
    QCOMPARE(model.checkedId(), 0);
    // Row and history index use -1 for none, as 0 is a valid position.
    QCOMPARE(model.currentRow(), -1);
    QCOMPARE(model.historyIndex(), -1);
    QVERIFY(model.isCorrectionMode());
    QVERIFY(!model.isExpertCorrection());
    QVERIFY(!model.isCorrectionOpen());
    QCOMPARE(model.opacityState(), 0);
    QCOMPARE(model.opacityReference(), 0.0);
    QCOMPARE(model.maximumAddition(), 100.0);
    QCOMPARE(model.batchQuantity(), 100.0);
    const double coefficients[] = {model.k1(), model.ka2(), model.kb2(), model.kc2(), model.kd2()};
    const double expected[] = {0.04, 0.65, 0.06, 1.0, 0.4};
    // Compared exactly, in the order k1, ka2, kb2, kc2, kd2.
    QVERIFY(std::equal(std::begin(coefficients), std::end(coefficients), std::begin(expected)));
    QCOMPARE(model.illuminants().illuminant3()->flag_use, 1);
}

void TestQualityControlEx::colorantIdentityClears()
{
    kq::ColorantIdentity identity(QStringLiteral("F"), QStringLiteral("Red"), QStringLiteral("S"),
                                  QStringLiteral("Red 5%"));
    identity.setNumero(3);
    identity.setMixNumero(1);
    identity.clear();
    QCOMPARE(identity.file(), QString(""));
    // Qt compares a null string equal to an empty one, so the line above cannot tell them apart.
    QVERIFY(!identity.file().isNull());
    QCOMPARE(identity.name(), QString(""));
    QCOMPARE(identity.spectralFile(), QString(""));
    QCOMPARE(identity.label(), QString(""));
    QCOMPARE(identity.numero(), 0);
    QCOMPARE(identity.mixNumero(), 0);
}

void TestQualityControlEx::instanceIsOneModel()
{
    kq::QualityControlEx *first = kq::QualityControlEx::instance();
    QVERIFY(first);
    QCOMPARE(kq::QualityControlEx::instance(), first);
    // Without a parent, no other QObject deletes the shared model.
    QVERIFY(!first->parent());
}

// Each row names a slot, the lists before the call, and the signals and lists expected after it.
// The argument is a row or an id and is ignored by slots that take neither. An empty standardAfter
// means that no standard is left.
void TestQualityControlEx::slotsEmitTheirSignal_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("withStandard");
    QTest::addColumn<int>("sampleCount");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QString>("standardAfter");
    QTest::addColumn<QStringList>("samplesAfter");

    const QStringList sampleChanged = {"sampleChanged"};
    const QStringList standardChanged = {"standarSampleChanged"};
    const QStringList nothing;
    using L = QStringList;

    QTest::newRow("standard from entry") << "setStandarSample(entry)" << false << 2 << 0 << standardChanged << "N" << L{"A", "B"};
    QTest::newRow("standard from entry replaces") << "setStandarSample(entry)" << true << 2 << 0 << standardChanged << "N" << L{"A", "B"};
    // With a standard, row 0 is the standard itself and row n is sample n - 1; without one, row n
    // is sample n. Choosing the standard as the standard is therefore no change and must be
    // silent.
    QTest::newRow("row 0 with standard") << "setStandarSample(row)" << true << 2 << 0 << nothing << "S" << L{"A", "B"};
    // Row 2 is sample 1, "B". It replaces "S" and also stays among the samples.
    QTest::newRow("row 2 with standard copies") << "setStandarSample(row)" << true << 2 << 2 << sampleChanged << "B" << L{"A", "B"};
    // With no standard to replace, the entry leaves the samples: row 1 is "B", and "A" and "C"
    // remain.
    QTest::newRow("row 1 without standard moves") << "setStandarSample(row)" << false << 3 << 1 << sampleChanged << "B" << L{"A", "C"};
    QTest::newRow("row 0 without standard moves") << "setStandarSample(row)" << false << 3 << 0 << sampleChanged << "A" << L{"B", "C"};
    // One standard and two samples fill rows 0 to 2, so 3 is the first row outside.
    QTest::newRow("row past the end with standard") << "setStandarSample(row)" << true << 2 << 3 << nothing << "S" << L{"A", "B"};
    QTest::newRow("row past the end without standard") << "setStandarSample(row)" << false << 3 << 3 << nothing << "" << L{"A", "B", "C"};
    QTest::newRow("negative row") << "setStandarSample(row)" << true << 2 << -1 << nothing << "S" << L{"A", "B"};
    QTest::newRow("delete standard") << "deleteStandarSample" << true << 2 << 0 << standardChanged << "" << L{"A", "B"};
    QTest::newRow("add entry") << "addSample(entry)" << true << 2 << 0 << sampleChanged << "S" << L{"A", "B", "N"};
    QTest::newRow("add typed entry") << "addSample(keyboard)" << false << 1 << 0 << sampleChanged << "" << L{"A", "N"};
    QTest::newRow("add batch") << "addSamples" << true << 1 << 0 << sampleChanged << "S" << L{"A", "N", "M"};
    QTest::newRow("add typed batch") << "addSamples(keyboard)" << false << 1 << 0 << sampleChanged << "" << L{"A", "N", "M"};
    QTest::newRow("add empty batch") << "addSamples(empty)" << true << 1 << 0 << nothing << "S" << L{"A"};
    // Row 0 deletes the standard, but this slot reports sampleChanged, whereas deleteStandarSample
    // reports standarSampleChanged.
    QTest::newRow("delete row 0 with standard") << "deleteSample" << true << 2 << 0 << sampleChanged << "" << L{"A", "B"};
    QTest::newRow("delete row 2 with standard") << "deleteSample" << true << 2 << 2 << sampleChanged << "S" << L{"A"};
    QTest::newRow("delete row 0 without standard") << "deleteSample" << false << 2 << 0 << sampleChanged << "" << L{"B"};
    QTest::newRow("delete past the end with standard") << "deleteSample" << true << 2 << 3 << nothing << "S" << L{"A", "B"};
    QTest::newRow("delete past the end without standard") << "deleteSample" << false << 2 << 2 << nothing << "" << L{"A", "B"};
    QTest::newRow("delete negative row") << "deleteSample" << false << 2 << -1 << nothing << "" << L{"A", "B"};
    QTest::newRow("update illuminant") << "updateIlluminant" << true << 2 << 0 << sampleChanged << "S" << L{"A", "B"};
    QTest::newRow("checked id") << "setCheckedId" << true << 2 << 2 << sampleChanged << "S" << L{"A", "B"};
    // Run on an empty model, which shows that the signal does not depend on there being entries.
    QTest::newRow("emit sample changed") << "emitSampleChanged" << false << 0 << 0 << L{"sampleChanged"} << "" << L{};
}

void TestQualityControlEx::slotsEmitTheirSignal()
{
    QFETCH(QString, slot);
    QFETCH(bool, withStandard);
    QFETCH(int, sampleCount);
    QFETCH(int, argument);
    QFETCH(QStringList, emitted);
    QFETCH(QString, standardAfter);
    QFETCH(QStringList, samplesAfter);

    kq::QualityControlEx &model = *m_model;
    // The lists are filled directly, not through the slots, so the entries start uncomputed and no
    // signal has been sent.
    if (withStandard)
        model.standarSamples() = {named("S")};
    for (int i = 0; i < sampleCount; ++i)
        model.samples() << named(QString(QChar('A' + i)));
    // A full spectrum of 32 equal values, 70 for "N". The last argument of KeyboardEx, 1, has them
    // read as reflectances.
    const QVector<double> typed(32, levelOf("N"));
    const kq::KeyboardEx typedN("N", typed, 1);
    const kq::KeyboardEx typedM("M", QVector<double>(32, levelOf("M")), 1);

    // Created after the lists are filled and before the slot is called, so it records that one
    // call.
    SignalLog log(model);
    if (slot == "setStandarSample(entry)")
        model.setStandarSample(named("N"));
    else if (slot == "setStandarSample(row)")
        model.setStandarSample(argument);
    else if (slot == "deleteStandarSample")
        model.deleteStandarSample();
    else if (slot == "addSample(entry)")
        model.addSample(named("N"));
    else if (slot == "addSample(keyboard)")
        model.addSample(typedN);
    else if (slot == "addSamples")
        model.addSamples(QVector<kq::SampleEx>{named("N"), named("M")});
    else if (slot == "addSamples(keyboard)")
        model.addSamples(QVector<kq::KeyboardEx>{typedN, typedM});
    else if (slot == "addSamples(empty)")
        model.addSamples(QVector<kq::SampleEx>());
    else if (slot == "deleteSample")
        model.deleteSample(argument);
    else if (slot == "updateIlluminant")
        model.updateIlluminant();
    else if (slot == "setCheckedId")
        model.setCheckedId(argument);
    else if (slot == "emitSampleChanged")
        model.emitSampleChanged();
    else
        QFAIL(qPrintable("no such slot in the table: " + slot));

    // Compares names, order and number at once; a "(stale)" mark makes it fail as well.
    QCOMPARE(log.entries(), emitted);
    QCOMPARE(names(model.standarSamples()), standardAfter.isEmpty() ? QStringList() : QStringList{standardAfter});
    QCOMPARE(names(model.samples()), samplesAfter);
    // Silence alone is not enough: a rejected call must also leave the entries uncomputed, as they
    // were put in.
    if (emitted.isEmpty())
        QVERIFY2(noneComputed(model), "a slot that does nothing recomputed");
}

void TestQualityControlEx::standardFromRowCopiesEveryMember()
{
    kq::QualityControlEx &model = *m_model;
    model.standarSamples() = {named("S")};
    // Every member set here differs from what named() gives, so a copy that left one out would
    // show.
    kq::SampleEx recipe = named("B");
    recipe.setOrigin(kq::OriginAutomaticMatch);
    recipe.setColorantFile(QStringLiteral("Paints"));
    recipe.setComposition({{2, 5}, {60.0f, 40.0f}});
    recipe.temporary = true;
    model.samples() = {named("A"), recipe};

    // Row 2 with a standard present is sample 1, the recipe.
    model.setStandarSample(2);
    const kq::SampleEx &standard = model.standarSamples().at(0);
    QCOMPARE(standard.name(0), QStringLiteral("B"));
    QCOMPARE(standard.origin(), int(kq::OriginAutomaticMatch));
    QCOMPARE(standard.colorantFile(), QStringLiteral("Paints"));
    QCOMPARE(standard.composition(), recipe.composition());
    QVERIFY(standard.temporary);
    QCOMPARE(standard.sample().Y1, levelOf("B"));

    // Renaming the sample must not reach the standard, which has to be a copy of its own.
    model.samples()[1].setName(QStringLiteral("renamed"));
    QCOMPARE(model.standarSamples().at(0).name(0), QStringLiteral("B"));
}

// Writers of one entry: an index or row outside the list changes nothing and says nothing.
void TestQualityControlEx::settersOfOneEntry()
{
    kq::QualityControlEx &model = *m_model;
    model.standarSamples() = {named("S")};
    model.samples() = {named("A"), named("B")};
    QSignalSpy changes(&model, &kq::QualityControlEx::sampleChanged);
    QSignalSpy visibility(&model, &kq::QualityControlEx::visibleChanged);

    // This index counts samples only: 1 is "B", and 2 is already outside the list, standard or
    // not.
    model.setSampleOrigin(1, kq::OriginSpectrumRecord);
    model.setSampleOrigin(2, kq::OriginStandardRecord);
    model.setSampleOrigin(-1, kq::OriginStandardRecord);
    QCOMPARE(model.samples().at(0).origin(), int(kq::OriginMeasurement));
    QCOMPARE(model.samples().at(1).origin(), int(kq::OriginSpectrumRecord));

    // Rows count the standard first: 0 is "S" and 2 is "B", while 3 and -1 are outside. Two valid
    // calls give two visibleChanged signals.
    model.setRowVisible(0, false);
    model.setRowVisible(2, false);
    model.setRowVisible(3, false);
    model.setRowVisible(-1, false);
    QCOMPARE(model.standarSamples().at(0).sample().visible, 0);
    QCOMPARE(model.samples().at(0).sample().visible, 1);
    QCOMPARE(model.samples().at(1).sample().visible, 0);
    QCOMPARE(visibility.count(), 2);
    // Neither setter announces a changed list, so sampleChanged stays silent.
    QCOMPARE(changes.count(), 0);
}

// Flat 40 % against flat 50 %: L* = 116 (Y/100)^(1/3) - 16 and a* = b* = 0 under every
// illuminant, so the differences are those of L* alone.
void TestQualityControlEx::samplesAreComparedWithTheStandard()
{
    kq::QualityControlEx &model = *m_model;
    kq::SampleEx standard = flatEntry("standard", 50.0);
    standard.sample().res1[6] = 9.0; // left over from an earlier list: cleared
    standard.sample().meta = 0.5;
    model.setStandarSample(standard);
    model.addSample(flatEntry("sample", 40.0));

    const tx::sample &s = model.standarSamples().at(0).sample();
    const tx::sample &p = model.samples().at(0).sample();
    const double *standardResults[] = {s.res1, s.res2, s.res3};
    const double *sampleResults[] = {p.res1, p.res2, p.res3};
    for (int k = 0; k < 3; ++k) {
        // 116 * 0.5^(1/3) - 16 is 76.069 for the standard, and with 0.4 it is 69.470 for the
        // sample.
        QVERIFY(qAbs(standardResults[k][0] - 76.06926101415557) < 1e-9);
        // Results 3 to 7 hold the comparison; a standard has nothing to be compared with, so they
        // must be 0, including the 9.0 put in above.
        for (int j = 3; j < 8; ++j)
            QCOMPARE(standardResults[k][j], 0.0);
        QVERIFY(qAbs(sampleResults[k][0] - 69.46953076845696) < 1e-9);
        // The difference is sample minus standard, 69.470 - 76.069 = -6.600, so a darker sample is
        // negative. Result 6 is the total difference and has no sign.
        QVERIFY(qAbs(sampleResults[k][3] - -6.599730245698609) < 1e-9);
        QVERIFY(qAbs(sampleResults[k][6] - 6.599730245698609) < 1e-9);
    }
    QCOMPARE(s.meta, 0.0);
    QVERIFY(p.rgb1 != 0);
}

void TestQualityControlEx::samplesKeepTheComparisonWhenTheStandardGoes()
{
    kq::QualityControlEx &model = *m_model;
    model.setStandarSample(flatEntry("standard", 50.0));
    model.addSample(flatEntry("sample", 40.0));
    // Copied by value, because deleting the standard could change the record in place.
    const tx::sample before = model.samples().at(0).sample();
    // Makes sure there is a comparison to keep; with zeros the checks below would pass without
    // proving anything.
    QVERIFY(before.res1[6] > 6.0);

    model.deleteStandarSample();
    const tx::sample &after = model.samples().at(0).sample();
    QCOMPARE(after.res1[6], before.res1[6]);
    QCOMPARE(after.res3[3], before.res3[3]);
    QCOMPARE(after.meta, before.meta);
}

// Typed L*, a*, b* are read against each illuminant's own white point. From 50, 20, -10:
// fy = 66/116, fx = fy + 20/500, fz = fy + 10/200, and X/Xn = fx^3 and so on.
void TestQualityControlEx::typedCoordinatesUnderEachIlluminant()
{
    writeSetting("Illuminant/illuminant1", IlluminantA);
    writeSetting("Illuminant/illuminant2", IlluminantD65);
    writeSetting("Illuminant/illuminant3", IlluminantC);
    writeSetting("Observer/observer", 1);
    // Constructed after the settings are written, unlike m_model, which already exists when the
    // test starts.
    kq::QualityControlEx model;
    model.setCheckedId(1);

    // The debug line must appear exactly like this, or QtTest fails the case.
    QTest::ignoreMessage(QtDebugMsg, "KeyBoardData(name:\"typed\"QVector(50, 20, -10)type:0)");
    model.addSample(kq::KeyboardEx("typed", {50, 20, -10}, 0));

    const kq::SampleEx &entry = model.samples().at(0);
    const tx::sample &record = entry.sample();
    QCOMPARE(entry.name(0), QStringLiteral("typed"));
    QCOMPARE(entry.origin(), -1);
    // Typed coordinates bring no spectrum, so X, Y and Z must come from the typed values and the
    // white points.
    QCOMPARE(record.flag_spec, 0);
    QCOMPARE(record.visible, 1);
    const tx::illuminant *tables[] = {model.illuminants().illuminant1(), model.illuminants().illuminant2(),
                                      model.illuminants().illuminant3()};
    const double xyz[3][3] = {{record.X1, record.Y1, record.Z1},
                              {record.X2, record.Y2, record.Z2},
                              {record.X3, record.Y3, record.Z3}};
    const double *results[] = {record.res1, record.res2, record.res3};
    QVERIFY(qAbs(tables[0]->Xn - tables[1]->Xn) > 10.0); // A and D65 really differ
    for (int k = 0; k < 3; ++k) {
        // fx = 0.568966 + 0.04 = 0.608966, and its cube is 0.225828. The ratio is the same for
        // each illuminant; X itself differs with Xn.
        QVERIFY(qAbs(xyz[k][0] / tables[k]->Xn - 0.22582816417237286) < 1e-12);
        QVERIFY(qAbs(xyz[k][1] / tables[k]->Yn - 0.18418651851244416) < 1e-12);
        QVERIFY(qAbs(xyz[k][2] / tables[k]->Zn - 0.2371370238632171) < 1e-12);
        // Computing back from X, Y and Z must return the typed 50, 20 and -10.
        QVERIFY(qAbs(results[k][0] - 50.0) < 1e-9);
        QVERIFY(qAbs(results[k][1] - 20.0) < 1e-9);
        QVERIFY(qAbs(results[k][2] - -10.0) < 1e-9);
    }
}

void TestQualityControlEx::typedReflectances()
{
    kq::QualityControlEx &model = *m_model;
    QVector<double> values(10);
    // Fills 11 to 20, ten values for a record that has room for more.
    std::iota(values.begin(), values.end(), 11.0);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KeyBoardData\\(name:\"curve\""));
    model.addSample(kq::KeyboardEx("curve", values, 1));
    const tx::sample &record = model.samples().at(0).sample();
    QCOMPARE(record.flag_spec, 1);
    QCOMPARE(record.visible, 1);
    QCOMPARE(record.reflectance[0], 11.0);
    QCOMPARE(record.reflectance[9], 20.0);
    // Places after the typed values are 0, not left undefined.
    QCOMPARE(record.reflectance[10], 0.0);
    QVERIFY(record.Y1 > 0.0);
}

// Typed X, Y, Z 80, 85, 90 as the standard; then the colour system changes to CIE Lab.
// L* of Y = 85 is 116 * 0.85^(1/3) - 16.
void TestQualityControlEx::standardWithoutSpectrumKeepsItsXYZ()
{
    // Must be set before the entry is added: the configured system decides how the three typed
    // numbers are read.
    writeSetting("Cie/system", CieXyz);
    kq::QualityControlEx &model = *m_model;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KeyBoardData"));
    model.addSample(kq::KeyboardEx("white", {80, 85, 90}, 0));
    // There is no standard yet, so row 0 is the typed entry and moves to the standard.
    model.setStandarSample(0);
    writeSetting("Cie/system", CieLab);
    // Recomputes in the new system. Without a spectrum there is nothing to derive X, Y and Z from,
    // so the typed values must be kept while the results change to L*, a*, b*.
    model.updateIlluminant();

    const tx::sample &standard = model.standarSamples().at(0).sample();
    QCOMPARE(standard.X1, 80.0);
    QCOMPARE(standard.Y1, 85.0);
    QCOMPARE(standard.Z1, 90.0);
    QVERIFY(qAbs(standard.res1[0] - 93.88311551356551) < 1e-9);

    double berger = 0, stensby = 0, yellow = 0;
    model.calculateW1AndY1(&berger, &stensby, &yellow);
    QVERIFY(qAbs(berger - 79.42) < 1e-9);
    QVERIFY(qAbs(stensby - 82.3587329631419) < 1e-9);
    QVERIFY(qAbs(yellow - 0.6741176470588149) < 1e-9);
}

void TestQualityControlEx::whitenessWithoutStandard()
{
    // Starts at 0, so the values of 1 below show that the call wrote all three even without a
    // standard.
    double berger = 0, stensby = 0, yellow = 0;
    m_model->calculateW1AndY1(&berger, &stensby, &yellow);
    QCOMPARE(berger, 1.0);
    QCOMPARE(stensby, 1.0);
    QCOMPARE(yellow, 1.0);
}

void TestQualityControlEx::correctionTargetFollowsOnlyInExpertMode()
{
    kq::QualityControlEx &model = *m_model;
    model.setStandarSample(flatEntry("standard", 50.0));
    model.setCorrectionTarget(flatEntry("target", 40.0));
    model.recalculate();
    // Outside expert mode recalculate() passes the target over, and Y1 keeps the 0 it came with.
    QCOMPARE(model.correctionTarget().sample().Y1, 0.0);

    model.setExpertCorrection(true);
    model.recalculate();
    const tx::sample &target = model.correctionTarget().sample();
    QVERIFY(qAbs(target.Y1 - 40.0) < 1e-9);
    // The target is compared with the standard as a sample would be: 40 against 50 gives 6.600,
    // here under the second illuminant.
    QVERIFY(qAbs(target.res2[6] - 6.599730245698609) < 1e-9);
    QCOMPARE(target.rgb1, 0); // the target gets no display colours
}

void TestQualityControlEx::setCheckedIdRebuildsTheTables()
{
    kq::QualityControlEx &model = *m_model;
    const tx::illuminant *table2 = model.illuminants().illuminant2();
    // Taken as a number, since the table behind the pointer is rewritten in place.
    const double illuminantAWhite = table2->Zn;
    writeSetting("Illuminant/illuminant2", IlluminantD65);
    model.setCheckedId(2);
    QCOMPARE(model.checkedId(), 2);
    // The address must stay the same for callers that hold the pointer.
    QCOMPARE(model.illuminants().illuminant2(), table2);
    // Zn goes from about 35.5 to about 108.7, so a factor of two tells the new table from the old
    // without repeating exact values.
    QVERIFY(table2->Zn > 2.0 * illuminantAWhite);
}

void TestQualityControlEx::snapshotIsDetachedFromTheModel()
{
    kq::QualityControlEx &model = *m_model;
    model.setStandarSample(flatEntry("standard", 50.0));
    model.setKd2(0.5);
    // A window may hold a reference into the standard from before the run started.
    tx::sample &heldStandard = model.standarSamples()[0].sample();
    const kq::ModelSnapshot snapshot = model.snapshot();
    const double whiteBefore = snapshot.illuminant1.Xn;
    // Qt's containers share data until a writer detaches, but writing through a reference already
    // held does not detach. A snapshot that merely shared the list would change here, so the
    // standard has to be copied in full.
    heldStandard.reflectance[1] = 2.0;

    writeSetting("Illuminant/illuminant1", IlluminantD65);
    // Rewrites the model's table in place; the snapshot must hold the table by value, not by
    // pointer.
    model.updateIlluminant();
    model.standarSamples()[0].setName(QStringLiteral("changed"));
    model.standarSamples()[0].sample().reflectance[0] = 1.0;
    model.setKd2(0.9);

    QVERIFY(model.illuminants().illuminant1()->Xn != whiteBefore);
    QCOMPARE(snapshot.illuminant1.Xn, whiteBefore);
    QCOMPARE(snapshot.standard.at(0).name(0), QStringLiteral("standard"));
    QCOMPARE(snapshot.standard.at(0).sample().reflectance[0], 50.0);
    // Index 1 was changed through the held reference and index 0 through the list; both must still
    // read 50.
    QCOMPARE(snapshot.standard.at(0).sample().reflectance[1], 50.0);
    // The last coefficient is the 0.5 set before the snapshot, not the later 0.9.
    QCOMPARE(snapshot.coefficients(), QVector<double>({0.04, 0.65, 0.06, 1.0, 0.5}));
}

void TestQualityControlEx::snapshotReadsTheSettings()
{
    kq::ModelSnapshot snapshot = m_model->snapshot();
    QVERIFY(!snapshot.hasStandard());
    // With no keys written, these are the defaults.
    QCOMPARE(snapshot.cieSystem, 0);
    QCOMPARE(snapshot.cieDiff, 0);
    QCOMPARE(snapshot.matchColorDE, 0.2);
    QCOMPARE(snapshot.matchColorIteration, 1);
    QCOMPARE(snapshot.quantityForFormulation, 100.0);

    writeSetting("Cie/system", CieLabCh);
    writeSetting("Cie/diff", DiffCmc);
    writeSetting("MatchColor/dE", 0.5);
    writeSetting("MatchColor/iteration", 7);
    writeSetting("MatchColor/quantityForFormulation", 250);
    // A new snapshot reads the file itself; neither updateIlluminant() nor a new model is needed
    // in between.
    snapshot = m_model->snapshot();
    QCOMPARE(snapshot.cieSystem, 1);
    QCOMPARE(snapshot.cieDiff, 2);
    QCOMPARE(snapshot.matchColorDE, 0.5);
    QCOMPARE(snapshot.matchColorIteration, 7);
    QCOMPARE(snapshot.quantityForFormulation, 250.0);
}

void TestQualityControlEx::splineWorkedValues()
{
    const double x[] = {0, 1, 2};
    const double y[] = {0, 1, 0};
    double m[3] = {};
    double h[3] = {};
    kq::QualityControlEx::splineSecondDerivatives(3, x, y, m, h);
    QCOMPARE(m[0], 0.0);
    // At the middle point 2 * (h1 + h2) * m1 = 6 * (slope after - slope before), so 4 * m1 = 6 *
    // (-1 - 1) and m1 = -3. Both ends are 0.
    QCOMPARE(m[1], -3.0);
    QCOMPARE(m[2], 0.0);
    // h[i] is the distance from point i - 1 to point i, so h[0] has no meaning and is not checked.
    QCOMPARE(h[1], 1.0);
    QCOMPARE(h[2], 1.0);

    // Filled with 7 to show which elements get written. Two points leave no inner one to solve, so
    // just the last derivative is set to 0.
    double m2[2] = {7.0, 7.0};
    double h2[2] = {0.0, 0.0};
    kq::QualityControlEx::splineSecondDerivatives(2, x, y, m2, h2);
    QCOMPARE(m2[0], 7.0); // element 0 belongs to the caller
    QCOMPARE(m2[1], 0.0);
    QCOMPARE(h2[1], 1.0);
}

// A bell curve over the 32 wavelengths. Expected values from an independent run of the
// same sweeps (tolerance 0.001, four sweeps).
void TestQualityControlEx::splineOverWavelengths()
{
    double x[32], y[32], m[32] = {}, h[32] = {};
    for (int i = 0; i < 32; ++i) {
        x[i] = 400.0 + 10.0 * i;
        // The peak lies at 560 nm, index 16, with the value 80 over a base of 20.
        y[i] = 20.0 + 60.0 * std::exp(-std::pow((x[i] - 560.0) / 60.0, 2));
    }
    kq::QualityControlEx::splineSecondDerivatives(32, x, y, m, h);
    // The signs follow the curve: it bends down between about 518 and 602 nm, so indexes 16 and 20
    // are negative and the others positive.
    const struct { int index; double value; } expected[] = {
        {1, 0.0007913493702211141}, {5, 0.006552622059839931}, {10, 0.012598848027984503},
        {16, -0.03381022861705853}, {20, -0.0022408179472690587}, {30, 0.0015779468050085535},
    };
    // The sweeps stop at a tolerance and not at the exact solution, so a match within 1e-12 also
    // pins their order and number. Changing either moves these values.
    for (const auto &point : expected)
        QVERIFY2(qAbs(m[point.index] - point.value) < 1e-12, qPrintable(QString::number(point.index)));
    QCOMPARE(m[31], 0.0);
    QCOMPARE(h[31], 10.0);
}

QTEST_GUILESS_MAIN(TestQualityControlEx)
#include "TestQualityControlEx.moc"
