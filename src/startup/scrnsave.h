// The start-up module: mode selection, the second-copy check, the cursor and the end
// of a run.
#pragma once

#include <string>

#include "platform/end_saver.h"
#include "platform/process.h"

namespace vortex {

struct LoaderArt;

enum class Mode { Configure, Run, Preview };

// The mode the argument string asks for: only its first two characters after
// trimming spaces and upper-casing count.
Mode ModeFor(const std::string& arguments);

// Entry point: picks the mode from the arguments after the program name, joined by
// single spaces, and runs it. Configure mode returns when the dialog closes; a run
// ends only through EndSaver.
void Main(Process& process, const std::string& arguments, const LoaderArt& art);

// Ends the process at once when another copy is running and shows a window.
void CheckPrevInstance(Process& process);

}  // namespace vortex
