// host::Device: the device's idiom, system version, battery, reachability and vendor
// identifier; host::documentsDirectory, the writable per-install folder. Main thread.
#pragma once

#include <string>

#include "platform/host/Environment.h"

namespace host {

class Device {
public:
    static Device& current();

    // False when the configured device does not answer the idiom query.
    bool answersIdiomQuery() const;
    Idiom userInterfaceIdiom() const;
    const std::string& systemVersion() const;
    // The version as a number ("9.0" -> 9.0, "8.1.2" -> 8.1), 0 when it does not parse.
    double systemVersionNumber() const;

    void setBatteryMonitoringEnabled(bool on) { batteryMonitoring_ = on; }
    bool isBatteryMonitoringEnabled() const { return batteryMonitoring_; }
    // -1 unknown, else 0..1 (from the environment, or the system's battery when asked).
    double batteryLevel() const;

    bool reachableViaWiFi() const;
    bool reachableViaWWAN() const;

    // An upper-case UUID made once at random and kept in the documents directory. Never the
    // system's machine id, which is shared by every program on the machine. The storage is
    // stable for the life of the process.
    const std::string& identifierForVendor();

    // Forgets the cached identifier (tests pointing the documents directory elsewhere).
    void reset();

private:
    bool batteryMonitoring_ = false;
    std::string vendorId_;
};

// The writable per-install folder, created on first use: the environment's documents_dir,
// else $XDG_DATA_HOME/<app>/Documents (~/.local/share/<app>/Documents). "" when it cannot be made.
std::string documentsDirectory();
// mkdir -p; true when the folder exists afterwards.
bool makeDirectories(const std::string& path);

} // namespace host
