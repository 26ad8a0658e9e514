// host::MotionManager: the device's motion sensor. This machine has none, so samples are
// pushed in (tests, scripted input) and reach the handler only while updates run. Main thread.
#pragma once

#include <functional>

namespace host {

struct AccelerometerSample {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

class MotionManager {
public:
    using Handler = std::function<void(const AccelerometerSample&)>;

    static MotionManager& shared();

    void startAccelerometerUpdates(Handler handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const { return static_cast<bool>(handler_); }

    void setAccelerometerUpdateInterval(double seconds) { interval_ = seconds; }
    double accelerometerUpdateInterval() const { return interval_; }

    // One reading of the sensor; dropped while updates are stopped.
    void pushSample(const AccelerometerSample& sample);

    void reset();

private:
    Handler handler_;
    double interval_ = 0.01;
};

} // namespace host
