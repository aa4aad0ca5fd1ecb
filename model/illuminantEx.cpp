/*
 * Builds three weighting tables, each from one configured illuminant's power values and the
 * observer they all share. The constructor allocates the tables first, because update writes
 * through the existing pointers after it has read the settings and looked up the data. The
 * settings may name one illuminant several times.
 */
#include "illuminantEx.h"

#include "Settings.h"
#include "illuminant.h"
#include "observer.h"

#include <QDebug>

#include <array>
#include <utility>

illuminantEx::illuminantEx()
    : m_illuminant1(std::make_shared<tx::illuminant>())
    , m_illuminant2(std::make_shared<tx::illuminant>())
    , m_illuminant3(std::make_shared<tx::illuminant>())
{
    qDebug() << "illuminantEx";
    update();
}

void illuminantEx::update()
{
    const int index1 = illuminantIndexSetting(1);
    const int index2 = illuminantIndexSetting(2);
    const int index3 = illuminantIndexSetting(3);
    const int observer = observerIndexSetting();

    // Every look-up comes before the first table changes.
    IlluminantTables &illuminants = IlluminantTables::instance();
    const std::array<double, 32> &power1 = illuminants.get(index1);
    const std::array<double, 32> &power2 = illuminants.get(index2);
    const std::array<double, 32> &power3 = illuminants.get(index3);
    const ObserverFunctions &functions = ObserverTables::instance().get(observer);

    // These raw pointers only borrow the tables; the shared_ptr members keep ownership, so a
    // rebuild changes the contents but not the addresses.
    const std::pair<tx::illuminant *, const double *> tables[3] = {
        {m_illuminant1.get(), power1.data()},
        {m_illuminant2.get(), power2.data()},
        {m_illuminant3.get(), power3.data()},
    };
    for (const auto &[table, power] : tables) {
        buildWeightingTable(table, functions.x.data(), functions.y.data(), functions.z.data(),
                            power);
        table->flag_use = 1;
    }
}
