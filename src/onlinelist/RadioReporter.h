#pragma once

// Where the radio reports its requests: monitor event 23 and the radio request statistics.
// Installed by the application; without one nothing is reported. Any thread.
class RadioReporter {
public:
    virtual ~RadioReporter() = default;
    // Monitor event 23 with success state 1 or 0.
    virtual void sendRadioMonitor(int successState) { Q_UNUSED(successState); }
    // 1 success, 2 failure.
    virtual void sendRadioFail(int result) { Q_UNUSED(result); }
};
