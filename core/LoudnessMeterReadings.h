#pragma once

#include <array>
#include <atomic>

/**
    Loudness figures for the views, input then output: momentary, short-term and integrated
    loudness (LUFS), loudness range (LU) and two true-peak values (dBTP); -100 (range 0) when
    nothing is measured.

    The audio thread writes the slots once per block; the loudness views read them from their timer.
    Each slot is a relaxed atomic, so a view may see values of two blocks side by side but never a
    torn one. A view's reset stores the initial values at once and leaves a request that the audio
    thread applies before its next write, so a block in flight cannot bring old figures back.
*/
struct LoudnessMeterReadings
{
    static constexpr float noLoudness = -100.0f;
    static constexpr float noRange = 0.0f;

    std::atomic<float> inputMomentary { noLoudness };
    std::atomic<float> inputShortTerm { noLoudness };
    std::atomic<float> inputIntegrated { noLoudness };
    std::atomic<float> inputRange { noRange };
    std::atomic<float> inputTruePeakLeft { noLoudness };
    std::atomic<float> inputTruePeakRight { noLoudness };
    std::atomic<float> outputMomentary { noLoudness };
    std::atomic<float> outputShortTerm { noLoudness };
    std::atomic<float> outputIntegrated { noLoudness };
    std::atomic<float> outputRange { noRange };
    std::atomic<float> outputTruePeakLeft { noLoudness };
    std::atomic<float> outputTruePeakRight { noLoudness };

    /** The twelve figures in slot order (0 input momentary ... 11 output second true peak). */
    using Values = std::array<float, 12>;

    static constexpr Values initialValues { noLoudness, noLoudness, noLoudness, noRange, noLoudness, noLoudness,
                                            noLoudness, noLoudness, noLoudness, noRange, noLoudness, noLoudness };

    /** Any thread (the views' reset): shows the initial values now and asks the audio thread to keep them. */
    void requestReset() noexcept
    {
        store (initialValues);
        resetRequested.store (true, std::memory_order_release);
    }

    /** Audio thread, before it writes the block's figures. */
    void applyPendingReset() noexcept
    {
        if (resetRequested.exchange (false, std::memory_order_acquire))
            store (initialValues);
    }

    void store (const Values& values) noexcept
    {
        for (size_t i = 0; i < values.size(); ++i)
            slot (i).store (values[i], std::memory_order_relaxed);
    }

    Values load() const noexcept
    {
        Values values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = slot (i).load (std::memory_order_relaxed);
        return values;
    }

    std::atomic<float>& slot (size_t index) noexcept { return this->*slotMembers[index]; }
    const std::atomic<float>& slot (size_t index) const noexcept { return this->*slotMembers[index]; }

private:
    static constexpr std::array<std::atomic<float> LoudnessMeterReadings::*, 12> slotMembers {
        &LoudnessMeterReadings::inputMomentary,     &LoudnessMeterReadings::inputShortTerm,
        &LoudnessMeterReadings::inputIntegrated,    &LoudnessMeterReadings::inputRange,
        &LoudnessMeterReadings::inputTruePeakLeft,  &LoudnessMeterReadings::inputTruePeakRight,
        &LoudnessMeterReadings::outputMomentary,    &LoudnessMeterReadings::outputShortTerm,
        &LoudnessMeterReadings::outputIntegrated,   &LoudnessMeterReadings::outputRange,
        &LoudnessMeterReadings::outputTruePeakLeft, &LoudnessMeterReadings::outputTruePeakRight
    };

    std::atomic<bool> resetRequested { false };
};
