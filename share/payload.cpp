/*
 * Reads bytes and words from a payload and logs what is turned down. An index outside the payload
 * reads as Protocol::Unchanged, so short data looks like values that were not sent.
 */
#include "payload.h"

#include "debugpos.h"
#include "protocol.h"

int Payload::byte(int index) const
{
    return index >= 0 && index < m_bytes.size() ? quint8(m_bytes.at(index)) : Protocol::Unchanged;
}

int Payload::word(int first) const
{
    // High byte first: 1 and 44 give 300. wordSet() looks at the high byte alone.
    return 256 * byte(first) + byte(first + 1);
}

bool Payload::isSet(int index) const
{
    return byte(index) != Protocol::Unchanged;
}

bool Payload::wordSet(int first) const
{
    return isSet(first);
}

bool Payload::holds(int length) const
{
    if (m_bytes.size() >= length)
        return true;
    DEBUG_POS << ErrorLine << m_bytes.toHex(' ');
    return false;
}

bool Payload::refuse(int value)
{
    DEBUG_POS << ErrorLine << value;
    return false;
}
