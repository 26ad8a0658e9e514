// The plaza executable's own part of the start: its version, the environment variables --help
// lists, and the checks of its configuration that stop a bad start (exit code 2) with a line
// naming the variable or file. Main thread, before the application launches.
#pragma once

#include <string>
#include <vector>

#include "platform/host/Application.h"

// The variable that asks for the game road (tools/play-game.sh) instead of the main road: the
// seconds the game runs headless before its screenshot.
constexpr const char* kPlayGameVariable = "PLAZA_PLAY_GAME";
// Whether the game road is asked for (the variable set and not empty).
bool PlayGameAsked();
// Its seconds, a number above 0 (at most a day); false for any other value.
bool PlayGameSeconds(double* seconds);

// Every variable the client and its engine read besides GE_HOST_*, with its default.
const std::vector<host::Environment::Variable>& PlazaVariables();

// "" when the configuration can start, else the first problem: a resource root that is missing
// or holds no resource tree (GE_RESOURCE_ROOT), a writable folder that cannot be made or written
// (GE_WRITABLE_PATH), a protocol settings file that is missing, unreadable or invalid
// (PLAZA_PROTOCOL_FILE), a malformed GE_MAX_* limit or PLAZA_PLAY_GAME, and a road (the main or
// the game road) without the local test peers it plays against.
std::string CheckPlazaConfiguration(bool playsRoad);

// The version (from the build), the variables and the check, for host::ApplicationMain;
// *playsRoad is read when the check runs.
host::LaunchOptions PlazaLaunchOptions(const bool* playsRoad);
