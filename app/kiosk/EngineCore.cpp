// The engine core library has no code of its own: engine-anchors.ld pulls into it the engine
// code the kiosk program calls, from the engine's archive.
