#pragma once

#include "Records.h"

#include <memory>

// The three weighting tables of the quality-control illuminants, for the illuminants and
// the observer chosen in config.ini. Table 1 is the reference illuminant. The tables are
// allocated once and rebuilt in place, so a pointer taken from an accessor stays valid
// (and shows the rebuilt values) for the object's whole life.
class illuminantEx
{
public:
    illuminantEx();

    // Copies would share the tables through the shared pointers; a copy for another
    // thread is made of the tables themselves.
    illuminantEx(const illuminantEx &) = delete;
    illuminantEx &operator=(const illuminantEx &) = delete;

    const tx::illuminant *illuminant1() const { return m_illuminant1.get(); }
    const tx::illuminant *illuminant2() const { return m_illuminant2.get(); }
    const tx::illuminant *illuminant3() const { return m_illuminant3.get(); }

    // Re-reads Illuminant/illuminant1..3 and Observer/observer and rebuilds the three
    // tables in place, each marked in use.
    void update();

private:
    std::shared_ptr<tx::illuminant> m_illuminant1;
    std::shared_ptr<tx::illuminant> m_illuminant2;
    std::shared_ptr<tx::illuminant> m_illuminant3;
};
