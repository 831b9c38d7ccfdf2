#pragma once

typedef void CURL;

// A libcurl easy handle with what every transfer of the application needs: no signals (the
// transfers run on many threads), and an end that never waits for a name being looked up.
// libcurl looks a name up on a thread of its own, in getaddrinfo, which nothing can cut short: a
// name server that does not answer holds that thread for as long as the system's resolver waits
// (its time-out times its tries, a minute and more). The cleanup of a transfer still looking its
// name up would wait for that thread, holding the thread that ends it (the HTTP client's loop, a
// song's download, a stream) and the quit behind it. These handles leave the lookup's thread to
// end by itself when getaddrinfo returns, freeing what it holds, or with the process.
// Null when libcurl could not make one.
CURL* newTransferHandle();
