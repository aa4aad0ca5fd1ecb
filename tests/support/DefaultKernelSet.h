#pragma once

#include "MixtureKernels.h"

// Pins the default kernel set for a scope. Only that set gives the bits of the one-record
// functions, so a test that holds two paths to the same bits runs on it; the wider sets fuse
// multiply-adds and are held to the default set within a tolerance by tests of their own.
class DefaultKernelSet
{
public:
    DefaultKernelSet() : m_before(&tx::mixtureKernels())
    {
        tx::setMixtureKernels(*tx::supportedMixtureKernels().front());
    }
    ~DefaultKernelSet() { tx::setMixtureKernels(*m_before); }

    DefaultKernelSet(const DefaultKernelSet &) = delete;
    DefaultKernelSet &operator=(const DefaultKernelSet &) = delete;

private:
    const tx::MixtureKernels *m_before;
};
