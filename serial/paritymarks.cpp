#include "serial/paritymarks.h"

QByteArray ParityMarks::decode(const QByteArray &raw)
{
    if (m_pending.isEmpty() && !raw.contains('\xff'))
        return raw;

    const QByteArray in = m_pending + raw;
    m_pending.clear();
    QByteArray out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = in.at(i);
        if (c != '\xff') {
            out.append(c);
            continue;
        }
        if (i + 1 >= n) {
            m_pending = in.mid(i);
            break;
        }
        const char next = in.at(i + 1);
        if (next == '\xff') { // a real \377
            out.append('\xff');
            ++i;
        } else if (next == '\0') { // \377 \0 c: c failed the parity (or framing) check
            if (i + 2 >= n) {
                m_pending = in.mid(i);
                break;
            }
            out.append('?');
            i += 2;
        } else { // not a mark after all: keep both as they came
            out.append(c);
        }
    }
    return out;
}
