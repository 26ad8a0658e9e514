// The plaza executable's own part of the start: its version, the environment variables --help
// lists, and the checks of its configuration that stop a bad start (exit code 2) with a line
// naming the variable or file. Main thread, before the application launches.
#pragma once

#include <string>
#include <vector>

#include "platform/host/Application.h"

// Every variable the client and its engine read besides GE_HOST_*, with its default.
const std::vector<host::Environment::Variable>& PlazaVariables();

// "" when the configuration can start, else the first problem: a resource root that is missing
// or holds no resource tree (GE_RESOURCE_ROOT), a writable folder that cannot be made or written
// (GE_WRITABLE_PATH), a protocol settings file that is missing, unreadable or invalid
// (PLAZA_PROTOCOL_FILE), a malformed GE_MAX_* limit, and the main road without the local test
// peers it plays against.
std::string CheckPlazaConfiguration(bool playsRoad);

// The version (from the build), the variables and the check, for host::ApplicationMain;
// *playsRoad is read when the check runs.
host::LaunchOptions PlazaLaunchOptions(const bool* playsRoad);
