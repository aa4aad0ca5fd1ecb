/*
 * Makes three model types known to Qt's meta-type system, which must happen before a queued
 * connection carries them.
 */
#include "ValueTypes.h"

#include "KeyboardEx.h"
#include "ModelSnapshot.h"
#include "SampleEx.h"

#include <QMetaType>

namespace kq {

void registerValueTypes()
{
    qRegisterMetaType<SampleEx>("kq::SampleEx");
    qRegisterMetaType<KeyboardEx>("kq::KeyboardEx");
    qRegisterMetaType<ModelSnapshot>("kq::ModelSnapshot");
}

} // namespace kq
