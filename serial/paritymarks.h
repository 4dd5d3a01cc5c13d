#pragma once
// Received characters that fail the parity check become "?". On POSIX the port runs with PARMRK:
// the kernel then marks such a character as \377 \0 c and doubles a genuine \377, so the marks
// have to be taken out of the stream again. A mark split across two reads is kept for the next.
// Core layer.

#include <QByteArray>

class ParityMarks
{
public:
    QByteArray decode(const QByteArray &raw);
    void reset() { m_pending.clear(); }
    bool hasPending() const { return !m_pending.isEmpty(); }

private:
    QByteArray m_pending; // "\377" or "\377\0" left over at the end of the previous read
};
