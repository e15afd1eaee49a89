// Fills the engine's command domains and its in-process platform: what every program that
// runs the engine (the kiosk, the console) calls once at start, before the first command.
// Each domain is created on its first command. Call on any thread before the engine serves
// commands; calling it again changes nothing.
#pragma once

namespace pelmo {

void installEngineDomains();

}  // namespace pelmo
