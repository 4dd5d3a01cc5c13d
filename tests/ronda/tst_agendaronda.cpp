// The next start of a scheduled round, in a zone with summer time (Lisbon: the clocks go from
// 01:00 to 02:00 on 2026-03-29 and from 02:00 back to 01:00 on 2026-10-25).

#include "ronda/agenda.h"

#include <QTest>
#include <QTimeZone>

Q_DECLARE_METATYPE(Agenda)

namespace {
const QTimeZone kLisboa("Europe/Lisbon");

QDateTime utc(const char *iso)
{
    return iso ? QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toTimeZone(kLisboa) : QDateTime();
}

Agenda diaria(int h, int m)
{
    return Agenda{Agenda::Quando::Diaria, QTime(h, m), 1};
}

Agenda cada(int horas)
{
    return Agenda{Agenda::Quando::CadaHoras, QTime(6, 0), horas};
}
} // namespace

class TstAgendaRonda : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(kLisboa.isValid()); }

    void proximoInicio_data()
    {
        QTest::addColumn<Agenda>("agenda");
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QDateTime>("ultimo");
        QTest::addColumn<QDateTime>("esperado");
        // Times in UTC; Lisbon is UTC+0 in winter and UTC+1 in summer.
        QTest::newRow("now is now") << Agenda() << utc("2026-06-15T10:00:00Z") << QDateTime()
                                    << utc("2026-06-15T10:00:00Z");
        QTest::newRow("daily, later today")
            << diaria(6, 0) << utc("2026-06-15T04:59:00Z") << QDateTime() << utc("2026-06-15T05:00:00Z");
        QTest::newRow("daily, at the very minute: tomorrow")
            << diaria(6, 0) << utc("2026-06-15T05:00:00Z") << QDateTime() << utc("2026-06-16T05:00:00Z");
        QTest::newRow("daily, past midnight")
            << diaria(0, 0) << utc("2026-12-31T23:30:00Z") << QDateTime() << utc("2027-01-01T00:00:00Z");
        // Six o'clock is six o'clock on both sides of the change: 23 hours apart in spring.
        QTest::newRow("daily, across the spring change")
            << diaria(6, 0) << utc("2026-03-28T07:00:00Z") << QDateTime() << utc("2026-03-29T05:00:00Z");
        QTest::newRow("daily, across the autumn change")
            << diaria(6, 0) << utc("2026-10-24T07:00:00Z") << QDateTime() << utc("2026-10-25T06:00:00Z");
        // 01:30 does not exist on 2026-03-29: the round starts when the clocks jump, at 02:00.
        QTest::newRow("daily, in the spring gap")
            << diaria(1, 30) << utc("2026-03-28T23:00:00Z") << QDateTime() << utc("2026-03-29T01:00:00Z");
        QTest::newRow("daily, the day after the gap") << diaria(1, 30) << utc("2026-03-29T01:00:00Z")
                                                      << utc("2026-03-29T01:00:00Z") << utc("2026-03-30T00:30:00Z");
        // 01:30 comes twice on 2026-10-25: once is enough.
        QTest::newRow("daily, twice in autumn: the first")
            << diaria(1, 30) << utc("2026-10-24T23:00:00Z") << QDateTime() << utc("2026-10-25T00:30:00Z");
        QTest::newRow("daily, twice in autumn: not again")
            << diaria(1, 30) << utc("2026-10-25T00:40:00Z") << utc("2026-10-25T00:30:00Z")
            << utc("2026-10-26T01:30:00Z");
        QTest::newRow("every 6 hours, first")
            << cada(6) << utc("2026-06-15T11:00:00Z") << QDateTime() << utc("2026-06-15T17:00:00Z");
        QTest::newRow("every 6 hours, from the last start")
            << cada(6) << utc("2026-06-15T17:00:00Z") << utc("2026-06-15T17:00:00Z") << utc("2026-06-15T23:00:00Z");
        // A round that ran past a start skips it rather than starting late.
        QTest::newRow("every 6 hours, a start missed")
            << cada(6) << utc("2026-06-15T23:20:00Z") << utc("2026-06-15T17:00:00Z") << utc("2026-06-16T05:00:00Z");
        // Real hours: across the autumn change the local clock shows 01:30 twice, an hour apart.
        QTest::newRow("every hour, across the autumn change")
            << cada(1) << utc("2026-10-25T00:30:00Z") << utc("2026-10-25T00:30:00Z") << utc("2026-10-25T01:30:00Z");
    }
    void proximoInicio()
    {
        QFETCH(Agenda, agenda);
        QFETCH(QDateTime, agora);
        QFETCH(QDateTime, ultimo);
        QFETCH(QDateTime, esperado);
        const QDateTime t = ::proximoInicio(agenda, agora, ultimo);
        QCOMPARE(t.toUTC(), esperado.toUTC());
        QCOMPARE(t.timeZone(), kLisboa); // shown in the zone it was asked in
    }
};

QTEST_GUILESS_MAIN(TstAgendaRonda)
#include "tst_agendaronda.moc"
