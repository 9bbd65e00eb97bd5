#pragma once
// The shell's own screens as the screen factory makes them.

namespace shell {

// Registers the routes Routes::Messages, Routes::Findings, Routes::Personal and Routes::Mine with
// the screen factory. Once per process, before the window.
void install();

}  // namespace shell
