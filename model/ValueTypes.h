#pragma once

namespace kq {

// Registers the value types that travel through queued connections, under their names
// "kq::SampleEx", "kq::KeyboardEx" and "kq::ModelSnapshot". Safe to call more than once.
void registerValueTypes();

} // namespace kq
