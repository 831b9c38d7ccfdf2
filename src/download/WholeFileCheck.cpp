/*
 * Hashes the pieces of a file in file order whatever order they arrive in. add() trims what is
 * already hashed, parks a piece that starts beyond m_next, and after an advance feeds the parked
 * ones that now connect; take() moves m_next and closes the digest at m_size.
 */
#include "download/WholeFileCheck.h"

WholeFileCheck::WholeFileCheck(QByteArray expectedDigest, qint64 size)
    : m_expected(std::move(expectedDigest))
    , m_size(size)
{
}

void WholeFileCheck::take(const char* data, qint64 length)
{
    m_hash.addData(QByteArrayView(data, length));
    m_next += length;
    if (m_next >= m_size)
        m_result = m_hash.result();
}

void WholeFileCheck::add(const char* data, int length, qint64 offset)
{
    std::lock_guard hold(m_lock);
    const qint64 end = offset + length;
    if (end <= m_next || m_next >= m_size)
        return;
    if (offset > m_next) {
        m_waiting.emplace(offset, QByteArray(data, length));
        return;
    }
    take(data + (m_next - offset), end - m_next);
    // With m_next at 100, a parked piece of 50 bytes at 80 gives its last 30; one that ends at 100
    // is just erased.
    for (auto it = m_waiting.begin(); it != m_waiting.end() && it->first <= m_next;) {
        const qint64 pieceEnd = it->first + it->second.size();
        if (pieceEnd > m_next && m_next < m_size)
            take(it->second.constData() + (m_next - it->first), pieceEnd - m_next);
        it = m_waiting.erase(it);
    }
}

bool WholeFileCheck::isWhole() const
{
    std::lock_guard hold(m_lock);
    return m_next >= m_size;
}

bool WholeFileCheck::matches() const
{
    std::lock_guard hold(m_lock);
    return m_next >= m_size && m_result == m_expected;
}
