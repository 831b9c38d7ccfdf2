#pragma once

namespace platform {

// Whether a sound server listens where its clients look for it: the sockets named by
// PULSE_SERVER, or the one in the user's runtime folder. A local socket is tried without
// waiting for the server to answer; a server named by a network address counts as present.
// Cheap enough to ask before each song.
bool soundServerListens();

} // namespace platform
