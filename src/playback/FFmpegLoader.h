#pragma once

// The application does not link FFmpeg: its four libraries, and the seventy-odd codec, network
// and graphics libraries they need, cost some 18 MB of resident memory once mapped, and a start
// that plays nothing needs none of it. FFmpegFunctions.cpp defines each FFmpeg function the
// application calls as a forwarder to the function looked up here, so the libraries are loaded
// by the first call into them: the first song, video or recording. Any thread.
//
// A new FFmpeg function in the application's code needs its forwarder there; without one the
// link of the executables fails with an undefined reference to it.
class FFmpegLoader {
public:
    FFmpegLoader() = delete;

    // The FFmpeg function of that name; the first call loads the libraries. The libraries are
    // those of the headers the application was built with; a library or function that is not
    // there ends the process with a message naming it, as the loader of a linked library would.
    static void* function(const char* name);
};
