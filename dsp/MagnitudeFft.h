#pragma once

#include <memory>
#include <vector>

/*
    Magnitude spectrum of a block of real samples: the N samples in data[0 .. N) become the magnitudes of bins
    0 .. N / 2 in data[0 .. N / 2], the rest of data[0 .. 2N) is zeroed. Orders 1 .. 14. The transform is
    Debian's KISS FFT in its real-input form (about 2.5 times the framework's transform, which transforms a real
    block as a complex one of the same length). Tables and scratch are made by the constructor, so a transform
    allocates nothing; one object is used by one thread at a time (the scratch is its own).
*/
class MagnitudeFft
{
public:
    static constexpr int maxOrder = 14;

    explicit MagnitudeFft (int order);
    ~MagnitudeFft();

    MagnitudeFft (const MagnitudeFft&) = delete;
    MagnitudeFft& operator= (const MagnitudeFft&) = delete;

    int getSize() const noexcept { return size; }

    /** data holds 2 * getSize() floats. */
    void performFrequencyOnlyForwardTransform (float* data) const noexcept;

private:
    struct Plan;
    int size;
    std::unique_ptr<Plan> plan;
};
