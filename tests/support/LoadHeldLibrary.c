/* A library whose constructor holds up its own load: the loader runs it under the lock that every
 * other load (and a thread's first thread-local with a destructor) waits for. When
 * MUBIX_TEST_LOAD_HOLD names "<entered fd>,<release fd>", the constructor writes a byte to the
 * first once it runs, then waits for a byte (or the end) on the second. */
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void holdTheLoad(void)
{
    const char* fds = getenv("MUBIX_TEST_LOAD_HOLD");
    if (!fds)
        return;
    char* end = NULL;
    const int entered = (int)strtol(fds, &end, 10);
    if (!end || *end != ',')
        return;
    const int release = (int)strtol(end + 1, NULL, 10);
    const char byte = 1;
    char got;
    if (write(entered, &byte, 1) == 1)
        while (read(release, &got, 1) < 0) {
        }
}
