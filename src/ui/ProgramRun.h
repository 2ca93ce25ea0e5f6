#pragma once

#include <chrono>
#include <memory>

class Settings;
class VantorelApp;

// Runs the program's event loop; when it ends, stores the settings and tears the windows and the
// links down, ending the process within `exitBudget` even if a link still waits on a server.
int runProgram(std::unique_ptr<VantorelApp> app, Settings& settings,
               std::chrono::milliseconds exitBudget = std::chrono::milliseconds(1000));
