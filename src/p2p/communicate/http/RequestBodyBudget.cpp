/*
 * Reserves bytes without a lock: a failed exchange reloads the free count, which is checked again
 * before retrying.
 */
#include "p2p/communicate/http/RequestBodyBudget.h"

namespace communicate::detail {

bool RequestBodyBudget::Take(size_t bytes)
{
    size_t free = m_Free.load();
    do {
        if (bytes > free)
            return false;
    } while (!m_Free.compare_exchange_weak(free, free - bytes));
    return true;
}

} // namespace communicate::detail
